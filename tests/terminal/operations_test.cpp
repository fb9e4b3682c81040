// Session operations over an emulator fed with recorded integration output:
// the last command's output and its text for an agent, prompt jumps,
// selection, paste and resize.

#include "terminal/operations.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "session_test_util.hpp"
#include "terminal/snapshot.hpp"

namespace brisklane::terminal {
namespace {

using testing::command;
using testing::offline_session;
using testing::OfflineFeeder;
using testing::prompt;

// The streamed message is evaluated only when the expectation fails. Otherwise std::get would
// throw on a good result. After a failure an empty output is returned, so the test goes on instead
// of ending in an exception.
LastCommandOutput output_of(TerminalSession& s) {
  auto r = last_command_output(s);
  EXPECT_TRUE(std::holds_alternative<LastCommandOutput>(r))
      << last_command_error_message(std::get<LastCommandError>(r));
  return std::holds_alternative<LastCommandOutput>(r) ? std::get<LastCommandOutput>(r)
                                                      : LastCommandOutput{};
}

// The expectation has already failed when the NoMarks fallback is used, so the fallback cannot
// hide a wrong success.
LastCommandError error_of(TerminalSession& s) {
  auto r = last_command_output(s);
  EXPECT_TRUE(std::holds_alternative<LastCommandError>(r));
  return std::holds_alternative<LastCommandError>(r) ? std::get<LastCommandError>(r)
                                                     : LastCommandError::NoMarks;
}

TEST(LastCommandOutput, TakesTheRangeFromItsPromptToTheNext) {
  TerminalSession s = offline_session(40, 10);
  OfflineFeeder feed(s);
  // The two errors are distinct: NoMarks means no prompt was ever marked, NoCommand that a prompt
  // is there but nothing has been run at it.
  EXPECT_EQ(error_of(s), LastCommandError::NoMarks);
  feed(prompt(1));
  EXPECT_EQ(error_of(s), LastCommandError::NoCommand);
  feed(command("ls", "one  \r\ntwo\r\n", 2) + prompt(2));
  const auto out = output_of(s);
  // The text begins with the prompt row itself, stops before the next prompt, and loses the blanks
  // after "one" and the final line break.
  EXPECT_EQ(out.text, "$ ls\none\ntwo");
  EXPECT_EQ(out.exit_code, 2);
  EXPECT_FALSE(out.running);
  // While the next command runs, it is the last one.
  feed("sleep 9\r\n\x1b]133;C\x1b\\partial");
  // The C mark has come but no finish, so the range runs to the end of what is printed, including
  // a last line without a line break.
  const auto running = output_of(s);
  EXPECT_TRUE(running.running);
  EXPECT_EQ(running.text, "$ sleep 9\npartial");
}

// Without command marks, the newest prompt is taken as the one still waiting for input, so the
// last command belongs to the prompt before it. A single prompt therefore gives NoCommand, and no
// exit code or command text is known.
TEST(LastCommandOutput, PromptsWithoutCommandMarksUseTheSecondNewestPrompt) {
  TerminalSession s = offline_session(40, 10);
  OfflineFeeder feed(s);
  feed(prompt(1) + "echo x\r\nx\r\n");
  EXPECT_EQ(error_of(s), LastCommandError::NoCommand);
  feed(prompt(2));
  const auto out = output_of(s);
  EXPECT_EQ(out.text, "$ echo x\nx");
  EXPECT_FALSE(out.exit_code);
  EXPECT_FALSE(out.command);
}

TEST(LastCommandOutput, ScrolledAwayPromptAndFullScreenProgramAreNotMissingMarks) {
  // Five rows and a history of 10 lines hold 15 lines, so the forty numbers push the prompt out.
  TerminalSession s = offline_session(20, 5, 10);
  OfflineFeeder feed(s);
  feed(prompt(1) + command("seq", "", 0));
  for (int i = 0; i < 40; ++i) feed(std::to_string(i) + "\r\n");
  EXPECT_EQ(error_of(s), LastCommandError::Scrolled);
  // The sequence ?1049h switches to the alternate screen, which does not hold the prompt rows.
  // Marks were seen, so the answer is Scrolled and not NoMarks.
  feed(prompt(2) + command("vim", "\x1b[?1049h", 0));
  EXPECT_EQ(error_of(s), LastCommandError::Scrolled);
}

TEST(LastCommandOutput, KeepsTheLast2000Lines) {
  // The history is larger than the output, so the cut comes from the 2000 line limit and not from
  // lost rows: 2501 lines in the range less 2000 leaves 501 out.
  TerminalSession s = offline_session(20, 5, 5000);
  OfflineFeeder feed(s);
  std::string lines;
  for (int i = 1; i <= 2500; ++i) lines += std::to_string(i) + "\r\n";
  feed(prompt(1) + command("seq 2500", lines, 0) + prompt(2));
  const auto out = output_of(s);
  EXPECT_EQ(out.lines_left_out, 501u);  // the prompt line and lines 1-500
  EXPECT_TRUE(out.text.starts_with("501\n"));
  EXPECT_TRUE(out.text.ends_with("\n2500"));
  EXPECT_NE(last_command_markdown(out).find("(the first 501 lines are left out)\n"),
            std::string::npos);
}

TEST(LastCommandMarkdown, NotesAndFences) {
  // The values are text, command, exit code, lines left out and running. Backticks in the command
  // turn into single quotes, since it stands in inline code itself. The fence has at least three
  // backticks and is one longer than the longest run in the text, so four in the text give five.
  struct Case {
    LastCommandOutput out;
    std::string expected;
  } cases[] = {
      {{"a", std::nullopt, std::nullopt, 0, false},
       "Output of the last command in my terminal:\n```text\na\n```"},
      {{"a", "echo `x`", 0, 0, false},
       "Output of the last command in my terminal (`echo 'x'`, exit code 0):\n```text\na\n```"},
      {{"x````y", std::nullopt, std::nullopt, 3, true},
       "Output of the last command in my terminal (still running):\n(the first 3 lines are left "
       "out)\n`````text\nx````y\n`````"},
  };
  for (const auto& c : cases) EXPECT_EQ(last_command_markdown(c.out), c.expected);
}

TEST(JumpToPrompt, WalksPromptsAndReturnsToTheLiveScreen) {
  TerminalSession s = offline_session(20, 5, 100);
  OfflineFeeder feed(s);
  // Each round prints more lines than the screen has rows, so the first three prompts all end up
  // in the history.
  for (int n = 1; n <= 3; ++n) {
    feed(prompt(n) + command("seq", "", 0));
    for (int i = 0; i < 6; ++i) feed("line\r\n");
  }
  feed(prompt(4));
  // Rows come oldest first, and rows in the history have negative line numbers. Scrolling up by
  // -line therefore brings that prompt to the top. Each lock() is a temporary that ends with its
  // statement, so it is not held when the next jump begins.
  const auto rows = prompt_rows(*s.term->lock());
  ASSERT_EQ(rows.size(), 4u);

  EXPECT_TRUE(jump_to_prompt(s, true));
  EXPECT_EQ(s.term->lock()->display_offset(), -rows[2].line);
  EXPECT_TRUE(jump_to_prompt(s, true));
  EXPECT_EQ(s.term->lock()->display_offset(), -rows[1].line);
  EXPECT_TRUE(jump_to_prompt(s, false));
  EXPECT_EQ(s.term->lock()->display_offset(), -rows[2].line);
  // The newest prompt is on the live screen: the view returns there.
  EXPECT_TRUE(jump_to_prompt(s, false));
  EXPECT_EQ(s.term->lock()->display_offset(), 0);
  // There is no newer prompt to go to, so the jump reports false.
  EXPECT_FALSE(jump_to_prompt(s, false));
}

TEST(JumpToPrompt, WrappedPromptCountsOnce) {
  TerminalSession s = offline_session(10, 5);
  OfflineFeeder feed(s);
  // Fifteen characters in ten columns fill two rows that carry the same link, and these must count
  // as one prompt.
  feed("\x1b]133;A\x07\x1b]8;;brisklane-prompt:1\x07" + std::string(15, 'p') + "\x1b]8;;\x07");
  EXPECT_EQ(prompt_rows(*s.term->lock()).size(), 1u);
}

TEST(Selection, BlankSelectionGivesNothingAndTextIsCopied) {
  TerminalSession s = offline_session(20, 5);
  OfflineFeeder feed(s);
  feed("hello world\r\n");
  // "hello world" ends in column 10, so columns 12 to 18 hold only blanks. The result is then an
  // empty optional, not an empty string.
  selection_start(s, 12, 0, vt::Side::Left);
  selection_update(s, 18, 0, vt::Side::Right);
  EXPECT_FALSE(selection_text(s));
  selection_start(s, 0, 0, vt::Side::Left);
  selection_update(s, 500, 0, vt::Side::Right);  // clamped to the last column
  EXPECT_EQ(selection_text(s), "hello world");
}

TEST(Paste, NothingToPasteLeavesViewAndSelection) {
  TerminalSession s = offline_session(20, 5, 100);
  OfflineFeeder feed(s);
  for (int i = 0; i < 20; ++i) feed("x\r\n");
  scroll_lines(s, 3);
  selection_start(s, 0, 0, vt::Side::Left);
  // Line breaks alone count as nothing to paste. Only real text, as in the second call, returns
  // the view to the live screen and drops the selection.
  paste_text(s, "\r\n");
  EXPECT_EQ(s.term->lock()->display_offset(), 3);
  EXPECT_TRUE(s.term->lock()->selection());
  paste_text(s, "ls");
  EXPECT_EQ(s.term->lock()->display_offset(), 0);
  EXPECT_FALSE(s.term->lock()->selection());
}

TEST(Resize, ChangesTheGridAndTheProxySize) {
  TerminalSession s = offline_session(20, 5);
  // The size is kept in three places, the grid, the proxy and the session, and a resize has to
  // bring all of them along. The last two arguments are the cell's width and height.
  resize_session(s, 30, 8, 8, 16);
  EXPECT_EQ(s.term->lock()->columns(), 30);
  EXPECT_EQ(s.proxy->size(), (SessionSize{30, 8, 8, 16}));
  resize_session(s, 30, 8, 10, 20);  // cell size only: the grid stays
  EXPECT_EQ(s.term->lock()->rows(), 8);
  EXPECT_EQ(s.size, (SessionSize{30, 8, 10, 20}));
}

TEST(Records, LastRecordAndWaitingAtPrompt) {
  TerminalSession s = offline_session(20, 5);
  OfflineFeeder feed(s);
  EXPECT_FALSE(waiting_at_prompt(s));
  feed(prompt(1));
  EXPECT_TRUE(waiting_at_prompt(s));
  // The open prompt has no command yet, so there is no last command to return.
  EXPECT_FALSE(last_command_record(s));
  feed(command("x", "", 4));
  // The command has finished, but until another prompt arrives the shell is not waiting at one.
  EXPECT_FALSE(waiting_at_prompt(s));
  EXPECT_EQ(last_command_record(s)->exit_code, 4);
}

// What the parser publishes for the window: only a screen that changed, only
// the newest, and nothing older than a copy the window took under the lock.
TEST(PublishedScreens, NewestChangeOnlyAndStaleAfterTheWindowsOwnCopy) {
  TerminalSession s = offline_session(20, 5);
  s.screen = std::make_shared<ScreenMailbox>();
  OfflineFeeder feed(s);
  PublishedScreen back;
  // Everything here runs on the test's own thread, so each publish has finished before the mailbox
  // is read.
  auto publish = [&] { publish_screen(*s.term, *s.shared, *s.proxy, back, *s.screen); };
  // Taking a screen empties the mailbox, so "none" means that nothing was published since the last
  // take.
  auto published_text = [&]() -> std::string {
    auto screen = take_published_screen(s);
    return screen ? testing::screen_text(screen->snapshot) : std::string("none");
  };

  feed("one");
  publish();
  EXPECT_EQ(published_text().substr(0, 4), "one ");
  publish();
  EXPECT_EQ(published_text(), "none");

  feed("\r\ntwo");
  publish();
  feed("\r\nthree");
  publish();
  // Two screens were published without a take between them, and the later one replaced the first.
  EXPECT_NE(published_text().find("\nthree "), std::string::npos);

  // A change of modes alone, or of the selection, is published too.
  feed("\x1b[?2004h");
  publish();
  auto screen = take_published_screen(s);
  ASSERT_TRUE(screen);
  EXPECT_TRUE(screen->modes.bracketed_paste);
  selection_start(s, 0, 0, vt::Side::Left, vt::SelectionType::Simple);
  selection_update(s, 2, 0, vt::Side::Right);
  publish();
  screen = take_published_screen(s);
  ASSERT_TRUE(screen);
  EXPECT_TRUE(screen->selection);

  feed("\r\nfour");
  publish();
  // The screen with "four" is still waiting in the mailbox. This direct copy is at least as new,
  // so the waiting one must be discarded and not shown after it.
  ASSERT_TRUE(take_snapshot(s, default_terminal_palette(), nullptr).snapshot);
  EXPECT_EQ(published_text(), "none");
}

// A theme change while the parser waits for the terminal: the screen it
// publishes once it has the lock is in the new colours, so the window's own
// copy after the change cannot be followed by an old-theme screen.
TEST(PublishedScreens, TheColoursAreTheOnesSetWhileThePublisherWaitedForTheLock) {
  TerminalSession s = offline_session(20, 5);
  s.screen = std::make_shared<ScreenMailbox>();
  OfflineFeeder feed(s);
  feed("one");
  TerminalPalette theme = default_terminal_palette();
  theme[kPaletteBackground] = Rgb{1, 2, 3};
  // If the defaults already had this background, the final check would pass without the theme
  // change having any effect.
  ASSERT_NE(theme, default_terminal_palette());

  PublishedScreen back;
  // The thread is declared outside the block so that it is joined after the guards are gone.
  // Joining inside would never end, because the publisher waits for what this thread holds.
  std::thread parser;
  {
    // Holding the lease as well as the data queues the publisher where the
    // test can see it waiting.
    auto turn = s.term->lease();
    auto held = s.term->lock_unfair();
    parser = std::thread([&] { publish_screen(*s.term, *s.shared, *s.proxy, back, *s.screen); });
    while (s.term->lease_waiters() == 0) std::this_thread::yield();
    // The publisher is already queued at this point, so colours it had read before waiting would
    // be the old ones and the test would fail.
    set_session_palette(s, theme);
  }
  parser.join();
  auto screen = take_published_screen(s);
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->snapshot.background, theme[kPaletteBackground]);
}

}  // namespace
}  // namespace brisklane::terminal
