/*
 * Follows a pane through its life: sizes that start and resize its shell, output, clipboard
 * requests and exits that come back from it, pointer actions, and links to open. A session does
 * not change the app by itself: its wake puts the pane's id in a list, and the fixture turns each
 * id into a session message for update and gathers the resulting tasks. Tests with a live program
 * drive bash and wait by pumping those wakes. The others fill in records by hand, feed a session
 * that has no process, or use a fake opener, and call the operations directly.
 */
#include "app/panes/pane_events.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../../terminal/session_test_util.hpp"
#include "../opener_fixture.hpp"
#include "app/boot.hpp"
#include "app/command_table.hpp"
#include "app/opener.hpp"
#include "app/panes/operations.hpp"
#include "app/update.hpp"
#include "explorer/file_jobs.hpp"
#include "log/setup.hpp"
#include "terminal/operations.hpp"

namespace brisklane::app {
namespace {

namespace stdfs = std::filesystem;
using namespace std::chrono_literals;
using terminal::testing::offline_session;
using terminal::testing::TempDir;

using terminal::testing::screen_text;

// Without startup files the prompt and the screen do not depend on the settings of whoever runs
// the tests.
ShellProfile plain_bash() {
  return terminal::shell_profile_new("bash", "/bin/bash", {"--norc", "--noprofile"});
}

// The panes whose wake fired, as the loop's inbox would hold them.
struct Wakes {
  // Guards panes, since a wake may come from a session's thread while the test is taking the list.
  std::mutex mutex;
  std::vector<std::uint64_t> panes;
  // Empties the list under the same lock, so a wake that arrives while the taken ones are handled
  // waits for the next round and is not lost.
  std::vector<std::uint64_t> take() {
    std::lock_guard lock(mutex);
    return std::exchange(panes, {});
  }
};

// An App whose pane wakes are delivered by the test, as the loop would:
// one generation-0 session message per wake.
class PaneEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    // The sink keeps its own shared_ptr to the list and does not capture the fixture, so a wake
    // that comes late still finds a valid list.
    app.wake_sink = [wakes = wakes](std::uint64_t id) {
      std::lock_guard lock(wakes->mutex);
      wakes->panes.push_back(id);
    };
    app.shells = {plain_bash()};
    app.settings.shell_integration = true;
  }

  // The pane has no shell yet; that takes a first resize with a size other than zero.
  std::uint64_t open_tab() {
    handle_now(app, new_tab_with_shell(app, app, std::nullopt, std::nullopt));
    return app.tabs.back().focused;
  }

  Task resize(std::uint64_t id, std::uint16_t cols, std::uint16_t rows) {
    return update(app, msg::Pane{id, PaneAction::Resize{cols, rows}});
  }

  // Delivers wakes until `done` holds; every task produced is kept.
  bool pump(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
    // The steady clock keeps the limit right even if the system time is changed during a run.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      for (std::uint64_t id : wakes->take()) {
        // The message only says that something is waiting for this pane; update collects it from
        // the session. The id may belong to a pane closed since the wake.
        tasks.append(
            update(app, msg::Session{id, kWakeGeneration,
                                     SessionEvent{SessionEvent::Value{SessionEvent::Wakeup{}}}}));
        ++wake_messages;
      }
      // Tested after the wakes are delivered, so it sees what they changed, and tested in each
      // round even when no wake came.
      if (done()) return true;
      std::this_thread::sleep_for(5ms);
    }
    return false;
  }

  // Throws once the pane is closed. Use shows() or at_prompt() while a pane may disappear.
  TerminalPane& pane(std::uint64_t id) { return app.terminals.at(id); }

  // Looks in the snapshot, which changes as wakes are handled, so new output is seen only through
  // pump.
  bool shows(std::uint64_t id, const std::string& text) {
    auto it = app.terminals.find(id);
    return it != app.terminals.end() &&
           screen_text(it->second.snapshot).find(text) != std::string::npos;
  }

  // A pane that is gone or has no session is simply not at a prompt, so this can be polled while a
  // shell ends.
  bool at_prompt(std::uint64_t id) {
    auto it = app.terminals.find(id);
    return it != app.terminals.end() && it->second.session &&
           terminal::waiting_at_prompt(*it->second.session);
  }

  std::shared_ptr<Wakes> wakes = std::make_shared<Wakes>();
  App app;
  // Gathers what pump produced over the whole test and is not cleared in between, so counts cover
  // everything so far. Tasks from resize or a direct update go to the caller instead.
  Task tasks;
  int wake_messages = 0;
};

TEST_F(PaneEvents, FirstSizeStartsTheShellAndOutputReachesTheSnapshot) {
  const std::uint64_t id = open_tab();
  resize(id, 0, 10);  // a zero size starts nothing
  EXPECT_TRUE(pane(id).awaiting_first_size);
  EXPECT_FALSE(pane(id).session);

  resize(id, 60, 10);
  ASSERT_TRUE(pane(id).session) << "not started";
  EXPECT_FALSE(pane(id).awaiting_first_size);
  // The generation counts the starts of a pane's shell: 0 before the first, 1 now.
  EXPECT_EQ(pane(id).generation, 1u);
  ASSERT_TRUE(pump([&] { return at_prompt(id); })) << screen_text(pane(id).snapshot);

  // The sum keeps the typed line from matching: the echo of the command shows $((6*7))x, and only
  // its output holds 42x.
  terminal::write_input(*pane(id).session, "echo $((6*7))x\r");
  ASSERT_TRUE(pump([&] { return shows(id, "42x"); })) << screen_text(pane(id).snapshot);
  EXPECT_EQ(pane(id).snapshot.columns, 60u);
  EXPECT_TRUE(pane(id).last_output_at);
  // A burst of output wakes the loop a few times, not once per byte.
  EXPECT_GT(wake_messages, 0);

  // Later sizes resize the live session; one column becomes two.
  resize(id, 1, 12);
  EXPECT_EQ(pane(id).session->size.columns, 2u);
  EXPECT_EQ(pane(id).session->size.lines, 12u);
  resize(id, 70, 12);
  // Still the first generation: a new size is passed to the running shell and does not start
  // another.
  EXPECT_EQ(pane(id).generation, 1u);
  EXPECT_EQ(pane(id).session->size.columns, 70u);
  // The session has the new size at once, but the snapshot follows only with a later wake.
  ASSERT_TRUE(pump([&] { return pane(id).snapshot.columns == 70u; }));
}

TEST_F(PaneEvents, ExitZeroClosesThePaneAndTheLastOneTheWindow) {
  const std::uint64_t first = open_tab();
  const std::uint64_t second = open_tab();
  for (std::uint64_t id : {first, second}) resize(id, 80, 8);
  ASSERT_TRUE(pump([&] { return at_prompt(first) && at_prompt(second); }));

  // The second tab is the active last one, so its end also moves the active index from 1 to 0.
  terminal::write_input(*pane(second).session, "exit 0\r");
  ASSERT_TRUE(pump([&] { return !app.terminals.contains(second); }));
  ASSERT_EQ(app.tabs.size(), 1u);
  EXPECT_EQ(app.active_tab, 0u);
  EXPECT_TRUE(tasks.all<Task::CloseWindow>().empty());

  terminal::write_input(*pane(first).session, "exit 0\r");
  ASSERT_TRUE(pump([&] { return app.terminals.empty(); }));
  EXPECT_TRUE(app.tabs.empty());
  // The gathered tasks span both exits, so a count of one also shows that the first exit asked for
  // nothing.
  EXPECT_EQ(tasks.all<Task::CloseWindow>().size(), 1u);
}

TEST_F(PaneEvents, ExitWithACodeKeepsThePaneUntilItStartsAgain) {
  const std::uint64_t id = open_tab();
  resize(id, 80, 8);
  ASSERT_TRUE(pump([&] { return at_prompt(id); }));
  // Enter on a live pane does not start a second shell.
  start_pane_by_id(app, app, id);
  EXPECT_EQ(pane(id).generation, 1u);

  terminal::write_input(*pane(id).session, "echo last-words; exit 3\r");
  // Here the session goes but the pane's record stays, unlike after exit 0, so the code and the
  // last screen can still be shown.
  ASSERT_TRUE(pump([&] { return !pane(id).session; }));
  EXPECT_EQ(std::get<PaneState::Exited>(pane(id).state.state), (PaneState::Exited{true, 3}));
  EXPECT_TRUE(shows(id, "last-words"));  // the last screen stays
  EXPECT_EQ(app.tabs.size(), 1u);

  start_pane_by_id(app, app, id);  // Enter on the ended pane
  ASSERT_TRUE(pane(id).session);
  // A new start in the same pane raises the generation, which is how leftover events of the ended
  // shell are told from those of the new one.
  EXPECT_EQ(pane(id).generation, 2u);
  EXPECT_TRUE(std::holds_alternative<PaneState::Active>(pane(id).state.state));
  ASSERT_TRUE(pump([&] { return at_prompt(id); }));

  // Restarting works on a live shell and replaces it, where start_pane_by_id would have left it
  // alone.
  restart_pane_by_id(app, app, id);
  EXPECT_EQ(pane(id).generation, 3u);
  ASSERT_TRUE(pump([&] { return at_prompt(id); }));
}

TEST_F(PaneEvents, ProgramClipboardAndPointerActionsThroughTheDispatcher) {
  const std::uint64_t first = open_tab();
  const std::uint64_t second = open_tab();
  for (std::uint64_t id : {first, second}) resize(id, 80, 8);
  ASSERT_TRUE(pump([&] { return at_prompt(first) && at_prompt(second); }));
  ASSERT_EQ(app.active_tab, 1u);

  // A pointer report with the focus flag brings its pane forward, then
  // reaches the program as typed bytes.
  update(app, msg::Pane{first, PaneAction::MouseReport{"echo via-report\r", true}});
  EXPECT_EQ(app.active_tab, 0u);
  EXPECT_EQ(app.tabs[0].focused, first);
  // The newline in front matches only the output line: in the typed command the word follows "echo
  // ".
  ASSERT_TRUE(pump([&] { return shows(first, "\nvia-report "); }))
      << screen_text(pane(first).snapshot);

  // OSC 52 from a real program: the notice names the pane and its tab.
  ASSERT_TRUE(pump([&] { return at_prompt(first); }));
  // The backslashes are doubled for C++, so the shell's printf receives \033 and \a and writes the
  // control characters that open and close the sequence.
  terminal::write_input(*pane(first).session, "printf '\\033]52;c;aMOpbGxv\\a'\r");
  ASSERT_TRUE(pump([&] { return !tasks.all<Task::WriteClipboard>().empty(); }));
  EXPECT_EQ(tasks.all<Task::WriteClipboard>()[0]->text, "h\xc3\xa9llo");
  // Characters are counted and not bytes: the text takes six bytes in UTF-8, two of them for one
  // letter, and the notice says 5.
  EXPECT_EQ(app.notice, pane_title(pane(first)) + " (tab 1) copied 5 characters to the clipboard.");

  // A right click without mouse reporting pastes into its pane.
  Task paste = update(app, msg::Pane{second, PaneAction::Paste{}});
  EXPECT_EQ(app.active_tab, 1u);
  // The action reads no clipboard itself. It sends the ordinary Paste command, which names no
  // pane, so the pane has to be brought to the front first.
  ASSERT_EQ(paste.all<Task::Send>().size(), 1u);
  const auto* run = std::get_if<msg::RunCommand>(&paste.all<Task::Send>()[0]->message);
  ASSERT_TRUE(run);
  EXPECT_EQ(run->command, Command(CommandKind::Paste));

  // A middle click reads the primary selection, through the same paste.
  Task middle = update(app, msg::Pane{first, PaneAction::Paste{true}});
  EXPECT_EQ(app.active_tab, 0u);
  ASSERT_EQ(middle.all<Task::Send>().size(), 1u);
  const auto* request = std::get_if<msg::PasteRequested>(&middle.all<Task::Send>()[0]->message);
  ASSERT_TRUE(request);
  EXPECT_TRUE(request->primary);
}

// Five megabytes from the clipboard (as the selection reader hands them on)
// wait for the confirmation, then reach the program byte for byte.
TEST_F(PaneEvents, AFiveMegabytePasteIsConfirmedAndArrivesWhole) {
  const std::uint64_t id = open_tab();
  resize(id, 80, 8);
  ASSERT_TRUE(pump([&] { return at_prompt(id); }));
  // The process id in the name keeps test processes that run side by side out of each other's
  // file.
  const auto file = std::filesystem::temp_directory_path() /
                    ("brisklane-paste-" + std::to_string(::getpid()) + ".txt");
  // Echo is turned off so the terminal does not send five megabytes back to the screen. Input
  // still arrives line by line, which is why the end of this test needs an Enter and an
  // end-of-input key.
  terminal::write_input(*pane(id).session, "stty -echo; cat > '" + file.string() + "'\r");
  // The shell creates the file before cat starts, so its presence together with a busy shell means
  // the command is under way.
  ASSERT_TRUE(pump([&] { return !at_prompt(id) && std::filesystem::exists(file); }));

  std::string text;
  // A fixed seed gives the same text on every run. The multiplication below wraps at 32 bits,
  // which is well defined for unsigned numbers.
  std::uint32_t seed = 7;
  while (text.size() < 5 * 1000 * 1000) {
    seed = seed * 1103515245u + 12345u;
    // Takes the upper bits, since the low ones of such a generator repeat quickly. About one piece
    // in a hundred becomes a line break, which keeps lines short enough for the terminal's line
    // buffer; another is a two-byte letter. The rest run from ' ' to 'y' (32 + 89 = 121), so no
    // control character gets in.
    const std::uint32_t r = (seed >> 16) % 100;
    if (r == 0)
      text += "\n";
    else if (r == 1)
      text += "\u00E9";
    else
      text.push_back(static_cast<char>(' ' + r % 90));
  }
  text += "\n";
  update(app, msg::ClipboardRead{text});
  ASSERT_TRUE(app.pending_paste);  // the confirmation bar is up
  update(app, msg::PasteConfirmed{});
  EXPECT_FALSE(app.pending_paste);
  // A paste drops its trailing line end: the last line waits for Enter.
  const std::size_t before_last = text.rfind('\n', text.size() - 2) + 1;
  ASSERT_TRUE(pump([&] { return std::filesystem::file_size(file) >= before_last; }, 120s))
      << std::filesystem::file_size(file) << " of " << text.size();
  // Enter supplies the line end that the paste dropped, and with it the terminal releases the last
  // line to cat.
  terminal::write_input(*pane(id).session, "\r");
  ASSERT_TRUE(pump([&] { return std::filesystem::file_size(file) >= text.size(); }));
  // Ctrl+D on an empty line ends cat's input. The prompt comes back once cat has exited, so the
  // file is complete when it is read.
  terminal::write_input(*pane(id).session, "\x04");
  ASSERT_TRUE(pump([&] { return at_prompt(id); }));
  std::ifstream in(file, std::ios::binary);
  const std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(file);
  EXPECT_EQ(got.size(), text.size());
  // A plain comparison, because EXPECT_EQ would print both five-megabyte texts on a mismatch.
  EXPECT_TRUE(got == text);
}

TEST_F(PaneEvents, AFinishedSelectionBecomesThePrimarySelectionAndACopyKeepsIt) {
  const std::uint64_t id = open_tab();
  resize(id, 80, 8);
  ASSERT_TRUE(pump([&] { return at_prompt(id); }));
  terminal::write_input(*pane(id).session, "echo alpha-beta\r");
  ASSERT_TRUE(pump([&] { return shows(id, "\nalpha-beta"); }));
  const std::string screen = screen_text(pane(id).snapshot);
  const std::size_t at = screen.find("\nalpha-beta");
  // The match begins at the line break that ends the row above, so the row is the number of breaks
  // before the match plus one. With one break ahead of it, the text is on row 2, counted from 0.
  const auto row =
      static_cast<std::uint64_t>(std::count(screen.begin(), screen.begin() + at, '\n') + 1);
  const auto point = [row](std::uint64_t col, std::uint64_t, ui::CellSide side) {
    return ui::CellPoint{col, row, side};
  };
  // A click without a drag selects nothing and leaves the primary selection alone.
  update(app, msg::Pane{id, PaneAction::SelectStart{point(0, 1, ui::CellSide::Left)}});
  EXPECT_TRUE(
      update(app, msg::Pane{id, PaneAction::SelectEnd{}}).all<Task::WriteClipboard>().empty());

  update(app, msg::Pane{id, PaneAction::SelectStart{point(0, 1, ui::CellSide::Left)}});
  // From the left half of column 0 to the right half of column 4, so both end cells are included:
  // "alpha" out of "alpha-beta".
  update(app, msg::Pane{id, PaneAction::SelectUpdate{point(4, 1, ui::CellSide::Right)}});
  Task end = update(app, msg::Pane{id, PaneAction::SelectEnd{}});
  const auto writes = end.all<Task::WriteClipboard>();
  ASSERT_EQ(writes.size(), 1u) << screen_text(pane(id).snapshot);
  EXPECT_EQ(writes[0]->text, "alpha");
  // Finishing a drag fills the primary selection only; the regular clipboard is written by the
  // Copy command below.
  EXPECT_EQ(writes[0]->which, ui::Selection::Primary);

  Task copy = run_command(app, Command(CommandKind::Copy));
  ASSERT_EQ(copy.all<Task::WriteClipboard>().size(), 1u);
  EXPECT_EQ(copy.all<Task::WriteClipboard>()[0]->which, ui::Selection::Clipboard);
  EXPECT_EQ(terminal::selection_text(*pane(id).session), "alpha");
}

TEST_F(PaneEvents, StaleGenerationsAndGonePanesAreDropped) {
  const std::uint64_t id = open_tab();
  pane(id).generation = 2;  // as after a restart
  auto event = [](SessionEvent::Value v) { return SessionEvent{std::move(v)}; };
  // One generation below the pane's and one above: the number must be equal, not merely recent.
  for (std::uint64_t stale : {1u, 3u}) {
    Task t = update(app, msg::Session{id, stale, event(SessionEvent::ClipboardStore{"old"})});
    EXPECT_TRUE(t.all<Task::WriteClipboard>().empty());
    update(app, msg::Session{id, stale, event(SessionEvent::Title{"old"})});
  }
  EXPECT_FALSE(pane(id).title);
  EXPECT_FALSE(app.notice);
  update(app, msg::Session{id, 2, event(SessionEvent::Title{"vim"})});
  EXPECT_EQ(pane(id).title, "vim");
  // The wake message itself carries nothing, even for a pane never started.
  pane(id).generation = 0;
  update(app, msg::Session{id, kWakeGeneration, event(SessionEvent::Title{"wake"})});
  EXPECT_EQ(pane(id).title, "vim");

  // No pane has this id. Both kinds of message are dropped, without a task and without an
  // exception from the lookup.
  const Task gone = update(app, msg::Session{999, 1, event(SessionEvent::ClipboardStore{"x"})});
  EXPECT_TRUE(gone.all<Task::WriteClipboard>().empty());
  EXPECT_TRUE(update(app, msg::Pane{999, PaneAction::Paste{}}).all<Task::Send>().empty());
}

TEST_F(PaneEvents, BellAsksForAttentionOnlyInTheBackground) {
  const std::uint64_t id = open_tab();
  // No shell was started, so the generation is set by hand to match the events below; otherwise
  // they would be dropped as stale.
  pane(id).generation = 1;
  const SessionEvent bell{SessionEvent::Value{SessionEvent::Bell{}}};
  EXPECT_TRUE(update(app, msg::Session{id, 1, bell}).all<Task::RequestAttention>().empty());
  EXPECT_FALSE(pane(id).bell);
  // Up to here the window counts as focused, and the bell leaves neither a request nor a mark on
  // the pane.
  app.window_focused = false;
  EXPECT_EQ(update(app, msg::Session{id, 1, bell}).all<Task::RequestAttention>().size(), 1u);
  EXPECT_TRUE(pane(id).bell);
}

TEST(ClipboardRequest, NoticesAndTheLimit) {
  App app;
  app.shells = {plain_bash()};
  handle_now(app, new_tab_with_shell(app, app, std::nullopt, std::nullopt));
  handle_now(app, new_tab_with_shell(app, app, std::nullopt, std::nullopt));
  const std::uint64_t id = app.tabs[1].focused;
  // The notice names the pane by this title and adds its place counted from one, so index 1 reads
  // "tab 2".
  app.terminals.at(id).title = "vim";
  struct Case {
    std::uint64_t pane;
    std::string text;
    std::string notice;
    bool written;
  };
  // The limit itself still passes and one more is refused. The refusal shows whole kilobytes,
  // 1048577 / 1024 = 1024, so it looks the same as the limit. An emoji of four bytes counts as one
  // character, empty text is written too, and an unknown pane becomes "A program".
  const Case cases[] = {
      {id, "h\xc3\xa9llo", "vim (tab 2) copied 5 characters to the clipboard.", true},
      {id, "\xf0\x9f\x98\x80", "vim (tab 2) copied 1 character to the clipboard.", true},
      {id, "", "vim (tab 2) copied 0 characters to the clipboard.", true},
      {id, std::string(kClipboardLimit, 'a'),
       "vim (tab 2) copied 1048576 characters to the clipboard.", true},
      {id, std::string(kClipboardLimit + 1, 'a'),
       "vim (tab 2) tried to put 1024 KB on the clipboard; refused (limit 1 MB).", false},
      {999, "ab", "A program copied 2 characters to the clipboard.", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.notice);
    const Task t = handle_now(app, clipboard_request(app, c.pane, c.text));
    EXPECT_EQ(app.notice, c.notice);
    const auto writes = t.all<Task::WriteClipboard>();
    // Must stop on a wrong count, since the first entry is read next.
    ASSERT_EQ(writes.size(), c.written ? 1u : 0u);
    if (c.written) {
      EXPECT_EQ(writes[0]->text, c.text);
    }
  }
}

TEST(CopySelection, LineBreaksStayLfAndTheSelectionStays) {
  App app;
  app.shells = {plain_bash()};
  handle_now(app, new_tab_with_shell(app, app, std::nullopt, std::nullopt));
  const std::uint64_t id = app.tabs[0].focused;
  EXPECT_TRUE(copy_selection(app).empty());  // no session
  terminal::TerminalSession& session = app.terminals.at(id).session.emplace(offline_session(20, 4));
  // The lock is a temporary and ends with the statement, before the calls below need the terminal.
  // A bare line feed would only move down a row, so each line needs the carriage return to start
  // in column 0.
  session.term->lock()->advance("one\r\ntwo\r\nthree");
  EXPECT_TRUE(copy_selection(app).empty());  // no selection

  // A drag from the first cell to the end of "three", through the widget's actions.
  update(app, msg::Pane{id, PaneAction::SelectStart{ui::CellPoint{0, 0, ui::CellSide::Left}}});
  // Column 4 of row 2 is the last letter of "three"; its right half is named so that the letter is
  // included.
  update(app, msg::Pane{id, PaneAction::SelectUpdate{ui::CellPoint{4, 2, ui::CellSide::Right}}});
  const Task end = update(app, msg::Pane{id, PaneAction::SelectEnd{}});
  ASSERT_EQ(end.all<Task::WriteClipboard>().size(), 1u);
  EXPECT_EQ(end.all<Task::WriteClipboard>()[0]->text, "one\ntwo\nthree");  // primary: as selected
  const Task t = copy_selection(app);
  const auto writes = t.all<Task::WriteClipboard>();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0]->text, "one\ntwo\nthree");
  EXPECT_TRUE(terminal::selection_text(session));
  // A copy leaves the selection in place, so the same copy works a second time.
  EXPECT_EQ(copy_selection(app).all<Task::WriteClipboard>().size(), 1u);
}

// Each line feed gains a carriage return, also when it comes first, last or twice in a row; text
// without one is unchanged.
TEST(CopySelection, CrLfLineBreaksForTheWindowsClipboard) {
  struct Case {
    std::string in, out;
  };
  for (const Case& c : std::vector<Case>{{"", ""},
                                         {"one", "one"},
                                         {"one\ntwo", "one\r\ntwo"},
                                         {"\n\n", "\r\n\r\n"},
                                         {"a\nb\n", "a\r\nb\r\n"}})
    EXPECT_EQ(crlf_line_breaks(c.in), c.out) << c.in;
}

TEST(ClosePaneById, FocusGoesToTheSlotThatTakesThePlace) {
  App app;
  app.shells = {plain_bash()};
  handle_now(app, new_tab_with_shell(app, app, std::nullopt, std::nullopt));
  const std::uint64_t a = app.tabs[0].focused;
  const std::uint64_t b = new_terminal_pane(app, app, app.shells[0], std::nullopt, AgentKind::None);
  const std::uint64_t c = new_terminal_pane(app, app, app.shells[0], std::nullopt, AgentKind::None);
  const std::uint64_t d = new_terminal_pane(app, app, app.shells[0], std::nullopt, AgentKind::None);
  // a | (b / (c | d))
  Tab& tab = app.tabs[0];
  ASSERT_TRUE(tab.panes.split(a, SplitAxis::SideBySide, b));
  ASSERT_TRUE(tab.panes.split(b, SplitAxis::Stacked, c));
  ASSERT_TRUE(tab.panes.split(c, SplitAxis::SideBySide, d));
  // d is maximized while b is closed, so the removal has to end the maximized state even though it
  // concerns another pane.
  tab.panes.maximize(d);
  // The waiting paste belongs to b and must be dropped with it, since its target no longer exists.
  app.pending_paste = PendingPaste{b, "x\ny"};

  // The focused pane's sibling subtree takes its place: its first pane gets the focus.
  tab.focused = b;
  // Empty because the tab still has panes: nothing asks the window to close.
  EXPECT_TRUE(handle_now(app, close_pane_by_id(app, app, b)).empty());
  EXPECT_EQ(app.tabs[0].focused, c);
  EXPECT_FALSE(app.tabs[0].panes.maximized());
  EXPECT_FALSE(app.pending_paste);
  EXPECT_FALSE(app.terminals.contains(b));
  EXPECT_EQ(app.tabs[0].panes.panes(), (std::vector<std::uint64_t>{a, c, d}));

  // Closing a pane without the focus leaves the focus where it is.
  handle_now(app, close_pane_by_id(app, app, a));
  EXPECT_EQ(app.tabs[0].focused, c);
  // Only c | d is left and c has the focus, so d takes over.
  handle_now(app, close_pane_by_id(app, app, c));
  EXPECT_EQ(app.tabs[0].focused, d);
}

TEST(ClosePaneById, AnEmptiedTabGoesAndTheActiveTabStays) {
  App app;
  app.shells = {plain_bash()};
  for (int i = 0; i < 3; ++i)
    handle_now(app, new_tab_with_shell(app, app, std::nullopt, std::nullopt));
  const std::uint64_t first = app.tabs[0].focused;
  const std::uint64_t middle = app.tabs[1].focused;
  const std::uint64_t last = app.tabs[2].focused;
  // Each tab holds a single pane, so closing the pane empties its tab and takes it along.
  app.active_tab = 1;
  EXPECT_TRUE(handle_now(app, close_pane_by_id(app, app, first)).empty());
  ASSERT_EQ(app.tabs.size(), 2u);
  EXPECT_EQ(app.tabs[app.active_tab].focused, middle);  // same tab, index moved down
  app.active_tab = 1;
  handle_now(app,
             close_pane_by_id(app, app, last));  // the active last tab: the new last one is active
  EXPECT_EQ(app.active_tab, 0u);
  EXPECT_EQ(app.tabs[0].focused, middle);
  EXPECT_TRUE(
      handle_now(app, close_pane_by_id(app, app, 12345)).empty());  // unknown: nothing changes
  EXPECT_EQ(app.tabs.size(), 1u);
  // The last pane takes the last tab with it, and the result asks for the window to close.
  EXPECT_EQ(handle_now(app, close_pane_by_id(app, app, middle)).all<Task::CloseWindow>().size(),
            1u);
}

TEST(PaneLinks, UrlsGoToTheOpenerAndOthersBecomeTheNotice) {
  // Stands in the place of the desktop's opener and records what it is called with, so no browser
  // starts.
  testing::FakeOpener opener;
  App app;
  app.shells = {plain_bash()};
  handle_now(app, new_tab_with_shell(app, app, std::nullopt, std::nullopt));
  const std::uint64_t id = app.tabs[0].focused;
  Task t = update(app, msg::Pane{id, PaneAction::OpenUrl{"https://example.org/a?b=1"}});
  ASSERT_EQ(t.all<Task::Job>().size(), 1u);
  // The opener is called inside the job, so nothing is opened until this line. The answer goes
  // back through update, where a failure would set the notice.
  update(app, t.all<Task::Job>()[0]->run());
  EXPECT_FALSE(app.notice);
  EXPECT_EQ(opener.calls(), (std::vector<std::string>{"https://example.org/a?b=1"}));
  t = update(app, msg::Pane{id, PaneAction::OpenUrl{"file:///etc/passwd"}});
  // A file URL is turned down before there is any job, and the notice quotes it so the user sees
  // what was not opened.
  EXPECT_TRUE(t.all<Task::Job>().empty());
  ASSERT_TRUE(app.notice);
  EXPECT_NE(app.notice->find("file:///etc/passwd"), std::string::npos);
  EXPECT_EQ(opener.calls().size(), 1u);
}

// A file that cannot be opened gives an empty string, so a search in it fails the test.
std::string read_all(const stdfs::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// An opener that ends in failure is told in the window in plain words; its
// own words go to the log.
TEST(PaneLinks, AFailedOpenerBecomesTheNoticeInPlainWords) {
  testing::FakeOpener opener;
  // These shell lines make the fake opener write two error lines and end with code 3.
  opener.then(
      "echo \"/usr/bin/xdg-open: 882: x-www-browser: not found\" >&2\n"
      "echo \"xdg-open: no method available for opening '$1'\" >&2\n"
      "exit 3\n");
  log::Config config;
  config.file = (opener.dir() / "events.log").string();
  log::install(config);
  App app;
  app.shells = {plain_bash()};
  handle_now(app, new_tab_with_shell(app, app, std::nullopt, std::nullopt));
  const std::uint64_t id = app.tabs[0].focused;
  Task t = update(app, msg::Pane{id, PaneAction::OpenUrl{"https://example.org/"}});
  ASSERT_EQ(t.all<Task::Job>().size(), 1u);
  update(app, t.all<Task::Job>()[0]->run());
  // Puts the default logging back before the log file is read, so later tests do not write into
  // this test's folder.
  log::install(log::Config{});
  EXPECT_EQ(app.notice,
            "could not open the link with xdg-open: no program is set up to open links");
  EXPECT_NE(read_all(opener.dir() / "events.log")
                .find("/usr/bin/xdg-open: 882: x-www-browser: not found"),
            std::string::npos);
}

TEST(PaneLinks, OpenerErrorLineIsOnePrintableLine) {
  struct Case {
    std::string error;
    std::optional<std::string> expected;
  };
  // Takes the first line that is not blank, trimmed; if there is none, there is no value. The
  // escape character is removed but the printable "[31m" after it stays. 300 letters are cut to
  // 199 plus an ellipsis, 200 characters in all, and a cut-off UTF-8 sequence becomes the
  // replacement character.
  const std::vector<Case> cases = {
      {"", std::nullopt},
      {"\n  \n", std::nullopt},
      {"\n  bad\x1b[31m thing \r\nmore", "bad[31m thing"},
      {std::string(300, 'x'), std::string(199, 'x') + "…"},
      {"caf\xc3", "caf\xef\xbf\xbd"},
  };
  for (const Case& c : cases) EXPECT_EQ(opener_error_line(c.error), c.expected) << c.error;
}

TEST(PaneLinks, FileLinksResolveInTheFolderThenItsRepository) {
  TempDir tmp;
  const stdfs::path root = tmp.path();
  // This folder marks root as the top of a repository, which is the second place a relative link
  // is looked for.
  stdfs::create_directories(root / ".git");
  stdfs::create_directories(root / "src" / "sub");
  std::ofstream(root / "README.md") << "x";
  std::ofstream(root / "src" / "a.txt") << "x";
  // The second README.md shows the order of the lookup. From src it wins over the one in root.
  // From src/sub the answer is root's, so the folders between the terminal's folder and the
  // repository's top are not searched.
  std::ofstream(root / "src" / "README.md") << "x";
  const stdfs::path folder = root / "src";
  struct Case {
    std::string link;
    // Without a folder a relative link has nothing to be joined to, but an absolute one still
    // resolves.
    std::optional<stdfs::path> folder;
    std::optional<stdfs::path> expected;
  } cases[] = {
      {"a.txt", folder, folder / "a.txt"},
      {"README.md", folder, folder / "README.md"},  // the terminal's folder first
      {"README.md", root / "src" / "sub", root / "README.md"},
      {"missing.txt", folder, std::nullopt},
      {"sub", folder, std::nullopt},  // a folder is not a file
      {(root / "README.md").string(), std::nullopt, root / "README.md"},
      {root.string(), folder, std::nullopt},
      {"a.txt", std::nullopt, std::nullopt},  // no folder: nothing to join to
      {"", folder, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    EXPECT_EQ(explorer::resolve_file_link_job(c.link, c.folder), c.expected);
  }

  // Through the pane: the job answers with the link, the file and the line.
  App app;
  app.shells = {plain_bash()};
  handle_now(app, new_tab_with_shell(app, app, std::nullopt, folder));
  const std::uint64_t id = app.tabs[0].focused;
  Task t = update(app, msg::Pane{id, PaneAction::OpenFileLink{"a.txt", 7u, std::nullopt}});
  const auto jobs = t.all<Task::Job>();
  ASSERT_EQ(jobs.size(), 1u);
  const Message m = jobs[0]->run();
  const auto* resolved = std::get_if<msg::FileLinkResolved>(&m);
  // ASSERT, because the lines below go through the pointer.
  ASSERT_NE(resolved, nullptr);
  EXPECT_EQ(resolved->link, "a.txt");
  EXPECT_EQ(resolved->file, folder / "a.txt");
  // The line number is passed on without a look at the file: a.txt holds a single letter and 7
  // still comes back.
  EXPECT_EQ(resolved->line, 7u);
}

}  // namespace
}  // namespace brisklane::app
