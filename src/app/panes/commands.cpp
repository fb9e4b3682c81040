/*
 * Holds the tab and pane commands in three groups: tests that tell whether a command can run now,
 * the functions that run it, and labels for the commands that depend on a list. The run functions
 * change state through `self`, read through `app`, and hand back follow-up work as a task. Closing
 * commands do not remove anything themselves but go through `request_close`, which may ask the
 * user first. The run functions do not rely on the tests having been called: an index past its
 * list or a missing pane leads to an empty task or an empty request.
 */
#include "app/panes/commands.hpp"

#include <algorithm>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "app/command_table.hpp"
#include "app/focus.hpp"
#include "app/panes/actions.hpp"
#include "app/panes/close.hpp"
#include "app/panes/operations.hpp"
#include "app/panes/pane_events.hpp"
#include "settings/session.hpp"
#include "terminal/operations.hpp"
#include "terminal/session.hpp"
#include "terminal/ssh.hpp"

namespace brisklane::app {
namespace {

using K = CommandKind;

// A focused id of 0 means that the tab has no focused pane.
std::optional<std::uint64_t> focused_id(const App& app) {
  const Tab* tab = active_tab(app);
  if (!tab || tab->focused == 0) return std::nullopt;
  return tab->focused;
}

std::size_t active_pane_count(const App& app) {
  const Tab* tab = active_tab(app);
  return tab ? tab->panes.panes().size() : 0;
}

bool has_prompt_marks(const TerminalPane& pane) {
  return pane.prompt_marks;
}

bool has_selection(const TerminalPane& pane) {
  return pane.selection_active;
}

// An agent pane with a live session that could receive text.
bool agent_pane_with_session(const App& app) {
  // Looks through all tabs, not just the active one.
  for (const Tab& tab : app.tabs) {
    for (std::uint64_t id : tab.panes.panes()) {
      auto it = app.terminals.find(id);
      if (it != app.terminals.end() && it->second.agent != AgentKind::None &&
          has_live_shell(it->second))
        return true;
    }
  }
  return false;
}

// The index is turned into pane ids right away, so the request still names the right tab if others
// close while the user is asked. An index past the end gives an empty list, for which no tab is
// found later.
Task close_tab_panes(PanesSlice& self, const App& app, std::size_t index) {
  std::vector<std::uint64_t> panes;
  if (index < app.tabs.size()) panes = app.tabs[index].panes.panes();
  return request_close(self, app, CloseTarget{CloseTarget::Tab{std::move(panes)}});
}

// Scrolling and prompt jumps act on the focused pane's session; the pane is
// refreshed either way.
template <class Act>
void on_focused_view(PanesSlice& self, const App& app, Act act) {
  TerminalPane* pane = focused_terminal(self);
  if (!pane) return;
  if (pane->session) act(*pane->session);
  refresh_pane_by_id(self, app, pane->id);
}

// A page is one line shorter than the pane, so one line stays in view as context: 24 rows scroll
// by 23. With no pane or a single row the step is still 1.
std::int32_t page_of(const App& app) {
  const TerminalPane* pane = focused_terminal(app);
  const std::int32_t rows = pane ? pane->rows : 0;
  return std::max<std::int32_t>(1, rows - 1);
}

}  // namespace

namespace enabled {

bool shell_exists(const App& app, const Command& c) {
  return c.index() < app.shells.size();
}

bool ssh_host_exists(const App& app, const Command& c) {
  return app.ssh_program.has_value() && c.index() < app.ssh_hosts.size();
}

bool two_tabs(const App& app, const Command&) {
  return app.tabs.size() >= 2;
}

// The active tab itself does not count, since selecting it would change nothing.
bool other_tab_exists(const App& app, const Command& c) {
  return c.index() < app.tabs.size() && c.index() != app.active_tab;
}

bool tab_exists(const App& app, const Command& c) {
  return c.index() < app.tabs.size();
}

bool two_panes(const App& app, const Command&) {
  return active_pane_count(app) >= 2;
}

// Needs a live shell as well as the marks, because the marks alone may be left from a shell that
// ended.
bool focused_marks(const App& app, const Command&) {
  const TerminalPane* pane = focused_terminal(app);
  return pane && has_live_shell(*pane) && has_prompt_marks(*pane);
}

// The output has to come from an ordinary pane, while the agent that receives it may be in any
// tab.
bool output_for_agent(const App& app, const Command& c) {
  const TerminalPane* pane = focused_terminal(app);
  return pane && pane->agent == AgentKind::None && focused_marks(app, c) &&
         agent_pane_with_session(app);
}

bool focused_selection(const App& app, const Command&) {
  const TerminalPane* pane = focused_terminal(app);
  return pane && has_live_shell(*pane) && has_selection(*pane);
}

}  // namespace enabled

namespace run {

Task new_tab(PanesSlice& self, const App& app, const Command&) {
  return app::new_tab_with_shell(self, app, std::nullopt, std::nullopt);
}

Task new_tab_with_shell(PanesSlice& self, const App& app, const Command& c) {
  if (c.index() >= app.shells.size()) return Task::none();
  // `app::` names the outer function that takes an optional index, not this one; the parameter
  // `app` does not interfere, because a name before `::` is never looked up as a variable.
  return app::new_tab_with_shell(self, app, c.index(), std::nullopt);
}

Task new_ssh_tab(PanesSlice& self, const App& app, const Command& c) {
  return open_ssh_tab(self, app, c.index());
}

Task close_tab(PanesSlice& self, const App& app, const Command&) {
  if (app.tabs.empty()) return request_close(self, app, CloseTarget{CloseTarget::Tab{}});
  return close_tab_panes(self, app, app.active_tab);
}

Task close_tab_at(PanesSlice& self, const App& app, const Command& c) {
  return close_tab_panes(self, app, c.index());
}

Task close_pane(PanesSlice& self, const App& app, const Command&) {
  if (auto id = focused_id(app))
    return request_close(self, app, CloseTarget{CloseTarget::Pane{*id}});
  return Task::none();
}

// The key is the pane id. It is not checked here: an unknown id has no session, so the close check
// finds nothing to ask about.
Task stop_terminal(PanesSlice& self, const App& app, const Command& c) {
  return request_close(self, app, CloseTarget{CloseTarget::Pane{c.key()}});
}

Task quit(PanesSlice& self, const App& app, const Command&) {
  return request_close(self, app, CloseTarget{CloseTarget::Quit{}});
}

// Stepping back adds `n - 1` instead of subtracting 1, which would wrap below zero on an unsigned
// index: with three tabs and tab 0 active, (0 + 3 - 1) % 3 is 2. The test for `n` keeps the modulo
// from dividing by zero.
Task cycle_tab(PanesSlice& self, const App& app, const Command& c) {
  const std::size_t n = self.tabs.size();
  if (n > 0)
    self.active_tab =
        c.kind == K::NextTab ? (self.active_tab + 1) % n : (self.active_tab + n - 1) % n;
  refresh_active_tab(self, app);
  return Task::none();
}

Task select_tab(PanesSlice& self, const App& app, const Command& c) {
  if (c.index() < self.tabs.size()) {
    self.active_tab = c.index();
    refresh_active_tab(self, app);
  }
  return Task::none();
}

namespace {

// Why the focused pane cannot be split along `axis`; none when it can.
std::optional<std::string_view> split_refusal(const App& app, SplitAxis axis) {
  // The pane limit is tested first, so it applies even when the focused pane has no size yet.
  const Tab* tab = active_tab(app);
  if (tab && tab->panes.panes().size() >= settings::kSessionMaxPanesPerTab)
    return kTooManyPanesNotice;
  const TerminalPane* focused = focused_terminal(app);
  // A pane not yet laid out has no size to judge; the pane limit still holds.
  if (!focused || focused->awaiting_first_size) return std::nullopt;
  // Side by side divides the columns, stacked divides the rows. If the minimum were 20 cells, a
  // pane of 40 would be refused and one of 41 accepted.
  const bool across = axis == SplitAxis::SideBySide;
  const unsigned room = across ? focused->cols : focused->rows;
  const unsigned least = across ? kMinPaneColumns : kMinPaneRows;
  // Each half loses a cell to the divider at most.
  if (room < 2 * least + 1) return kPaneTooSmallNotice;
  return std::nullopt;
}

}  // namespace

Task split(PanesSlice& self, const App& app, const Command& c) {
  const SplitAxis axis = c.kind == K::SplitRight ? SplitAxis::SideBySide : SplitAxis::Stacked;
  // A refusal returns before anything is changed, so the layout and the zoom stay as they were.
  if (auto why = split_refusal(app, axis)) return Task::now(msg::ShowNotice{std::string(*why)});
  const TerminalPane* focused = focused_terminal(app);
  std::optional<ShellProfile> profile;
  std::optional<std::filesystem::path> folder;
  // The new pane takes over the focused pane's profile unless that is an agent or a remote
  // session; then the default choice below applies. The folder is taken over in either case.
  if (focused) {
    if (focused->agent == AgentKind::None && focused->profile.kind != ProgramKind::Remote)
      profile = focused->profile;
    folder = pane_cwd(*focused);
  }
  if (!profile) profile = choose_profile(app, std::nullopt);
  Tab* tab = active_tab(self);
  if (!profile || !tab) return Task::none();
  // Ends a zoom before the layout is divided.
  tab->panes.restore();
  // The pane to be split is noted now, because `focused` moves to the new pane further down.
  const std::uint64_t old = tab->focused;
  const std::uint64_t id =
      new_terminal_pane(self, app, *profile, std::move(folder), AgentKind::None);
  // The new record already exists at this point. If there is no pane to split or the layout
  // refuses, it is erased again, or it would stay in the map without a tab.
  if (old == 0 || !tab->panes.split(old, axis, id)) {
    self.terminals.erase(id);
    return Task::none();
  }
  tab->focused = id;
  refresh_active_tab(self, app);
  return give_keys_to_terminal();
}

Task toggle_pane_zoom(PanesSlice& self, const App& app, const Command&) {
  Tab* tab = active_tab(self);
  // A lone pane has nothing to be zoomed over, so the command needs two.
  if (tab && tab->panes.panes().size() >= 2) {
    if (tab->panes.maximized())
      tab->panes.restore();
    else if (tab->focused != 0)
      tab->panes.maximize(tab->focused);
    refresh_active_tab(self, app);
  }
  return Task::none();
}

Task focus_pane(PanesSlice& self, const App& app, const Command& c) {
  Tab* tab = active_tab(self);
  // Values beyond `Down` are rejected before `direction()` is used on the stored number.
  if (!tab || c.choice > static_cast<std::uint8_t>(PaneDirection::Down)) return Task::none();
  tab->panes.restore();
  if (focus_adjacent(*tab, c.direction())) refresh_active_tab(self, app);
  return Task::none();
}

Task restart_shell(PanesSlice& self, const App& app, const Command&) {
  if (auto id = focused_id(app)) return restart_pane_by_id(self, app, *id);
  return Task::none();
}

// Scrolling, clearing and prompt jumps of the focused terminal.
Task move_view(PanesSlice& self, const App& app, const Command& c) {
  // The page size is worked out before the session is handed to the lambda, from the same focused
  // pane. Positive line counts scroll up into the history and negative ones down.
  const std::int32_t page = page_of(app);
  on_focused_view(self, app, [&](terminal::TerminalSession& s) {
    switch (c.kind) {
      case K::ClearScrollback:
        terminal::clear_session_history(s);
        break;
      case K::ScrollToTop:
        terminal::scroll_session_top(s);
        break;
      case K::ScrollToBottom:
        terminal::scroll_session_bottom(s);
        break;
      case K::ScrollPageUp:
        terminal::scroll_lines(s, page);
        break;
      case K::ScrollPageDown:
        terminal::scroll_lines(s, -page);
        break;
      case K::PreviousCommand:
      case K::NextCommand:
        terminal::jump_to_prompt(s, c.kind == K::PreviousCommand);
        break;
      default:
        break;
    }
  });
  return Task::none();
}

Task copy_last_output(PanesSlice& self, const App&, const Command&) {
  TerminalPane* pane = focused_terminal(self);
  if (!pane || !pane->session) return Task::none();
  auto output = terminal::last_command_output(*pane->session);
  // The result holds either an error or the output. An error becomes a notice and leaves the
  // clipboard as it was.
  if (const auto* error = std::get_if<terminal::LastCommandError>(&output)) {
    return Task::now(msg::ShowNotice{
        fmt::format("Nothing copied: {}.", terminal::last_command_error_message(*error))});
  }
  return Task::write_clipboard(
      clipboard_line_breaks(std::get<terminal::LastCommandOutput>(std::move(output)).text));
}

Task insert_last_output(PanesSlice& self, const App& app, const Command&) {
  return insert_into_agent(self, app);
}

Task copy(PanesSlice&, const App& app, const Command&) {
  return copy_selection(app);
}

Task paste(PanesSlice&, const App&, const Command&) {
  // Only passes the request on as a message; the clipboard is not read here.
  return Task::message(msg::PasteRequested{});
}

}  // namespace run

namespace labels {

std::string shell_tab_label(const App& app, const Command& c) {
  // The label is built from the list as it is now, and an index past its end gives an empty text
  // instead of reading out of range.
  if (c.index() >= app.shells.size()) return {};
  return "New Tab with " + app.shells[c.index()].name;
}

std::string ssh_tab_label(const App& app, const Command& c) {
  if (c.index() >= app.ssh_hosts.size()) return {};
  const SshHost& host = app.ssh_hosts[c.index()];
  // Shows the alias first and the ssh target in brackets after it, so that similar aliases can be
  // told apart.
  return "New SSH Tab: " + host.alias + " (" + terminal::ssh_target(host) + ")";
}

}  // namespace labels

}  // namespace brisklane::app
