/*
 * Carries a close request from the question to the end of the panes. A request first collects the
 * shells and agent sessions concerned; if there are none it is performed at once, otherwise a job
 * looks up the shells' child processes and reports back. An empty report closes directly, and a
 * filled one is parked in `pending_close` until the user confirms. Targets name panes by id rather
 * than by tab index, because tabs and panes can change while the job or the question is open.
 */
#include "app/panes/close.hpp"

#include <algorithm>
#include <chrono>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "app/agent_kind.hpp"
#include "app/command_table.hpp"
#include "app/panes/operations.hpp"
#include "app/panes/pane_events.hpp"
#include "log/log.hpp"
#include "terminal/session.hpp"

namespace brisklane::app {
namespace {

constexpr std::string_view kTarget = "brisklane::app::close";

// Counts tabs from 1 so that 0 can mean that no tab holds the pane.
std::size_t tab_position(const App& app, std::uint64_t pane_id) {
  for (std::size_t i = 0; i < app.tabs.size(); ++i)
    if (app.tabs[i].panes.contains(pane_id)) return i + 1;
  return 0;
}

// A tab target yields the ids stored in the request, not what the tab holds by now, so some of
// them may be gone.
std::vector<std::uint64_t> target_panes(const App& app, const CloseTarget& target) {
  return std::visit(
      [&](const auto& t) -> std::vector<std::uint64_t> {
        using T = std::decay_t<decltype(t)>;
        if constexpr (std::is_same_v<T, CloseTarget::Quit>) {
          std::vector<std::uint64_t> ids;
          for (const auto& [id, pane] : app.terminals) ids.push_back(id);
          return ids;
        } else if constexpr (std::is_same_v<T, CloseTarget::Tab>) {
          return t.panes;
        } else {
          return {t.id};
        }
      },
      target.target);
}

const terminal::TerminalSession* session_of(const App& app, std::uint64_t pane_id) {
  auto pane = app.terminals.find(pane_id);
  if (pane == app.terminals.end()) return nullptr;
  return pane->second.session ? &*pane->second.session : nullptr;
}

// Saves the workspace and ends the program.
Task quit() {
  // The save is queued ahead of closing the window.
  Task task = Task::now(msg::SaveSession{});
  task.append(Task::close_window());
  return task;
}

// Drops a pane: its session ends the shell and everything it started.
Task drop_pane(PanesSlice& self, const App& app, std::uint64_t pane_id) {
  // The closing message is built from the pane's record, so this has to come before the erase.
  Task told = tell_pane_closing(app, pane_id);
  self.terminals.erase(pane_id);
  // A paste still waiting for this pane is dropped with it, so that it cannot refer to a pane that
  // is gone.
  if (self.pending_paste && self.pending_paste->pane_id == pane_id) self.pending_paste.reset();
  return told;
}

Task close_tab(PanesSlice& self, const App& app, const std::vector<std::uint64_t>& listed) {
  // The first listed pane that a tab still holds names the tab: a pane that
  // ended while the user was asked must not keep the tab open.
  std::optional<std::size_t> index;
  for (std::uint64_t id : listed) {
    // Position 0 counts as false and moves on to the next id; a found position is turned back into
    // an index from 0.
    if (std::size_t pos = tab_position(app, id)) {
      index = pos - 1;
      break;
    }
  }
  if (!index) return Task::none();
  Task task = Task::none();
  // The ids come from the tab as it is now, so a pane added to it after the request was made is
  // dropped too.
  for (std::uint64_t id : remove_tab(self, *index)) task.append(drop_pane(self, app, id));
  // Closing the last tab ends the program.
  if (self.tabs.empty()) {
    task.append(quit());
    return task;
  }
  refresh_active_tab(self, app);
  return task;
}

}  // namespace

// A pane that is gone gets an empty title.
std::string pane_label(const App& app, std::uint64_t pane_id) {
  auto it = app.terminals.find(pane_id);
  std::string title = it == app.terminals.end() ? std::string() : pane_title(it->second);
  return fmt::format("{} (tab {})", title, tab_position(app, pane_id));
}

// Panes without a session add nothing, so an agent pane whose session is gone does not hold up the
// close. An agent pane with a session and a pid is entered in both lists.
CloseCheck close_check_inputs(const App& app, const CloseTarget& target) {
  CloseCheck check;
  for (std::uint64_t id : target_panes(app, target)) {
    const terminal::TerminalSession* session = session_of(app, id);
    if (!session) continue;
    const TerminalPane& pane = app.terminals.at(id);
    if (session->pid && *session->pid > 0)
      check.shells.emplace_back(std::int32_t(*session->pid), pane_label(app, id));
    if (pane.agent != AgentKind::None)
      check.agents.push_back(fmt::format("{} session (tab {})",
                                         agent_display_name(std::uint8_t(pane.agent)),
                                         tab_position(app, id)));
  }
  return check;
}

std::vector<std::string> running_programs(
    const CloseCheck& check, const std::vector<std::vector<system::ChildProcess>>& children) {
  std::vector<std::string> out = check.agents;
  // Pairs the lists by position and stops at the shorter one. A shell with the children "vim" and
  // "make" gives one entry that starts with "vim, make in"; a shell without children gives none.
  for (std::size_t i = 0; i < check.shells.size() && i < children.size(); ++i) {
    if (children[i].empty()) continue;
    std::string names;
    for (const system::ChildProcess& child : children[i]) {
      if (!names.empty()) names += ", ";
      names += child.name;
    }
    out.push_back(fmt::format("{} in {}", names, check.shells[i].second));
  }
  return out;
}

// The check is built before `target` is moved from, and the job owns both, so it does not touch
// the app's state while it runs. If the lookup fails, the error is logged and a failure message is
// sent instead of a result, so the close does not go ahead from here.
Task request_close(PanesSlice& self, const App& app, CloseTarget target) {
  CloseCheck check = close_check_inputs(app, target);
  if (check.shells.empty() && check.agents.empty())
    return perform_close(self, app, std::move(target));
  return Task::job(
      [check = std::move(check), target = std::move(target)]() -> Message {
        // The pids keep the order of `check.shells`, because the answer is matched to the labels
        // by position.
        std::vector<std::int32_t> pids;
        for (const auto& shell : check.shells) pids.push_back(shell.first);
        return msg::CloseCheckDone{target,
                                   running_programs(check, system::child_process_lists(pids))};
      },
      [](const std::string& what) -> Message {
        log::error(kTarget, "the running-program check failed: {}", what);
        return msg::TaskFailed{"close-check"};
      });
}

Task tell_pane_closing(const App& app, std::uint64_t pane_id) {
  const auto it = app.terminals.find(pane_id);
  if (it == app.terminals.end()) return Task::none();
  const TerminalPane& pane = it->second;
  // The message carries values copied from the record. The folder is the one the shell reported,
  // or the start folder when it reported none.
  return Task::now(msg::PaneClosing{
      .pane_id = pane_id,
      .at = std::chrono::steady_clock::now(),
      .agent = pane.agent,
      .remote = pane.profile.kind == ProgramKind::Remote,
      .folder = pane.reported_folder ? pane.reported_folder : pane.start_folder,
      .state = pane.state,
      .started_at = pane.started_at,
      .exited_at = pane.exited_at,
  });
}

// Closes without asking, so callers must have settled the question of running programs first.
Task perform_close(PanesSlice& self, const App& app, CloseTarget target) {
  if (std::holds_alternative<CloseTarget::Quit>(target.target)) return quit();
  if (auto* pane = std::get_if<CloseTarget::Pane>(&target.target))
    return close_pane_by_id(self, app, pane->id);
  return close_tab(self, app, std::get<CloseTarget::Tab>(target.target).panes);
}

std::vector<std::uint64_t> remove_tab(PanesSlice& self, std::size_t index) {
  if (index >= self.tabs.size()) return {};
  std::vector<std::uint64_t> panes = self.tabs[index].panes.panes();
  self.tabs.erase(self.tabs.begin() + std::ptrdiff_t(index));
  // With tab 2 active, removing tab 0 makes the active index 1, which is still the same tab.
  // Removing the active tab leaves the index on its right neighbour, or steps back by one if it
  // was the last. The panes' records stay in the map for the caller to drop.
  if (index < self.active_tab || self.active_tab >= self.tabs.size())
    self.active_tab = self.active_tab > 0 ? self.active_tab - 1 : 0;
  return panes;
}

// Agent sessions are always part of `running`, so closing one asks even when its shell has no
// children.
Task handle_close_check_done(PanesSlice& self, const App& app, CloseTarget target,
                             std::vector<std::string> running) {
  if (running.empty()) return perform_close(self, app, std::move(target));
  self.pending_close = PendingClose{std::move(target), std::move(running)};
  return Task::none();
}

Task handle_confirm_close(PanesSlice& self, const App& app) {
  if (!self.pending_close) return Task::none();
  // The target is taken out before the question is cleared; a second confirm then finds nothing
  // pending and does nothing.
  CloseTarget target = std::move(self.pending_close->target);
  self.pending_close.reset();
  return perform_close(self, app, std::move(target));
}

CloseDialogText close_dialog_text(const PendingClose& pending) {
  CloseDialogText text;
  std::visit(
      [&](const auto& t) {
        using T = std::decay_t<decltype(t)>;
        if constexpr (std::is_same_v<T, CloseTarget::Quit>) {
          text.title = "Quit Brisklane?";
          text.confirm = "Quit (Enter)";
        } else if constexpr (std::is_same_v<T, CloseTarget::Tab>) {
          text.title = "Close this tab?";
          text.confirm = "Close tab (Enter)";
        } else {
          text.title = "Close this pane?";
          text.confirm = "Close pane (Enter)";
        }
      },
      pending.target.target);
  text.heading = pending.running.size() == 1
                     ? "This program is still running and will be ended:"
                     : "These programs are still running and will be ended:";
  // Eleven entries give eight lines and "and 3 more"; exactly eight give no extra line.
  const std::size_t shown = std::min(pending.running.size(), kCloseDialogMaxEntries);
  for (std::size_t i = 0; i < shown; ++i) text.lines.push_back("\u2022 " + pending.running[i]);
  if (pending.running.size() > shown)
    text.lines.push_back(fmt::format("\u2026 and {} more", pending.running.size() - shown));
  text.cancel = "Cancel (Esc)";
  return text;
}

}  // namespace brisklane::app
