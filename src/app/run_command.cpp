/*
 * Turns a command into changes to App plus a Task for whatever remains to be done. run_command is
 * the common gate: it closes the menu, closes an open page when the command needs the terminals,
 * records the command as recent, and then lets act dispatch on its kind. The palette and menu
 * handlers first resolve a row to a command and then pass through the same gate. The two clipboard
 * handlers deliver pasted text without it. Task::none() means nothing is left to run.
 */
#include "app/run_command.hpp"

#include <algorithm>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "app/apply_settings.hpp"
#include "app/boot.hpp"
#include "app/close.hpp"
#include "app/command_helpers.hpp"
#include "app/commands.hpp"
#include "app/insert_text.hpp"
#include "app/menus.hpp"
#include "app/palette.hpp"
#include "app/pane_events.hpp"
#include "app/pending_actions.hpp"
#include "base/utf8.hpp"
#include "settings/settings.hpp"
#include "terminal/operations.hpp"
#include "terminal/session.hpp"

namespace brisklane::app {
namespace {

using K = CommandKind;

std::string path_text(const std::filesystem::path& path) {
  return base::to_valid_utf8(path.native());
}

bool any_page_open(const App& app) {
  return app.mission_open || app.git_dashboard.open || app.compare.open;
}

void close_pages(App& app) {
  app.mission_open = false;
  app.git_dashboard.open = false;
  app.compare.open = false;
}

// Moves the command to the front without duplicates: running B with A, B, C stored gives B, A, C.
// The oldest entries fall off past kRecentCommandLimit. The argument must not refer into the list
// itself, because erasing shifts the elements.
void remember(App& app, const Command& command) {
  auto& recent = app.recent_commands;
  recent.erase(std::remove(recent.begin(), recent.end(), command), recent.end());
  recent.insert(recent.begin(), command);
  if (recent.size() > kRecentCommandLimit) recent.resize(kRecentCommandLimit);
}

// A focused value of 0 means the tab has no focused pane, so it never leaves here as an id.
std::optional<std::uint64_t> focused_id(const App& app) {
  const Tab* tab = active_tab(app);
  if (!tab || tab->focused == 0) return std::nullopt;
  return tab->focused;
}

// The focused pane of the active tab with its session, when it has one.
struct FocusedSession {
  std::uint64_t id = 0;
  terminal::TerminalSession* session = nullptr;
};
// Two kinds of absence stay apart: nullopt means no focused terminal, while a null session means
// the pane exists without one. Callers have to check both.
std::optional<FocusedSession> focused_session(App& app) {
  TerminalPane* pane = focused_terminal(app);
  if (!pane) return std::nullopt;
  return FocusedSession{pane->id, pane_session(app, pane->id)};
}

// Names the tab by its pane ids rather than its index, since ids still fit if tabs move before the
// close is carried out. An index past the end gives an empty list.
Task close_tab_panes(App& app, std::size_t index) {
  std::vector<std::uint64_t> panes;
  if (index < app.tabs.size()) panes = app.tabs[index].panes.panes();
  return request_close(app, CloseTarget{CloseTarget::Tab{std::move(panes)}});
}

// Opens a new pane beside the focused one, in the same folder when that is known. The pane is
// created before the layout is split, so a split that cannot happen has to take it back.
void split_pane(App& app, SplitAxis axis) {
  const TerminalPane* focused = focused_terminal(app);
  std::optional<ShellProfile> profile;
  std::optional<std::filesystem::path> folder;
  if (focused) {
    // Only a plain local shell is copied. Splitting an agent or remote pane falls through to
    // choose_profile, so the split does not start a second agent or connection.
    if (focused->agent == AgentKind::None && focused->profile.kind != ProgramKind::Remote)
      profile = focused->profile;
    folder = pane_cwd(*focused);
  }
  if (!profile) profile = choose_profile(app, std::nullopt);
  Tab* tab = active_tab(app);
  if (!profile || !tab) return;
  // Ends a zoom first, so that the old and new panes can both be seen.
  tab->panes.restore();
  const std::uint64_t old = tab->focused;
  const std::uint64_t id = new_terminal_pane(app, *profile, std::move(folder), AgentKind::None);
  if (old != 0 && tab->panes.split(old, axis, id)) {
    tab->focused = id;
    refresh_active_tab(app);
  } else {
    // The new pane is already in app.terminals but belongs to no tab; erasing it keeps an
    // unreachable terminal from staying behind.
    app.terminals.erase(id);
  }
}

// Scrolling and prompt jumps act on the focused pane's session; the pane is
// refreshed either way.
void on_focused_view(App& app, void (*act)(terminal::TerminalSession&, std::int32_t),
                     std::int32_t arg) {
  // The callbacks are plain function pointers and cannot capture anything, which is why a line
  // count or a direction travels through arg. Operations without a parameter pass 0.
  auto f = focused_session(app);
  if (!f) return;
  if (f->session) act(*f->session, arg);
  refresh_pane_by_id(app, f->id);
}

// One row less than the pane, so a line of context stays visible: 24 rows scroll by 23. A pane
// with 0 or 1 rows, or no pane at all, still gives 1, so the step is never zero or negative.
std::int32_t page_of(const App& app) {
  const TerminalPane* pane = focused_terminal(app);
  const std::int32_t rows = pane ? pane->rows : 0;
  return std::max<std::int32_t>(1, rows - 1);
}

// Flips one page and keeps the three pages exclusive: opening it closes the other two. The flags
// are references into app, and the caller must pass the page's own flag first. The opening task is
// returned only when the page ends up open; closing refreshes the terminals that reappear.
Task toggle_page(App& app, bool& flag, bool& other_a, bool& other_b, Task opening) {
  flag = !flag;
  if (!flag) {
    refresh_active_tab(app);
    return Task::none();
  }
  other_a = false;
  other_b = false;
  return opening;
}

// Explorer, viewer and studio each have their own focus flag, so taking focus for one means
// clearing the others here; otherwise two could claim it at once.
void take_explorer_focus(App& app) {
  app.side_panel = SidePanel::Explorer;
  app.explorer_focused = true;
  app.viewer.focused = false;
  set_studio_focus(app, false);
}

// The write comes first so the editor has a file to open. Returns the text of the first failure,
// and the editor is not started if the write failed.
std::optional<std::string> open_settings_file(const std::filesystem::path& path) {
  base::Status written = settings::write_default_settings(path);
  if (!written) return fmt::format("could not create {}: {}", path_text(path), written.error());
  return open_in_notepad(path);
}

// Each case checks its own payload, because an index or key may be stale or out of range by the
// time the command runs. Such a command usually does nothing. Callers go through run_command,
// which handles the menu, pages and recent list beforehand.
Task act(App& app, const Command& c) {
  switch (c.kind) {
    // Tabs, panes and terminals.
    case K::NewTab:
      new_tab_with_shell(app, std::nullopt, std::nullopt);
      return Task::none();
    case K::NewTabWithShell:
      // Keys can be bound to nine shells however many exist. With three shells,
      // new_tab_with_shell_4 carries index 3 and is ignored.
      if (c.index() < app.shells.size()) new_tab_with_shell(app, c.index(), std::nullopt);
      return Task::none();
    case K::NewSshTab:
      return open_ssh_tab(app, c.index());
    case K::CloseTab:
      // With no tabs the request still goes out, with an empty pane list, and request_close
      // decides what that means.
      if (app.tabs.empty()) return request_close(app, CloseTarget{CloseTarget::Tab{}});
      return close_tab_panes(app, app.active_tab);
    case K::CloseTabAt:
      return close_tab_panes(app, c.index());
    case K::ClosePane:
      if (auto id = focused_id(app)) return request_close(app, CloseTarget{CloseTarget::Pane{*id}});
      return Task::none();
    case K::StopTerminal:
      return request_close(app, CloseTarget{CloseTarget::Pane{c.key()}});
    case K::Quit:
      return request_close(app, CloseTarget{CloseTarget::Quit{}});
    case K::NextTab:
    case K::PreviousTab: {
      const std::size_t n = app.tabs.size();
      if (n > 0) {
        // Both directions wrap around. With three tabs, next from 2 gives 3 % 3 = 0, and previous
        // from 0 gives (0 + 3 - 1) % 3 = 2. Adding n before subtracting keeps the unsigned index
        // from underflowing, and the n > 0 test avoids a modulo by zero.
        app.active_tab =
            c.kind == K::NextTab ? (app.active_tab + 1) % n : (app.active_tab + n - 1) % n;
      }
      refresh_active_tab(app);
      return Task::none();
    }
    case K::SelectTab:
      if (c.index() < app.tabs.size()) {
        app.active_tab = c.index();
        refresh_active_tab(app);
      }
      return Task::none();
    case K::SplitRight:
      split_pane(app, SplitAxis::SideBySide);
      return Task::none();
    case K::SplitDown:
      split_pane(app, SplitAxis::Stacked);
      return Task::none();
    case K::TogglePaneZoom: {
      Tab* tab = active_tab(app);
      // A lone pane already fills its tab, so zoom needs at least two. A second press restores the
      // layout whichever pane has focus.
      if (tab && tab->panes.panes().size() >= 2) {
        if (tab->panes.maximized())
          tab->panes.restore();
        else if (tab->focused != 0)
          tab->panes.maximize(tab->focused);
        refresh_active_tab(app);
      }
      return Task::none();
    }
    case K::FocusPane: {
      Tab* tab = active_tab(app);
      // The byte is checked against the last direction before direction() interprets it.
      if (!tab || c.byte > static_cast<std::uint8_t>(PaneDirection::Down)) return Task::none();
      tab->panes.restore();
      if (focus_adjacent(*tab, c.direction())) refresh_active_tab(app);
      return Task::none();
    }
    case K::RestartShell:
      if (auto id = focused_id(app); id && app.terminals.contains(*id))
        return restart_pane_by_id(app, *id);
      return Task::none();
    case K::ClearScrollback:
      on_focused_view(
          app,
          [](terminal::TerminalSession& s, std::int32_t) { terminal::clear_session_history(s); },
          0);
      return Task::none();
    case K::ScrollToTop:
      on_focused_view(
          app, [](terminal::TerminalSession& s, std::int32_t) { terminal::scroll_session_top(s); },
          0);
      return Task::none();
    case K::ScrollToBottom:
      on_focused_view(
          app,
          [](terminal::TerminalSession& s, std::int32_t) { terminal::scroll_session_bottom(s); },
          0);
      return Task::none();
    case K::ScrollPageUp:
    case K::ScrollPageDown: {
      // Positive counts scroll up and negative ones down, so a 24-row pane moves by +23 or -23.
      const std::int32_t page = page_of(app);
      on_focused_view(
          app, [](terminal::TerminalSession& s, std::int32_t d) { terminal::scroll_lines(s, d); },
          c.kind == K::ScrollPageUp ? page : -page);
      return Task::none();
    }
    case K::PreviousCommand:
    case K::NextCommand:
      // The direction travels as an integer: 1 asks for the previous prompt and 0 for the next.
      on_focused_view(
          app,
          [](terminal::TerminalSession& s, std::int32_t previous) {
            terminal::jump_to_prompt(s, previous != 0);
          },
          c.kind == K::PreviousCommand ? 1 : 0);
      return Task::none();
    case K::CopyLastOutput: {
      auto f = focused_session(app);
      if (!f || !f->session) return Task::none();
      // The result holds either the output or a reason. A reason becomes a notice and leaves the
      // clipboard untouched.
      auto output = terminal::last_command_output(*f->session);
      if (const auto* error = std::get_if<terminal::LastCommandError>(&output)) {
        app.notice =
            fmt::format("Nothing copied: {}.", terminal::last_command_error_message(*error));
        return Task::none();
      }
      return Task::write_clipboard(std::get<terminal::LastCommandOutput>(std::move(output)).text);
    }
    case K::InsertLastOutputIntoAgent:
      return insert_into_agent(app);
    case K::Copy:
      return copy_selection(app);
    case K::Paste:
      return Task::message(msg::PasteRequested{});
    case K::FindInTerminal:
      // An open find bar is kept as it is and only gets the focus again, so repeating the command
      // does not discard its contents.
      if (!app.find_bar) app.find_bar = FindBar{};
      return Task::focus("brisklane-terminal-find");
    case K::ZoomIn:
      // Zoom steps from the current size, while ZoomReset returns to the size in the settings.
      set_font_metrics(app, app.font_size + 1.0f);
      return Task::none();
    case K::ZoomOut:
      set_font_metrics(app, app.font_size - 1.0f);
      return Task::none();
    case K::ZoomReset:
      set_font_metrics(app, app.settings.font_size);
      return Task::none();
    case K::StartAgent:
      // Rejects numbers beyond the last known agent before the cast to AgentKind.
      if (c.agent() > kAgentCodex) return Task::none();
      return start_agent(app, static_cast<AgentKind>(c.agent()), c.split);

    // Panels, pages and views.
    case K::CommandPalette: {
      // The command is a toggle: a second press discards the palette. Opening takes the items and
      // recent commands as they stand at that moment.
      if (app.palette) {
        app.palette.reset();
        return Task::none();
      }
      app.palette = palette_new(build_palette_items(app), app.recent_commands);
      return Task::batch(
          {docker_refresh_task(app, false), Task::focus("brisklane-command-palette")});
    }
    case K::ToggleExplorer:
      // Closes only when the explorer is both shown and focused. If it is hidden, or shown without
      // focus, the first press focuses it and the next one closes it.
      if (app.side_panel == SidePanel::Explorer && app.explorer_focused) {
        app.side_panel.reset();
        app.explorer_focused = false;
        app.go_to_folder.reset();
        return Task::none();
      }
      take_explorer_focus(app);
      return unfocus_task();
    case K::ToggleViewer:
      app.viewer.shown = !app.viewer.shown;
      // A hidden viewer must not keep the focus.
      if (!app.viewer.shown) app.viewer.focused = false;
      return Task::none();
    case K::ToggleMonitor:
      // Sampling starts only on opening, which includes switching over from another side panel.
      if (app.side_panel == SidePanel::Monitor) {
        app.side_panel.reset();
        return Task::none();
      }
      app.side_panel = SidePanel::Monitor;
      return start_sample_job(app);
    case K::ToggleAiPanel:
      if (app.side_panel == SidePanel::AiWorkspace)
        app.side_panel.reset();
      else
        app.side_panel = SidePanel::AiWorkspace;
      return Task::none();
    case K::ToggleGitPanel:
      if (app.side_panel == SidePanel::Git) {
        app.side_panel.reset();
        return Task::none();
      }
      app.side_panel = SidePanel::Git;
      return refresh_git_panel(app, true);
    case K::KeyboardShortcuts:
      app.shortcuts_shown = true;
      return Task::none();
    case K::About:
      app.about_shown = true;
      return Task::none();
    case K::MissionControl:
      return toggle_mission_control(app);
    case K::GoToTerminal:
      go_to_terminal(app, c.key());
      return Task::none();
    case K::TerminalGit:
      go_to_terminal(app, c.key());
      app.side_panel = SidePanel::Git;
      return refresh_git_panel(app, true);
    case K::TerminalFolder: {
      auto it = app.terminals.find(c.key());
      if (it == app.terminals.end()) return Task::none();
      std::optional<std::filesystem::path> folder = pane_cwd(it->second);
      // The folder is checked before any state changes, so a terminal with an unknown folder or a
      // path that is not valid UTF-8 leaves the panel and explorer root alone.
      if (!folder || !base::is_valid_utf8(folder->native())) return Task::none();
      app.side_panel = SidePanel::Explorer;
      app.explorer.root = *folder;
      return explorer_listing_task(app, *folder);
    }
    case K::GitDashboard:
      return toggle_page(
          app, app.git_dashboard.open, app.mission_open, app.compare.open,
          Task::batch({refresh_git_panel(app, true), refresh_git_dashboard(app, true)}));
    case K::CompareWorktrees:
      if (app.compare.open) {
        app.compare.open = false;
        refresh_active_tab(app);
        return Task::none();
      }
      app.compare.open = true;
      app.mission_open = false;
      app.git_dashboard.open = false;
      return Task::batch({refresh_git_panel(app, true), start_compare_job(app)});
    case K::PromptStudio:
      // Focus is dropped before either branch, so closing the studio cannot leave the flag set for
      // a panel that is gone.
      set_studio_focus(app, false);
      if (app.prompt_studio) {
        app.prompt_studio.reset();
        return Task::none();
      }
      return open_prompt_studio(app);
    case K::PromptStudioDock:
      app.studio_docked = !app.studio_docked;
      // The docked choice lives in app so that it outlasts the studio, and an open studio holds a
      // copy that has to follow. With the studio closed, the command flips the choice and then
      // opens it.
      if (app.prompt_studio) app.prompt_studio->docked = app.studio_docked;
      set_studio_focus(app, false);
      if (!app.prompt_studio) return open_prompt_studio(app);
      return Task::none();

    // Explorer and viewer.
    case K::ExplorerToggleHidden:
      set_show_hidden(app, !app.explorer.show_hidden);
      return Task::none();
    case K::ExplorerToggleFollow:
      app.explorer_follows_terminal = !app.explorer_follows_terminal;
      app.explorer_followed_folder.reset();
      return Task::none();
    case K::ExplorerRefresh:
      return explorer_refresh_all(app);
    case K::ExplorerParent:
      return explorer_parent(app);
    case K::ExplorerOpenSelected:
      return explorer_open_selected(app);
    case K::ExplorerGoToFolder:
      take_explorer_focus(app);
      app.go_to_folder = GoToFolder{path_text(app.explorer.root), std::nullopt};
      // The field starts with the current root, and selecting it all lets typing replace the path
      // at once.
      return Task::batch(
          {Task::focus("brisklane-explorer-goto"), Task::select_all("brisklane-explorer-goto")});
    case K::InsertSelectedPath:
      if (auto sel = explorer_selected(app)) insert_quoted_path(app, sel->first);
      return Task::none();
    case K::CopySelectedPath:
      if (auto sel = explorer_selected(app)) return Task::write_clipboard(path_text(sel->first));
      return Task::none();
    case K::NewTabInSelectedFolder:
      if (auto sel = explorer_selected(app))
        new_tab_with_shell(app, std::nullopt, selected_folder(sel->first, sel->second));
      return Task::none();
    case K::ViewSelectedFile:
      // The flag beside the path must be false for the viewer; NewTabInSelectedFolder hands the
      // same flag to selected_folder.
      if (auto sel = explorer_selected(app); sel && !sel->second) return view_file(app, sel->first);
      return Task::none();

    // Settings and prompts.
    case K::OpenSettings:
      if (app.settings_path) {
        // A failure replaces the whole problem list with one line; success leaves the list as it
        // was.
        if (auto problem = open_settings_file(*app.settings_path))
          app.settings_problems = {std::move(*problem)};
      }
      return Task::none();
    case K::ReloadSettings:
      apply_settings(app, false, real_settings_io());
      return Task::none();
    case K::OpenPromptsFolder:
      if (app.settings_path) {
        if (auto folder = prompts_folder(*app.settings_path)) {
          if (auto failure = open_templates_folder(*folder)) app.notice = std::move(*failure);
        }
      }
      return Task::none();
    case K::ReloadPrompts:
      if (!app.prompt_studio) return Task::none();
      // Without a settings path there is no prompts folder, and the load is told so with nullopt.
      return load_prompts_task(
          app, app.settings_path ? prompts_folder(*app.settings_path) : std::nullopt);
    case K::InsertPrompt:
      return insert_rendered_prompt(app);
    case K::CopyPrompt: {
      if (!app.prompt_studio) return Task::none();
      // Rendered while the studio still exists, because an undocked studio is closed next. That
      // closing happens even when there was no text to copy; a docked studio stays open.
      std::optional<std::string> text = render_selected_prompt(app);
      if (!app.studio_docked) app.prompt_studio.reset();
      if (text) return Task::write_clipboard(std::move(*text));
      return Task::none();
    }

    // Git, worktrees and compare.
    case K::GitRefresh:
      // The comparison is rerun only while its page is open; the panel and dashboard are refreshed
      // either way.
      return Task::batch({app.compare.open ? start_compare_job(app) : Task::none(),
                          refresh_git_panel(app, true), refresh_git_dashboard(app, true)});
    case K::GitCommit:
      return git_commit(app);
    case K::GitStageAll:
      return git_stage_all(app);
    case K::GitUnstageAll:
      return git_unstage_all(app);
    case K::GitTrustRepository:
      return git_trust_repository(app);
    case K::GitToggleRemoteBranches:
      git_toggle_remote_branches(app);
      return Task::none();
    case K::GitHistory:
      return git_history(app);
    case K::AgentWorktree:
      return open_worktree_dialog(app);
    case K::RemoveWorktree:
      remove_worktree_request(app, c.key());
      return Task::none();
    case K::WorktreeTerminal:
      if (auto folder = worktree_terminal_folder(app, c.key()))
        new_tab_with_shell(app, std::nullopt, *folder);
      return Task::none();
    case K::CompareSwap:
      return compare_swap(app);
    case K::CompareOpenTests:
      return open_test_terminals(app);
    case K::CompareInsertPrompt:
      insert_prompt_into_both(app);
      return Task::none();

    // Docker, themes and the rest.
    case K::DockerRefresh:
      return docker_refresh_task(app, true);
    case K::DockerShell:
    case K::DockerLogs:
      return docker_terminal(app, c.key(), c.kind == K::DockerShell);
    case K::DockerStart:
    case K::DockerStop:
      return docker_start_stop(app, c.key(), c.kind == K::DockerStart);
    case K::Theme:
      // The range check has to come before theme_id() turns the byte into a theme.
      if (c.byte < settings::kThemeCount) set_theme(app, c.theme_id());
      return Task::none();
    case K::AiRefresh: {
      AgentInstall claude, codex;
      // Both agents are set to missing and the last scanned folder is forgotten before the new
      // search starts, so earlier findings do not linger while it runs.
      claude.kind = AgentKind::Claude;
      claude.found = AgentInstall::Found::Missing;
      codex.kind = AgentKind::Codex;
      codex.found = AgentInstall::Found::Missing;
      app.agents.installs = {claude, codex};
      app.agents.last_scanned_folder.reset();
      return find_agents_task(app);
    }
    case K::Website:
      if (auto failure = open_link(kWebsiteUrl)) app.notice = std::move(*failure);
      return Task::none();
  }
  // Reached by a kind without a case. The switch has no default, so compilers that warn about
  // unhandled enumerators can point out a newly added kind.
  return Task::none();
}

}  // namespace

// Lists commands whose effect is seen in the terminals, which an open page would cover.
// StopTerminal and CloseTabAt name their target themselves and leave the page open. A new kind
// falls to the default and also leaves it open, so add it here if it needs the terminals.
bool closes_pages(const Command& command) {
  switch (command.kind) {
    case K::NewTab:
    case K::NewTabWithShell:
    case K::NewSshTab:
    case K::CloseTab:
    case K::ClosePane:
    case K::NextTab:
    case K::PreviousTab:
    case K::SelectTab:
    case K::SplitRight:
    case K::SplitDown:
    case K::TogglePaneZoom:
    case K::FocusPane:
    case K::RestartShell:
    case K::ClearScrollback:
    case K::PreviousCommand:
    case K::NextCommand:
    case K::CopyLastOutput:
    case K::InsertLastOutputIntoAgent:
    case K::ScrollToTop:
    case K::ScrollToBottom:
    case K::ScrollPageUp:
    case K::ScrollPageDown:
    case K::Copy:
    case K::Paste:
    case K::FindInTerminal:
    case K::InsertSelectedPath:
    case K::NewTabInSelectedFolder:
    case K::StartAgent:
    case K::CompareOpenTests:
    case K::WorktreeTerminal:
    case K::DockerShell:
    case K::DockerLogs:
      return true;
    default:
      return false;
  }
}

// Apart from the palette itself, the excluded commands point at one item by index or key, and
// repeating them later could hit another item or none. A new kind is recorded unless it is listed
// here.
bool recorded_as_recent(const Command& command) {
  switch (command.kind) {
    case K::CommandPalette:
    case K::NewSshTab:
    case K::SelectTab:
    case K::GoToTerminal:
    case K::TerminalFolder:
    case K::TerminalGit:
    case K::StopTerminal:
    case K::RemoveWorktree:
    case K::CloseTabAt:
    case K::WorktreeTerminal:
    case K::DockerShell:
    case K::DockerLogs:
    case K::DockerStart:
    case K::DockerStop:
      return false;
    default:
      return true;
  }
}

// The order matters: pages close before the action so that it works on visible terminals, and
// recording comes before act so that a palette opened later already lists the command. Commands
// that turn out to do nothing are recorded too.
Task run_command(App& app, const Command& command) {
  app.menu_bar = MenuBar{};
  if (any_page_open(app) && closes_pages(command)) {
    close_pages(app);
    refresh_active_tab(app);
  }
  if (recorded_as_recent(command)) remember(app, command);
  return act(app, command);
}

Task handle_palette_submit(App& app, std::optional<std::size_t> row) {
  if (!app.palette) return Task::none();
  std::optional<Command> chosen = palette_chosen(*app.palette, row);
  // Discarded before the command runs. If the chosen command is the palette itself, act then finds
  // none open and opens a fresh one instead of closing it.
  app.palette.reset();
  if (!chosen) return Task::none();
  return run_command(app, *chosen);
}

Task handle_menu_item_click(App& app, std::size_t item) {
  if (!app.menu_bar.open_menu) return Task::none();
  // A click brings only a position, so the menu is rebuilt from the current state and the item is
  // checked again. It must be built before menu_bar is cleared, which forgets which menu was open.
  std::vector<MenuItem> items = menu_items(app, *app.menu_bar.open_menu);
  app.menu_bar = MenuBar{};
  if (item >= items.size() || !items[item].enabled || !items[item].command) return Task::none();
  return run_command(app, *items[item].command);
}

Task handle_clipboard_read(App& app, std::optional<std::string> text) {
  // A clipboard without text arrives as nullopt and pastes nothing.
  if (text) paste_into_focused_pane(app, std::move(*text));
  return Task::none();
}

Task handle_paste_confirmed(App& app) {
  if (!app.pending_paste) return Task::none();
  // The pending paste is taken out first, so confirming twice pastes once. The text goes to the
  // pane stored with it, even if focus has moved since, and is dropped if that pane has closed or
  // has no session.
  PendingPaste pending = std::move(*app.pending_paste);
  app.pending_paste.reset();
  if (!app.terminals.contains(pending.pane_id)) return Task::none();
  if (terminal::TerminalSession* session = pane_session(app, pending.pane_id))
    terminal::paste_text(*session, pending.text);
  return Task::none();
}

}  // namespace brisklane::app
