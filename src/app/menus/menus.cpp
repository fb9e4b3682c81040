/*
 * Builds the menus as lists of commands and turns them into items ready to show. build_menus loads
 * the ssh hosts into App and then calls rebuild_menus, which passes menu_list the current counts;
 * the hosts must be in place first. menu_items later works from the stored lists and asks the
 * command table and the key map for everything that can change between two showings.
 */
#include "app/menus/menus.hpp"

#include <system_error>

#include "app/app.hpp"
#include "app/command_table.hpp"
#include "app/keymap.hpp"
#include "app/registry.hpp"
#include "fs/local_path.hpp"
#include "settings/theme_id.hpp"
#include "terminal/ssh.hpp"

namespace brisklane::app {

namespace {

using K = CommandKind;
using Entry = std::optional<Command>;

// An empty entry; menu_items turns it into a blank, disabled item, which the arrow keys skip.
const Entry kSeparator = std::nullopt;

// For commands that need nothing but their kind; those with a payload, such as a shell index or a
// theme, come from Command's own factory functions.
Entry c(K kind) {
  return Command(kind);
}

}  // namespace

// Entries for shells and hosts carry only an index, so the menus must be rebuilt when either list
// changes. With two shells, ssh found and one host, File holds 17 entries: New Tab, two shells, a
// separator, one host and the 12 fixed ones.
std::vector<Menu> menu_list(std::size_t shell_count, bool ssh_found, std::size_t host_count) {
  std::vector<Menu> menus;

  Menu file{{c(K::NewTab)}, "File"};
  for (std::size_t i = 0; i < shell_count; ++i)
    file.items.push_back(Command::new_tab_with_shell(i));
  // Both conditions guard the separator too; without a host it would stand directly before the one
  // that opens the fixed entries.
  if (ssh_found && host_count > 0) {
    file.items.push_back(kSeparator);
    for (std::size_t i = 0; i < host_count; ++i) file.items.push_back(Command::new_ssh_tab(i));
  }
  file.items.insert(file.items.end(),
                    {kSeparator, c(K::InsertSelectedPath), c(K::CopySelectedPath),
                     c(K::NewTabInSelectedFolder), kSeparator, c(K::ClosePane), c(K::CloseTab),
                     kSeparator, c(K::OpenSettings), c(K::ReloadSettings), kSeparator, c(K::Quit)});
  menus.push_back(std::move(file));

  menus.push_back(Menu{{c(K::Copy), c(K::Paste), kSeparator, c(K::FindInTerminal), kSeparator,
                        c(K::ClearScrollback)},
                       "Edit"});

  Menu view{{c(K::CommandPalette), kSeparator, c(K::ToggleExplorer), c(K::ToggleViewer),
             c(K::ViewSelectedFile), c(K::ToggleMonitor), c(K::ExplorerToggleHidden),
             c(K::ExplorerToggleFollow), c(K::ExplorerRefresh), c(K::ExplorerParent),
             c(K::ExplorerOpenSelected), c(K::ExplorerGoToFolder), kSeparator, c(K::ZoomIn),
             c(K::ZoomOut), c(K::ZoomReset), kSeparator},
            "View"};
  // The themes sit between the separator that ends the list above and the one that starts the
  // insertion below, in the order of kAllThemes.
  for (auto id : settings::kAllThemes) view.items.push_back(Command::theme(id));
  view.items.insert(view.items.end(), {kSeparator, c(K::NextTab), c(K::PreviousTab)});
  menus.push_back(std::move(view));

  menus.push_back(Menu{{c(K::SplitRight),
                        c(K::SplitDown),
                        c(K::TogglePaneZoom),
                        kSeparator,
                        Command::focus_pane(PaneDirection::Left),
                        Command::focus_pane(PaneDirection::Right),
                        Command::focus_pane(PaneDirection::Up),
                        Command::focus_pane(PaneDirection::Down),
                        kSeparator,
                        c(K::ScrollToTop),
                        c(K::ScrollToBottom),
                        c(K::ScrollPageUp),
                        c(K::ScrollPageDown),
                        kSeparator,
                        c(K::PreviousCommand),
                        c(K::NextCommand),
                        c(K::CopyLastOutput),
                        kSeparator,
                        c(K::RestartShell),
                        kSeparator,
                        c(K::DockerRefresh)},
                       "Terminal"});

  menus.push_back(Menu{
      {c(K::MissionControl), c(K::ToggleAiPanel), c(K::AiRefresh), kSeparator,
       Command::start_agent(kAgentClaude, false), Command::start_agent(kAgentCodex, false),
       Command::start_agent(kAgentClaude, true), Command::start_agent(kAgentCodex, true),
       kSeparator, c(K::PromptStudio), c(K::PromptStudioDock), c(K::InsertPrompt), c(K::CopyPrompt),
       c(K::ReloadPrompts), c(K::OpenPromptsFolder), kSeparator, c(K::InsertLastOutputIntoAgent)},
      "AI"});

  menus.push_back(Menu{{c(K::GitDashboard), c(K::AgentWorktree), c(K::CompareWorktrees),
                        c(K::ToggleGitPanel), c(K::GitRefresh), kSeparator, c(K::GitHistory),
                        kSeparator, c(K::GitStageAll), c(K::GitUnstageAll), c(K::GitCommit),
                        c(K::GitToggleRemoteBranches), c(K::GitTrustRepository), kSeparator,
                        c(K::CompareSwap), c(K::CompareOpenTests), c(K::CompareInsertPrompt)},
                       "Git"});

  menus.push_back(Menu{{c(K::KeyboardShortcuts), kSeparator, c(K::About), c(K::Website)}, "Help"});
  return menus;
}

// Gives one item per entry, separators included, so an item's index is also its index in the menu.
// menu_key relies on a steady numbering, as it stores the highlight as an index and builds the
// items anew for each key.
std::vector<MenuItem> menu_items(const App& app, const Menu& menu) {
  std::vector<MenuItem> items;
  items.reserve(menu.items.size());
  for (const auto& entry : menu.items) {
    if (!entry) {
      items.push_back(MenuItem{});
      continue;
    }
    items.push_back(MenuItem{command_label(app, *entry), shortcut_label(app.key_map, *entry),
                             *entry, command_enabled(app, *entry)});
  }
  return items;
}

std::vector<MenuItem> menu_items(const App& app, std::size_t index) {
  // With no items, menu_key finds nothing to highlight or run, so an index past the end does no
  // harm there.
  if (index >= app.menus.size()) return {};
  return menu_items(app, app.menus[index]);
}

void rebuild_menus(App& app) {
  app.menus = menu_list(app.shells.size(), app.ssh_program.has_value(), app.ssh_hosts.size());
}

void build_menus(App& app, const std::optional<std::filesystem::path>& config) {
  // Cleared first, so that a configuration that has gone away or fails the checks below leaves no
  // hosts from the previous read.
  app.ssh_config_mtime.reset();
  app.ssh_hosts.clear();
  if (config && config->is_absolute() && fs::is_local_path(*config)) {
    std::error_code ec;
    const auto mtime = std::filesystem::last_write_time(*config, ec);
    // The time is taken before the hosts are read. If the file is written in between, the older
    // time is remembered and the next tick sees a difference and reads again; the other order
    // could keep old hosts under the new time. A failed time query leaves the time empty but does
    // not stop the hosts from being read.
    if (!ec) app.ssh_config_mtime = mtime;
    app.ssh_hosts = terminal::ssh_hosts(*config);
  }
  rebuild_menus(app);
}

void build_menus(App& app) {
  build_menus(app, terminal::ssh_config_path());
}

}  // namespace brisklane::app
