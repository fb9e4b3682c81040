/*
 * Builds the application state at start-up together with the tasks that follow from it. What the
 * machine offers is gathered into one BootInputs, and boot works from that record, so a caller can
 * pass its own. The order matters: the shells are set before any pane is made, and the settings
 * are applied before the session is considered. The saved layouts then become tabs, and each later
 * step appends its task to the one returned with the state.
 */
#include "app/boot.hpp"

#include "app/panes/operations.hpp"

#include <algorithm>
#include <string>
#include <system_error>

#include "app/agents/start.hpp"
#include "app/explorer/start.hpp"
#include "app/keymap.hpp"
#include "app/menus/start.hpp"
#include "app/prompts/start.hpp"
#include "app/settings/apply_settings.hpp"
#include "app/style/theme.hpp"
#include "app/update.hpp"
#include "app/viewer/start.hpp"
#include "base/ascii.hpp"
#include "docker/docker.hpp"
#include "fs/find_on_path.hpp"
#include "log/log.hpp"
#include "terminal/shell.hpp"
#include "terminal/ssh.hpp"

namespace brisklane::app {
namespace {

// Builds the grid nodes of one saved layout; none when it yields no pane.
std::optional<std::uint64_t> grid_from_layout(App& app, PaneGrid& grid,
                                              const settings::LayoutNode& node,
                                              const PathCheck& usable_folder) {
  if (const auto* split = node.as_split()) {
    // Both halves are built before either result is looked at, so a failed half does not stop the
    // other. If the first gives nothing and the second gives node 7, node 7 is returned and takes
    // the place of the split.
    auto first = grid_from_layout(app, grid, *split->first, usable_folder);
    auto second = grid_from_layout(app, grid, *split->second, usable_folder);
    if (first && second)
      return grid.add_split(split->right ? SplitAxis::SideBySide : SplitAxis::Stacked, split->ratio,
                            *first, *second);
    return first ? first : second;
  }
  const auto& pane = *node.as_pane();
  // The saved shell is matched by name without regard to case, and the first match wins. When none
  // matches, choose_profile picks one; the pane is dropped only if that gives nothing too.
  std::optional<ShellProfile> profile;
  for (const auto& s : app.shells) {
    if (base::ascii_iequals(s.name, pane.shell)) {
      profile = s;
      break;
    }
  }
  if (!profile) profile = choose_profile(app, std::nullopt);
  if (!profile) return std::nullopt;
  std::optional<std::filesystem::path> folder;
  // A folder that fails the check is left out and the pane still opens. An empty check function
  // counts as a refusal.
  if (pane.cwd && usable_folder && usable_folder(*pane.cwd)) folder = pane.cwd;
  return grid.add_leaf(new_terminal_pane(app, app, *profile, folder, AgentKind::None));
}

// A session file that exists but gave nothing was moved aside before any
// save could replace it; say so once, at start-up.
void report_unreadable_session(App& app, const settings::SessionLoad& load) {
  if (!load.unreadable) return;
  constexpr std::string_view target = "brisklane::app::session";
  if (load.kept_as) {
    log::warn(target, "the session file could not be read ({}); kept it as {}", *load.unreadable,
              load.kept_as->string());
    app.notice = "The saved session could not be read (" + *load.unreadable + "); it was kept as " +
                 load.kept_as->filename().string();
    return;
  }
  // It could not be moved aside: leave it alone rather than save over it.
  const std::string why = load.keep_error.value_or("unknown error");
  log::warn(target, "the session file could not be read ({}) nor kept aside ({}); not saving",
            *load.unreadable, why);
  app.session_save_blocked = true;
  app.notice = "The saved session could not be read (" + *load.unreadable +
               ") nor kept as session.toml.bad (" + why + "); this run will not save over it";
}

}  // namespace

Task restore_session_layout(App& app, const settings::SavedSession& session,
                            const PathCheck& usable_folder) {
  // The saved index counts from the tabs already present and is limited to the last tab. With no
  // tabs before, two rebuilt and a saved index of 3, min(0 + 3, 2 - 1) makes tab 1 active.
  std::size_t before = app.tabs.size();
  if (!session.tabs.empty() && !app.shells.empty()) {
    for (const auto& layout : session.tabs) {
      PaneGrid grid;
      auto root = grid_from_layout(app, grid, layout, usable_folder);
      if (!root) continue;
      grid.set_root(*root);
      auto panes = grid.panes();
      if (panes.empty()) continue;
      app.tabs.push_back(Tab{std::move(grid), panes.front()});
    }
  }
  if (app.tabs.size() > before) {
    app.active_tab = std::min(before + session.active, app.tabs.size() - 1);
    return start_viewer(app, session.viewer_files);
  }
  return handle_now(app, new_tab_with_shell(app, app, std::nullopt, std::nullopt));
}

BootInputs environment_boot_inputs() {
  BootInputs in;
  in.shells = terminal::detect_shells();
  in.ssh_program = fs::find_on_path("ssh");
  in.docker_program = docker::find_docker();
  in.ssh_config = terminal::ssh_config_path();
  in.settings_path = settings::settings_path();
  std::error_code ec;
  // The error-code form keeps an unreadable current folder from throwing; the field then stays
  // empty and boot starts from ".".
  auto cwd = std::filesystem::current_path(ec);
  if (!ec) in.current_folder = cwd;
  SettingsIo io = real_settings_io();
  in.load_settings = io.load;
  in.file_mtime = io.mtime;
  in.is_local_path = io.is_local_path;
  in.is_folder = io.is_folder;
  in.read_session =
      [](const std::filesystem::path& settings_file) -> std::optional<settings::SessionLoad> {
    auto path = settings::session_path(settings_file);
    if (!path) return std::nullopt;
    return settings::load_session_for_restore(*path);
  };
  return in;
}

std::pair<App, Task> boot() {
  return boot(environment_boot_inputs());
}

std::pair<App, Task> boot(const BootInputs& in) {
  App app;
  app.shells = in.shells;
  app.terminal_palette = current_palette().terminal;
  app.settings = settings::Settings{};
  app.key_map = default_key_bindings();
  std::filesystem::path launch = in.current_folder.value_or(std::filesystem::path("."));
  start_explorer(app, launch);
  app.settings_path = in.settings_path;
  app.start_folder = launch;
  app.ssh_program = in.ssh_program;
  app.docker_program = in.docker_program;
  app.font_size = 14.0f;
  app.cell_width = 8.4f;
  app.line_height = 19.0f;
  app.window_focused = true;
  app.side_panel.reset();
  start_menus(app, app, in.ssh_config);

  // The settings step reads through the caller's functions, not through real_settings_io.
  // launch_folder stays empty when the current folder is unknown, while start_folder is then ".".
  SettingsIo io;
  io.load = in.load_settings;
  io.mtime = in.file_mtime;
  io.is_local_path = in.is_local_path;
  io.is_folder = in.is_folder;
  io.launch_folder = in.current_folder;
  Task first = handle_now(app, apply_settings(app, app, true, io));

  settings::SavedSession session;
  // This test needs the settings applied above. When no session is read, the default-built one has
  // no tabs, so the restore below opens one new tab.
  if (app.settings_path && app.settings.restore_session && in.read_session) {
    if (auto saved = in.read_session(*app.settings_path)) {
      report_unreadable_session(app, *saved);
      session = std::move(saved->session);
    }
  }
  // The order of the tests matters: a path that is not local is refused before is_folder is asked
  // about it.
  PathCheck usable_folder = [&in](const std::filesystem::path& p) {
    return p.is_absolute() && in.is_local_path && in.is_local_path(p) && in.is_folder &&
           in.is_folder(p);
  };
  first.append(restore_session_layout(app, session, usable_folder));
  first.append(handle_now(app, start_prompts(app, app, session.prompt_studio_docked)));
  first.append(explorer_first_listing(app));
  first.append(start_agents(app));
  return {std::move(app), std::move(first)};
}

}  // namespace brisklane::app
