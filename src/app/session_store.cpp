/*
 * Turns the open tabs into a session record and writes it to disk when its text has changed.
 * current_session walks each tab's pane tree through the recursive layout_from_grid, and
 * save_session compares the resulting text with last_session_text in the settings slice. That
 * field and last_session_error carry over between calls: one prevents needless writes, the other
 * repeated notices.
 */
#include "app/session_store.hpp"

#include "app/panes/operations.hpp"

#include "app/boot.hpp"
#include "app/update.hpp"
#include "log/log.hpp"

namespace brisklane::app {
namespace {

constexpr std::string_view kSessionTarget = "brisklane::app::session";

}  // namespace

std::optional<settings::LayoutNode> layout_from_grid(const App& app, const PaneGrid& grid,
                                                     std::uint64_t node,
                                                     const std::optional<std::string>& fallback) {
  const PaneGrid::Node* n = grid.node(node);
  if (!n) return std::nullopt;
  if (const auto* split = std::get_if<PaneGrid::Split>(n)) {
    // Both halves are needed. One pane without a layout empties every split above it, so the whole
    // tab is left out instead of being saved with a hole.
    auto first = layout_from_grid(app, grid, split->first, fallback);
    auto second = layout_from_grid(app, grid, split->second, fallback);
    if (!first || !second) return std::nullopt;
    return settings::LayoutNode::split(split->axis == SplitAxis::SideBySide, split->ratio,
                                       std::move(*first), std::move(*second));
  }
  // A node that is not a split must be a leaf here; std::get throws otherwise.
  auto it = app.terminals.find(std::get<PaneGrid::Leaf>(*n).pane);
  if (it == app.terminals.end()) return std::nullopt;
  const TerminalPane& pane = it->second;
  bool remote = pane.profile.kind == ProgramKind::Remote;
  // Agents, ssh and container shells come back as a plain shell.
  std::optional<std::string> shell;
  if (pane.agent == AgentKind::None && !remote) {
    shell = pane.profile.name;
  } else {
    // An agent pane started from profile "zsh" with fallback "bash" is therefore saved as "bash".
    shell = fallback;
  }
  if (!shell) return std::nullopt;
  std::optional<std::filesystem::path> cwd;
  // The folder the shell last reported wins over the one it started in; a remote pane is saved
  // without a folder.
  if (!remote) cwd = pane.reported_folder ? pane.reported_folder : pane.start_folder;
  return settings::LayoutNode::pane(std::move(*shell), std::move(cwd));
}

settings::SavedSession current_session(const App& app) {
  std::optional<std::string> fallback;
  // Chosen once, so all the panes that need a substitute shell get the same one.
  if (auto profile = choose_profile(app, std::nullopt)) fallback = profile->name;
  settings::SavedSession s;
  for (const Tab& tab : app.tabs) {
    if (!tab.panes.root()) continue;
    if (auto layout = layout_from_grid(app, tab.panes, *tab.panes.root(), fallback))
      s.tabs.push_back(std::move(*layout));
  }
  s.active = app.active_tab;
  for (const auto& f : app.viewer.files) s.viewer_files.push_back(f.document.path);
  s.prompt_studio_docked = app.prompt_studio && app.studio_docked;
  return s;
}

Task save_session(SettingsSlice& self, const App& app) {
  if (!self.settings.restore_session || !self.settings_path || self.session_save_blocked)
    return Task::none();
  auto path = settings::session_path(*self.settings_path);
  if (!path) return Task::none();
  settings::SavedSession session = current_session(app);
  std::string text = settings::session_text(session);
  if (self.last_session_text == text) return Task::none();
  base::Status status = settings::write_session(*path, session);
  // Only a successful write updates the remembered text, so a failed one is tried again on the
  // next call. Clearing the error lets the same failure be reported anew if it returns later.
  if (status) {
    self.last_session_text = std::move(text);
    self.last_session_error.reset();
    return Task::none();
  }
  // A failing disk would otherwise repeat the same notice every 2 s.
  if (self.last_session_error == status.error()) return Task::none();
  log::warn(kSessionTarget, "could not save {}: {}", path->string(), status.error());
  self.last_session_error = status.error();
  return Task::now(
      msg::ShowNotice{"Could not save the session to " + path->string() + ": " + status.error() +
                      ". Tabs and folders will not come back at the next start until this works."});
}

void save_session(App& app) {
  // The one App serves both as the slice to change and as the state to read.
  handle_now(app, save_session(app, app));
}

}  // namespace brisklane::app
