// Session events: the pane channel, the proxy's own answers, wake-up
// coalescing and what reaches the application from a real shell.

#include "terminal/events.hpp"

#include <gtest/gtest.h>

#include "session_test_util.hpp"
#include "terminal/snapshot.hpp"

namespace brisklane::terminal {
namespace {

using testing::EventLog;
using testing::grid_text;
using testing::script_options;
using testing::wait_until;

// The first send calls the wake function. The second finds a wake-up outstanding and is queued
// without another call, so two events cost one wake.
TEST(SessionEventChannel, CarriesPaneAndGenerationAndWakesOncePerDrain) {
  int wakes = 0;
  auto channel = SessionEventChannel::create([&] { ++wakes; });
  auto send = channel->sender(3, 9);
  send(SessionEvent{SessionEvent::Bell{}});
  send(SessionEvent{SessionEvent::Title{"t"}});
  EXPECT_EQ(wakes, 1);
  auto events = channel->drain();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].pane_id, 3u);
  EXPECT_EQ(events[0].generation, 9u);
  EXPECT_EQ(events[1].event, SessionEvent{SessionEvent::Title{"t"}});
  // The drain above armed the channel again, so this send wakes a second time.
  send(SessionEvent{SessionEvent::Bell{}});
  EXPECT_EQ(wakes, 2);
}

// A sender may outlive its channel. Events sent after close() are neither queued nor announced.
TEST(SessionEventChannel, EventsAfterThePaneIsGoneAreDropped) {
  int wakes = 0;
  auto channel = SessionEventChannel::create([&] { ++wakes; });
  auto send = channel->sender(1, 1);
  channel->close();
  send(SessionEvent{SessionEvent::Bell{}});
  EXPECT_TRUE(channel->drain().empty());
  channel.reset();
  send(SessionEvent{SessionEvent::Title{"late"}});  // no channel at all
  EXPECT_EQ(wakes, 0);
}

// The sink is empty, so the answers can come from nothing but the proxy's stored palette and size,
// which the setters replace.
TEST(SessionEventProxy, AnswersColourAndSizeQueriesFromItsCurrentValues) {
  TerminalPalette palette = default_terminal_palette();
  SessionEventProxy proxy({}, SessionSize{80, 24, 8, 16}, palette);
  EXPECT_EQ(proxy.color_request(1), palette[1]);
  palette[1] = Rgb{1, 2, 3};
  proxy.set_palette(palette);
  EXPECT_EQ(proxy.color_request(1), (Rgb{1, 2, 3}));
  proxy.set_size(SessionSize{100, 30, 9, 18});
  auto size = proxy.text_area_size();
  ASSERT_TRUE(size);
  EXPECT_EQ(size->columns, 100);
  EXPECT_EQ(size->cell_height, 18);
}

// Repeated wakeups collapse into one event until the pending mark is cleared. It is cleared by
// hand here; the session test at the end gets the same effect from take_snapshot.
TEST(SessionEventProxy, WakeupIsCoalescedUntilSnapshot) {
  std::vector<SessionEvent> events;
  SessionEventProxy proxy([&](SessionEvent e) { events.push_back(std::move(e)); }, {},
                          default_terminal_palette());
  proxy.wakeup();
  proxy.wakeup();
  EXPECT_EQ(events.size(), 1u);
  proxy.clear_wakeup_pending();
  proxy.wakeup();
  EXPECT_EQ(events.size(), 2u);
}

// A script that asks the terminal something and prints the raw answer.
std::string ask(const std::string& query, const std::string& end) {
  // Raw mode without echo keeps the reply off the screen and lets read see it without a line end.
  // read stops at the end character and swallows it, so the expected strings below lack it. %q
  // prints the escape byte as \E, which makes the reply searchable in the grid text.
  return "stty raw -echo; printf '" + query + "'; IFS= read -r -d " + end +
         " -t 5 r; stty sane; printf 'got=%q\\n' \"$r\"; sleep 0.3";
}

// Returns the grid text after the shell has exited. If the wait runs out, the text so far is
// returned and the caller's search fails. The log is declared first, so it is destroyed after the
// session that sends to it.
std::string run_until_exit(SessionOptions options) {
  EventLog log;
  auto started = spawn_session(std::move(options), log.sender());
  if (!started.ok()) return "start failed";
  TerminalSession s = std::move(started).value();
  wait_until([&] { return !log.of<SessionEvent::Exit>().empty(); });
  return grid_text(s);
}

// The reply gives 16 bits per channel by repeating the byte: 0x12 becomes 1212.
TEST(SessionEvents, ColourQueryIsAnsweredFromTheSessionPalette) {
  auto options = script_options(ask("\\e]4;1;?\\a", "$'\\a'"));
  options.palette[1] = Rgb{0x12, 0x34, 0x56};
  EXPECT_NE(run_until_exit(options).find("got=$'\\E]4;1;rgb:1212/3434/5656'"), std::string::npos);
}

// The session has 90 columns and 20 rows, and the reply puts rows first: 8;20;90.
TEST(SessionEvents, TextAreaSizeQueryIsAnsweredFromTheSessionSize) {
  auto options = script_options(ask("\\e[18t", "t"), 90, 20);
  EXPECT_NE(run_until_exit(options).find("got=$'\\E[8;20;90'"), std::string::npos);
}

// The script stores two base64 texts and then asks to read the clipboard. A reply would arrive as
// input to the shell, so read gets a byte and prints TYPED; with no reply it times out after a
// second and prints CLEAN.
TEST(SessionEvents, ClipboardWritesArriveAndReadsAreRefused) {
  EventLog log;
  auto started = spawn_session(
      script_options("printf '\\e]52;p;aGVsbG8=\\a\\e]52;c;d29ybGQ=\\a\\e]52;c;?\\a'; "
                     "stty raw -echo; IFS= read -r -n 1 -t 1 r && echo TYPED || echo CLEAN"),
      log.sender());
  ASSERT_TRUE(started.ok());
  TerminalSession s = std::move(started).value();
  ASSERT_TRUE(wait_until([&] { return !log.of<SessionEvent::Exit>().empty(); }));
  auto stores = log.of<SessionEvent::ClipboardStore>();
  ASSERT_EQ(stores.size(), 2u);
  EXPECT_EQ(stores[0].text, "hello");  // the primary selection counts the same
  EXPECT_EQ(stores[1].text, "world");
  EXPECT_NE(grid_text(s).find("CLEAN"), std::string::npos);
}

// The BEL that ends a title sequence must not ring: of the three BEL bytes printed, the middle one
// alone counts as a bell. The title sequence with no text is reported as a reset, not as an empty
// title.
TEST(SessionEvents, TitleBellAndExit) {
  EventLog log;
  auto started = spawn_session(
      script_options("printf '\\e]2;hello\\a\\a\\e]2;\\a'; sleep 0.2; exit 3"), log.sender());
  ASSERT_TRUE(started.ok());
  TerminalSession s = std::move(started).value();
  ASSERT_TRUE(wait_until([&] { return !log.of<SessionEvent::Exit>().empty(); }));
  EXPECT_EQ(log.of<SessionEvent::Title>().size(), 1u);
  EXPECT_EQ(log.of<SessionEvent::Title>()[0].text, "hello");
  EXPECT_EQ(log.of<SessionEvent::Bell>().size(), 1u);
  EXPECT_EQ(log.of<SessionEvent::TitleReset>().size(), 1u);
  EXPECT_EQ(log.of<SessionEvent::Exit>()[0].code, 3);
}

TEST(SessionEvents, FastOutputWakesOnceUntilTheSnapshot) {
  EventLog log;
  auto started = spawn_session(testing::bash_options(), log.sender());
  ASSERT_TRUE(started.ok());
  TerminalSession s = std::move(started).value();
  // The shell's first output uses up the one wake-up. No snapshot follows, so the flood below must
  // add none.
  ASSERT_TRUE(wait_until([&] { return !log.of<SessionEvent::Wakeup>().empty(); }));
  write_input(s, "seq 1 20000\r");
  // The leading newline keeps the echoed command "seq 1 20000" from matching before the output is
  // there.
  ASSERT_TRUE(wait_until([&] { return grid_text(s).find("\n20000") != std::string::npos; }));
  EXPECT_EQ(log.of<SessionEvent::Wakeup>().size(), 1u);
  // The snapshot clears the pending mark, so the next output may wake again.
  take_snapshot(s, default_terminal_palette(), nullptr);
  write_input(s, "echo next\r");
  EXPECT_TRUE(wait_until([&] { return log.of<SessionEvent::Wakeup>().size() == 2; }));
}

}  // namespace
}  // namespace brisklane::terminal
