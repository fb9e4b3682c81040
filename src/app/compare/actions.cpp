/*
 * Compares two worktrees in background jobs, keeps the result in `app.compare`, and runs test
 * terminals and prompt insertion on the same two folders. Starting a job raises a counter and
 * copies the inputs into the job; the matching apply function drops a result whose number is no
 * longer current. File rows, agent lookup and test terminals take A and B from the stored result,
 * not from the chosen worktrees, so they do nothing until a comparison has been applied. Opening
 * test terminals only queues the command: `type_pending_test_commands` must be called again and
 * again with the current time to deliver it.
 */
#include "app/compare/actions.hpp"

#include <sys/stat.h>

#include <fmt/format.h>
#include <algorithm>
#include <utility>

#include "agents/compare.hpp"
#include "agents/compare_file.hpp"
#include "app/panes/operations.hpp"
#include "base/utf8.hpp"
#include "fs/local_path.hpp"
#include "fs/path_equal.hpp"
#include "git/paths.hpp"
#include "log/log.hpp"
#include "terminal/operations.hpp"
#include "terminal/session.hpp"

namespace brisklane::app {
namespace {

constexpr std::string_view kTarget = "brisklane::app::compare";

// A file counts as listed when either side changed it. A result without sides, or a side without a
// change list, lists nothing, which makes `apply_compare_result` close the open file.
bool listed_in(const CompareResult& r, const std::string& file) {
  if (!r.sides) return false;
  for (const auto* side : {&r.sides->first, &r.sides->second}) {
    if (const auto* changes = side->changes.get())
      for (const auto& c : *changes)
        if (c.path == file) return true;
  }
  return false;
}

}  // namespace

std::optional<std::pair<std::filesystem::path, std::filesystem::path>> compare_pair(
    const App& app) {
  return agents::compare_side_folders(app.compare.result);
}

Task start_compare_job(App& app) {
  const std::filesystem::path* root = ready_root(app.git);
  if (!root) return Task::none();
  CompareState& c = app.compare;
  // Outdates any job still running. If job 4 is under way and this starts job 5, result 4 is
  // dropped on arrival and `busy` stays set until 5 is applied. Without a ready root the function
  // has already returned, leaving both fields alone.
  c.generation += 1;
  c.busy = true;
  agents::CompareInputs in{*root, app.git.trusted_roots, c.worktree_a, c.worktree_b, c.generation};
  return Task::job(
      [in = std::move(in)]() -> Message { return msg::CompareLoaded{agents::compare_job(in)}; },
      [](const std::string& what) -> Message {
        log::error(kTarget, "the comparison failed: {}", what);
        return msg::TaskFailed{kCompareJob};
      });
}

Task reset_and_compare(App& app) {
  app.compare.selected_file.reset();
  app.compare.side_by_side.reset();
  return start_compare_job(app);
}

Task apply_compare_result(App& app, CompareResult result) {
  CompareState& c = app.compare;
  if (result.generation != c.generation) return Task::none();
  c.busy = false;
  // A hand-edited test command belongs to one repository. This must run while `c.result` still
  // holds the previous comparison, since the repositories are compared here.
  if (c.result && !fs::paths_equal(c.result->repository, result.repository))
    c.test_command_edited = false;
  if (!c.test_command_edited) c.test_command = result.test_command.value_or("");
  // Writes the pair actually compared back into the choices, so the next job starts from the same
  // two folders even if a choice was unset.
  if (auto folders = agents::compare_side_folders(result)) {
    c.worktree_a = folders->first;
    c.worktree_b = folders->second;
  }
  c.result = std::move(result);
  if (c.selected_file) {
    // The rows are read again because the files may have changed. Passing false for `force` keeps
    // the present rows visible until the new ones arrive.
    if (listed_in(*c.result, *c.selected_file))
      return start_side_by_side(app, *c.selected_file, false);
    c.selected_file.reset();
    c.side_by_side.reset();
  }
  return Task::none();
}

Task start_side_by_side(App& app, const std::string& file, bool force) {
  auto folders = compare_pair(app);
  if (!folders) return Task::none();
  CompareState& c = app.compare;
  // `file` may refer to `c.selected_file` itself, as in the call from `apply_compare_result`.
  // Assigning a string to itself is harmless, but resetting `selected_file` first would leave
  // `file` dangling.
  c.selected_file = file;
  // A null result means the rows are not there yet. A view already on this file keeps its old rows
  // unless `force` is set.
  if (force || !c.side_by_side || c.side_by_side->file != file)
    c.side_by_side = SideBySideState{file, nullptr};
  // Two runs for one file can come back in any order: each carries its
  // number and only the newest is shown.
  c.file_generation += 1;
  agents::CompareFileInputs in{c.result->repository, folders->first, folders->second, file,
                               c.file_generation};
  return Task::job(
      [in = std::move(in)]() -> Message {
        return msg::CompareFileLoaded{agents::compare_file_job(in)};
      },
      [](const std::string& what) -> Message {
        log::error(kTarget, "the side-by-side read failed: {}", what);
        return msg::TaskFailed{kCompareFileJob};
      });
}

void apply_compare_file(App& app, CompareFileResult result) {
  CompareState& c = app.compare;
  const auto folders = compare_pair(app);
  if (!folders || result.generation != c.file_generation) return;
  // The order of the folders matters: rows read for (X, Y) are dropped once the stored pair is (Y,
  // X), because their sides would be reversed.
  if (!fs::paths_equal(folders->first, result.folder_a) ||
      !fs::paths_equal(folders->second, result.folder_b))
    return;
  if (!c.side_by_side || c.side_by_side->file != result.path) return;
  c.side_by_side->result = std::make_shared<const CompareFileResult>(std::move(result));
}

bool compare_due(const App& app, std::chrono::steady_clock::time_point now) {
  const CompareState& c = app.compare;
  if (!c.result) return true;
  const std::filesystem::path* root = ready_root(app.git);
  if (!root || !fs::paths_equal(*root, c.result->repository)) return true;
  // Exactly ten seconds is still fresh. A finish time later than `now` also counts as fresh, since
  // the first test fails. `busy` is not considered, so the answer can stay true while a job runs.
  return now > c.result->finished_at && now - c.result->finished_at > kCompareStale;
}

Task choose_worktree(App& app, bool for_a, const std::filesystem::path& folder) {
  CompareState& c = app.compare;
  auto& mine = for_a ? c.worktree_a : c.worktree_b;
  auto& other = for_a ? c.worktree_b : c.worktree_a;
  // Keeps both sides from naming one folder. With A = X and B = Y, choosing Y for A gives A = Y
  // and B = X.
  if (other && fs::paths_equal(*other, folder)) other = mine;
  mine = folder;
  return reset_and_compare(app);
}

Task compare_swap(App& app) {
  auto folders = compare_pair(app);
  if (!folders) return Task::none();
  app.compare.worktree_a = folders->second;
  app.compare.worktree_b = folders->first;
  // The file stays selected but its rows go, as they show the old order. `apply_compare_result`
  // requests new ones when the swapped comparison arrives.
  if (app.compare.side_by_side) app.compare.side_by_side->result.reset();
  return start_compare_job(app);
}

std::pair<std::vector<AgentPaneRef>, std::vector<AgentPaneRef>> compare_agent_panes(
    const App& app) {
  std::pair<std::vector<AgentPaneRef>, std::vector<AgentPaneRef>> out;
  const auto folders = compare_pair(app);
  if (!folders) return out;
  const std::vector<std::filesystem::path> both = {folders->first, folders->second};
  for (std::size_t t = 0; t < app.tabs.size(); ++t) {
    for (std::uint64_t id : app.tabs[t].panes.panes()) {
      const auto it = app.terminals.find(id);
      if (it == app.terminals.end()) continue;
      const TerminalPane& pane = it->second;
      if (pane.agent == AgentKind::None || pane.profile.kind == terminal::ProgramKind::Remote)
        continue;
      const auto cwd = pane_cwd(pane);
      if (!cwd) continue;
      // The index follows the order of `both`: 0 is A, anything else is B. A pane outside both
      // folders is left out.
      const auto side = git::worktree_containing(*cwd, both);
      if (!side) continue;
      (*side == 0 ? out.first : out.second).push_back({id, t, pane.agent});
    }
  }
  return out;
}

Task open_test_terminals(App& app) {
  const auto folders = compare_pair(app);
  const std::string command(base::trim_unicode_space(app.compare.test_command));
  if (!folders || command.empty()) return Task::none();
  // Both folders are checked before anything opens, so a bad B does not leave a terminal running
  // in A alone.
  for (const auto& folder : {folders->first, folders->second}) {
    struct stat st {};
    // The order of the tests keeps `lstat` from touching a path that is not local. As `lstat` does
    // not follow links, a symbolic link to a folder is refused too.
    const bool local = folder.is_absolute() && fs::is_local_path(folder) &&
                       ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    if (!local) {
      app.notice = fmt::format("No test terminals: {} is not a local folder.",
                               base::to_valid_utf8(folder.native()));
      return Task::none();
    }
  }
  const std::optional<ShellProfile> profile = choose_profile(app, std::nullopt);
  if (!profile) {
    app.workspace_message = std::string(kNoShellMessage);
    return Task::none();
  }
  app.screen.close(Page::Compare);
  const std::uint64_t a = new_terminal_pane(app, app, *profile, folders->first, AgentKind::None);
  Task task = push_tab(app, app, a);
  std::optional<std::uint64_t> b =
      new_terminal_pane(app, app, *profile, folders->second, AgentKind::None);
  Tab& tab = app.tabs.back();
  // If the split is refused, no tab holds the second terminal, so it is erased here. A stays open
  // and is the only one to get the command.
  if (tab.focused == 0 || !tab.panes.split(tab.focused, SplitAxis::SideBySide, *b)) {
    app.terminals.erase(*b);
    b.reset();
  }
  const auto now = std::chrono::steady_clock::now();
  app.pending_test_commands.push_back({command, now, a});
  if (b) app.pending_test_commands.push_back({command, now, *b});
  app.compare.test_terminals = TestTerminals{a, b};
  task.append(focus_pane_by_id(app, app, a));
  refresh_active_tab(app, app);
  return task;
}

void type_pending_test_commands(App& app, std::chrono::steady_clock::time_point now) {
  std::vector<PendingTestCommand> waiting;
  // Each entry is either moved to `waiting` for the next call or dropped, so a command is pasted
  // at most once.
  for (PendingTestCommand& p : app.pending_test_commands) {
    const auto it = app.terminals.find(p.pane_id);
    if (it == app.terminals.end()) continue;
    TerminalPane& pane = it->second;
    const bool overdue = now > p.queued_at && now - p.queued_at > kTestPromptWait;
    // Without a session, only a pane still awaiting its first size is worth waiting for; otherwise
    // the entry is dropped without a notice.
    if (!pane.session) {
      if (pane.awaiting_first_size && !overdue) waiting.push_back(std::move(p));
      continue;
    }
    // The fallback for shells without prompt marks. It needs some output first: a terminal that
    // has printed nothing is never quiet, however long it waits.
    const bool quiet = pane.last_output_at && now > *pane.last_output_at &&
                       now - *pane.last_output_at >= kQuietBeforeTyping;
    if (terminal::waiting_at_prompt(*pane.session) ||
        (!terminal::has_prompt_marks(*pane.session) && quiet)) {
      paste_into_pane(app, app, p.pane_id, std::move(p.command));
      continue;
    }
    // Tested after readiness, so a terminal that shows its prompt on the very call that passes the
    // limit still gets its command.
    if (overdue) {
      app.notice = fmt::format("{} showed no prompt within {} s: type the test command yourself.",
                               pane_title(pane), kTestPromptWait.count());
      continue;
    }
    waiting.push_back(std::move(p));
  }
  app.pending_test_commands = std::move(waiting);
}

TestTerminalState test_terminal_state(App& app, std::optional<std::uint64_t> pane_id) {
  if (!pane_id) return {TestTerminalState::Kind::NoTerminal};
  const auto it = app.terminals.find(*pane_id);
  if (it == app.terminals.end()) return {TestTerminalState::Kind::NoTerminal};
  // Comes before the session check: a pane whose command is still queued may have no session yet
  // and would otherwise be reported as ended.
  for (const auto& p : app.pending_test_commands)
    if (p.pane_id == *pane_id) return {TestTerminalState::Kind::WaitingForPrompt};
  TerminalPane& pane = it->second;
  if (!pane.session) return {TestTerminalState::Kind::Ended};
  if (auto record = terminal::last_command_record(*pane.session)) {
    if (record->state == terminal::CommandState::Running)
      return {TestTerminalState::Kind::Running, record->command};
    if (record->state == terminal::CommandState::Finished)
      return {TestTerminalState::Kind::Finished, record->command, record->exit_code};
  }
  // Cmd is never reported as ready, even at a prompt; it falls through to the state for terminals
  // without command reports.
  if (terminal::waiting_at_prompt(*pane.session) && pane.profile.kind != terminal::ProgramKind::Cmd)
    return {TestTerminalState::Kind::Ready};
  return {TestTerminalState::Kind::NoCommandReports};
}

void refresh_test_states(App& app) {
  const auto& t = app.compare.test_terminals;
  // `pane_a` is set whenever the terminals are stored, while `pane_b` is empty after a refused
  // split and then yields NoTerminal.
  app.compare.test_state_a = test_terminal_state(app, t ? std::optional(t->pane_a) : std::nullopt);
  app.compare.test_state_b = test_terminal_state(app, t ? t->pane_b : std::nullopt);
}

void insert_prompt_into_both(App& app) {
  std::string_view text = app.compare.prompt.text;
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
  // Trimming serves only this test. Leading spaces and inner line breaks are still pasted, and
  // blank text leaves the current notice in place.
  if (base::trim_unicode_space(text).empty()) return;
  const auto [in_a, in_b] = compare_agent_panes(app);
  std::vector<std::string> done, failed;
  for (const auto& [letter, panes] : {std::pair{"A", &in_a}, std::pair{"B", &in_b}}) {
    if (panes->empty()) {
      failed.push_back(fmt::format("{} has no agent", letter));
      continue;
    }
    // Only the first agent on each side gets the text: with agents in tabs 1 and 3 of A, the one
    // in tab 1. `ref.tab` counts from zero, hence the added one in the name.
    const AgentPaneRef& ref = panes->front();
    const std::string name = fmt::format(
        "{} (tab {})", ref.kind == AgentKind::Claude ? "Claude Code" : "Codex", ref.tab + 1);
    // `at` finds the pane because `compare_agent_panes` has just looked up the same id and nothing
    // here erases terminals.
    TerminalPane& pane = app.terminals.at(ref.pane_id);
    if (!pane.session) {
      failed.push_back(fmt::format("{} has ended", name));
      continue;
    }
    // Decided on the live mode, under the terminal's lock: a program that
    // just switched bracketed paste off never gets the lines unbracketed.
    if (terminal::paste_text_checked(*pane.session, text) ==
        terminal::CheckedPaste::NeedsConfirmation) {
      failed.push_back(fmt::format(
          "{} has not enabled bracketed paste, so the lines would run one by one", name));
      continue;
    }
    done.push_back(name);
  }
  auto join = [](const std::vector<std::string>& v, std::string_view sep) {
    std::string out;
    for (const auto& s : v) out += (out.empty() ? "" : std::string(sep)) + s;
    return out;
  };
  std::string notice = done.empty()
                           ? std::string("Nothing inserted.")
                           : fmt::format(
                                 "Inserted into {}, without Enter: read it there and press Enter "
                                 "yourself.",
                                 join(done, " and "));
  if (!failed.empty()) notice += fmt::format(" Not inserted: {}.", join(failed, "; "));
  app.notice = std::move(notice);
}

}  // namespace brisklane::app
