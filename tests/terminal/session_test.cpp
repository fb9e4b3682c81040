// Sessions over real shells in real pseudo-terminals: start-up, the prompt
// integration's marks, folder reports, the last command's output, search in
// the scrollback and program status reports.

#include "terminal/session.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <sstream>

#include "base/version.hpp"
#include "scoped_env.hpp"
#include "session_test_util.hpp"
#include "terminal/operations.hpp"
#include "terminal/reports.hpp"
#include "terminal/search.hpp"
#include "terminal/snapshot.hpp"

namespace brisklane::terminal {
namespace {

using testing::bash_options;
using testing::EventLog;
using testing::grid_text;
using testing::TempDir;
using testing::wait_until;

std::deque<CommandRecord> records(TerminalSession& s) {
  std::lock_guard lock(s.shared->mutex);
  return s.shared->state.commands;
}

// The prompt's mark arrives before bash draws the prompt and puts the line
// editor in charge; text typed in between is echoed by the tty ahead of the
// prompt. Wait until the prompt itself is on the screen.
bool prompt_drawn(TerminalSession& s) {
  std::string text = grid_text(s);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text.ends_with("$");
}

// Types a command line and waits until the shell shows its next prompt.
bool run_command(TerminalSession& s, const std::string& line) {
  const std::size_t before = records(s).size();
  write_input(s, line + "\r");
  return wait_until([&] {
    auto r = records(s);
    return r.size() > before && r.back().state == CommandState::AtPrompt &&
           r.back().prompt_number.has_value() && prompt_drawn(s);
  });
}

class BashSession : public ::testing::Test {
 protected:
  void SetUp() override {
    auto started = spawn_session(bash_options(), log.sender());
    ASSERT_TRUE(started.ok()) << started.error_text();
    session = std::move(started).value();
    ASSERT_TRUE(wait_until([&] {
      return waiting_at_prompt(session) && has_prompt_marks(session) && prompt_drawn(session);
    })) << grid_text(session);
  }

  EventLog log;
  TerminalSession session;
};

TEST_F(BashSession, MarksEveryCommandWithItsExitStatus) {
  ASSERT_TRUE(run_command(session, "true"));
  ASSERT_TRUE(run_command(session, "false"));
  ASSERT_TRUE(run_command(session, "(exit 7)"));
  const auto r = records(session);
  ASSERT_GE(r.size(), 4u);
  const std::size_t n = r.size();
  EXPECT_EQ(r[n - 4].state, CommandState::Finished);
  EXPECT_EQ(r[n - 4].exit_code, 0);
  EXPECT_EQ(r[n - 3].exit_code, 1);
  EXPECT_EQ(r[n - 2].exit_code, 7);
  EXPECT_EQ(r[n - 1].state, CommandState::AtPrompt);
  // Prompt links are numbered in order, one per prompt.
  for (std::size_t i = 1; i < n; ++i) EXPECT_EQ(*r[i].prompt_number, *r[i - 1].prompt_number + 1);
  {
    std::lock_guard lock(session.shared->mutex);
    EXPECT_TRUE(session.shared->state.command_marks_seen);
  }
  EXPECT_TRUE(testing::is_finished_with(last_command_record(session), 7));

  // The painter's marks: finished prompts show their outcome; the waiting
  // prompt shows none.
  auto shot = take_snapshot(session, default_terminal_palette(), nullptr);
  ASSERT_TRUE(shot.snapshot);
  std::vector<MarkOutcome> outcomes;
  for (const auto& m : shot.snapshot->prompt_marks) outcomes.push_back(m.outcome);
  ASSERT_GE(outcomes.size(), 3u);
  EXPECT_EQ(outcomes[outcomes.size() - 3], MarkOutcome::Succeeded);
  EXPECT_EQ(outcomes[outcomes.size() - 2], MarkOutcome::Failed);
  EXPECT_EQ(shot.snapshot->prompt_marks.back().exit_code, 7);
}

TEST_F(BashSession, FolderFollowsCd) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  for (const char* name : {"a%41b", "a b", "\xC3\xA9", "plain"}) {
    const std::string folder = dir.path() + "/" + name;
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    ASSERT_TRUE(run_command(session, "cd '" + folder + "'"));
    EXPECT_TRUE(wait_until([&] {
      auto cwds = log.of<SessionEvent::Cwd>();
      return !cwds.empty() && cwds.back().path == folder;
    })) << name;
  }
  // Staying in a folder announces nothing new.
  const std::size_t count = log.of<SessionEvent::Cwd>().size();
  ASSERT_TRUE(run_command(session, "true"));
  EXPECT_EQ(log.of<SessionEvent::Cwd>().size(), count);
}

TEST_F(BashSession, LastCommandOutputIsWhatTheCommandPrinted) {
  ASSERT_TRUE(run_command(session, "printf 'a\\nb\\n'"));
  auto result = last_command_output(session);
  ASSERT_TRUE(std::holds_alternative<LastCommandOutput>(result))
      << last_command_error_message(std::get<LastCommandError>(result));
  const auto& out = std::get<LastCommandOutput>(result);
  EXPECT_EQ(out.text, "$ printf 'a\\nb\\n'\na\nb");
  EXPECT_EQ(out.exit_code, 0);
  EXPECT_FALSE(out.running);
  EXPECT_EQ(out.lines_left_out, 0u);
}

TEST_F(BashSession, FullScreenProgramIsNotReportedAsMissingIntegration) {
  ASSERT_TRUE(run_command(session, "echo hi"));
  write_input(session, "printf '\\e[?1049h'; sleep 5\r");
  ASSERT_TRUE(wait_until([&] { return input_modes(session).alt_screen; }));
  auto result = last_command_output(session);
  ASSERT_TRUE(std::holds_alternative<LastCommandError>(result));
  EXPECT_EQ(std::get<LastCommandError>(result), LastCommandError::Scrolled);
  write_input(session, "\x03");
}

TEST_F(BashSession, ResizeReachesTheShellAndPastesAreTyped) {
  resize_session(session, 100, 30, 8, 16);
  EXPECT_EQ(session.term->lock()->columns(), 100);
  paste_text(session, "stty size");
  write_input(session, "\r");
  EXPECT_TRUE(wait_until([&] { return grid_text(session).find("\n30 100") != std::string::npos; }))
      << grid_text(session);
}

// Readline draws the prompt again after a resize. The redrawn prompt row keeps
// its mark, and "previous command" later finds that prompt.
TEST_F(BashSession, APromptRedrawnAfterAResizeKeepsItsMark) {
  ASSERT_TRUE(run_command(session, "seq 1 40"));
  resize_session(session, 70, 20, 8, 16);
  // Typed after the resize, so readline has redrawn the prompt before it.
  write_input(session, "seq 2 41");
  ASSERT_TRUE(wait_until([&] {
    std::string text = grid_text(session);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text.ends_with("\n$ seq 2 41");
  })) << grid_text(session);
  {
    // The grid marks the prompt row (the snapshot shows no bar for the
    // prompt still waiting).
    auto term = session.term->lock();
    const auto rows = prompt_rows(*term);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(term->text_range(vt::Point{rows.back().line, 0}, vt::Point{rows.back().line, 9}),
              "$ seq 2 41");
  }

  // Once its output pushed it off the screen, the jump lands on it, not on
  // the prompt before it.
  ASSERT_TRUE(run_command(session, ""));
  ASSERT_TRUE(jump_to_prompt(session, true));
  auto shot = take_snapshot(session, default_terminal_palette(), nullptr);
  ASSERT_TRUE(shot.snapshot);
  std::string top;
  for (std::uint32_t c = 0; c < 10; ++c) top += static_cast<char>(shot.snapshot->at(c, 0).ch);
  EXPECT_EQ(top, "$ seq 2 41");
}

TEST(SessionSearch, FindsTextAcrossAWrappedRowInTheScrollback) {
  EventLog log;
  auto started = spawn_session(bash_options(20, 5), log.sender());
  ASSERT_TRUE(started.ok());
  TerminalSession s = std::move(started).value();
  ASSERT_TRUE(wait_until([&] { return waiting_at_prompt(s); }));
  // 17 x's, then "nee" | "dle" on the next row; the typed line never holds
  // the word itself.
  ASSERT_TRUE(run_command(s, "printf '%s%s\\n' xxxxxxxxxxxxxxxxxnee dle; seq 1 40"));
  ASSERT_TRUE(search_grid(s, "needle", true));
  EXPECT_EQ(selection_text(s), "needle");
  auto shot = take_snapshot(s, default_terminal_palette(), nullptr);
  ASSERT_TRUE(shot.snapshot);
  EXPECT_GT(shot.snapshot->display_offset, 0u);
  // The match's first row is the top row of the view.
  const auto& top = shot.snapshot->at(17, 0);
  EXPECT_EQ(top.ch, U'n');
}

TEST_F(BashSession, StatusReportsReachTheListAndQueriesAreAnswered) {
  ASSERT_TRUE(run_command(
      session, "printf '\\e]7501;state=working:progress=50:app=claude\\e\\\\'; sleep 0.2"));
  // The prompt start that follows drops the unfinished entry again; the
  // event says it was there.
  EXPECT_TRUE(wait_until([&] { return !log.of<SessionEvent::StatusChanged>().empty(); }));

  // A finished entry stays across prompts.
  ASSERT_TRUE(run_command(session, "printf '\\e]7501;id=job:state=done:app=claude\\e\\\\'"));
  auto summary = session_status_summary(session);
  ASSERT_TRUE(summary);
  EXPECT_EQ(summary->state, StatusState::Done);
  EXPECT_EQ(summary->id, "job");
  EXPECT_TRUE(clear_finished_status(session));
  EXPECT_FALSE(session_status_summary(session));

  // The answer to a query is the query itself, typed into the program.
  ASSERT_TRUE(run_command(session,
                          "printf '\\e]7501;?\\e\\\\'; IFS= read -r -s -n 10 -t 5 ans; "
                          "printf 'ans=%q\\n' \"$ans\""));
  const std::string text = grid_text(session);
  EXPECT_NE(text.find("ans=$'\\E]7501;?\\E\\\\'"), std::string::npos) << text;
}

TEST(SessionStart, ShellExitReportsItsCode) {
  EventLog log;
  auto started = spawn_session(testing::script_options("exit 3"), log.sender());
  ASSERT_TRUE(started.ok());
  EXPECT_TRUE(wait_until([&] { return !log.of<SessionEvent::Exit>().empty(); }));
  EXPECT_EQ(log.of<SessionEvent::Exit>().front().code, 3);
}

// More output than the reader hands the parser at once: every byte is on
// the screen, in order, by the time the exit is told.
TEST(SessionStart, ExitIsToldAfterTheLastOutputIsParsed) {
  EventLog log;
  auto started = spawn_session(testing::script_options("seq 1 400000; exit 5"), log.sender());
  ASSERT_TRUE(started.ok());
  TerminalSession s = std::move(started).value();
  ASSERT_TRUE(
      wait_until([&] { return !log.of<SessionEvent::Exit>().empty(); }, std::chrono::seconds(60)));
  EXPECT_EQ(log.of<SessionEvent::Exit>().front().code, 5);
  const std::string text = grid_text(s);
  EXPECT_NE(text.find("399999\n400000"), std::string::npos) << text.substr(text.size() - 200);
}

// Wake-ups are held back for a few milliseconds after one; output that
// comes in that time must still wake the window, though nothing follows it.
// The second key's echo comes right after the first one woke the window.
TEST(SessionStart, OutputJustAfterAWakeUpStillWakesTheWindow) {
  EventLog log;
  auto started = spawn_session(testing::script_options("exec cat >/dev/null"), log.sender());
  ASSERT_TRUE(started.ok());
  TerminalSession s = std::move(started).value();
  auto woken = [&] { return wait_until([&] { return s.proxy->wakeup_pending(); }); };
  auto screen = [&] {
    auto shot = take_snapshot(s, default_terminal_palette(), nullptr);
    return shot.snapshot ? testing::screen_text(*shot.snapshot) : std::string();
  };
  for (const char* round : {"a", "b", "c"}) {
    ASSERT_TRUE(s.loop_sender.send_input("<"));
    ASSERT_TRUE(woken());
    ASSERT_TRUE(s.loop_sender.send_input(round));
    // The window copies the screen for the first wake-up; the echo may be
    // in that copy already, or must wake the window again.
    bool shown = screen().find(std::string("<") + round) != std::string::npos;
    while (!shown && woken()) shown = screen().find(std::string("<") + round) != std::string::npos;
    EXPECT_TRUE(shown) << round << ": " << screen().substr(0, 80);
  }
}

// The window draws screens the parser copied: the end of a flood shows
// though nothing follows it, and the window takes a screen while another
// thread holds the terminal (as a parser does for each step).
TEST(SessionScreens, ParserPublishesTheLastScreenAndTheWindowTakesItWithoutTheLock) {
  EventLog log;
  auto started = spawn_session(
      testing::script_options("seq 1 200000; printf END; exec cat >/dev/null"), log.sender());
  ASSERT_TRUE(started.ok());
  TerminalSession s = std::move(started).value();
  std::string shown;
  auto take = [&] {
    auto screen = take_published_screen(s);
    if (screen) shown = testing::screen_text(screen->snapshot);
    return screen.has_value();
  };
  EXPECT_TRUE(wait_until(
      [&] {
        take();
        return shown.find("\n200000 ") != std::string::npos &&
               shown.find("\nEND ") != std::string::npos;
      },
      std::chrono::seconds(60)))
      << shown;

  // The echo of a key is published with its wake-up; the window takes it
  // while the terminal is held elsewhere.
  ASSERT_TRUE(s.loop_sender.send_input("<k>"));
  ASSERT_TRUE(wait_until([&] { return s.proxy->wakeup_pending(); }));
  std::promise<void> held;
  std::promise<void> release;
  std::thread holder([&] {
    auto term = s.term->lock();
    held.set_value();
    release.get_future().wait();
  });
  held.get_future().wait();
  auto taken = std::async(std::launch::async, take);
  const bool returned = taken.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  release.set_value();
  holder.join();
  ASSERT_TRUE(returned) << "the window waited for the terminal's lock";
  if (!taken.get()) {  // the echo came in two wake-ups
    ASSERT_TRUE(wait_until([&] { return s.proxy->wakeup_pending(); }));
    EXPECT_TRUE(take());
  }
  EXPECT_NE(shown.find("END<k>"), std::string::npos) << shown;
}

// Only output at flood rates spaces the window's wake-ups further apart;
// echoes, compilers and full-screen programs keep the short gap.
TEST(SessionWakeups, GapFollowsTheRateBetweenWakeups) {
  using std::chrono::hours;
  using std::chrono::milliseconds;
  using std::chrono::nanoseconds;
  struct Case {
    const char* what;
    std::size_t bytes;
    nanoseconds between;
    milliseconds gap;
  };
  const std::size_t at_rate_in_8ms = kFloodRate / 125;
  const Case cases[] = {
      {"nothing parsed", 0, nanoseconds(0), kWakeupGap},
      {"a key's echo", 1, milliseconds(8), kWakeupGap},
      {"a full screen redrawn at 60 Hz", 60 * 1024, milliseconds(16), kWakeupGap},
      {"just under the flood rate", at_rate_in_8ms - 1, milliseconds(8), kWakeupGap},
      {"at the flood rate", at_rate_in_8ms, milliseconds(8), kFloodWakeupGap},
      {"a cat of a big file", 4 << 20, milliseconds(50), kFloodWakeupGap},
      {"two wake-ups in the same instant", 4096, nanoseconds(0), kFloodWakeupGap},
      {"a burst after a quiet hour", 1 << 20, hours(1), kWakeupGap},
  };
  for (const Case& c : cases) EXPECT_EQ(wakeup_gap(c.bytes, c.between), c.gap) << c.what;
}

// Floods wake on a shared beat, so that the window draws every flooding pane
// in one frame; anything else wakes one short gap after the last wake-up.
TEST(SessionWakeups, FloodsWakeOnASharedBeat) {
  using Clock = std::chrono::steady_clock;
  using std::chrono::milliseconds;
  const Clock::time_point beat(milliseconds(1000 * kFloodWakeupGap.count()));
  EXPECT_EQ(next_wakeup(beat + milliseconds(3), kWakeupGap), beat + milliseconds(3) + kWakeupGap);
  // Panes that last woke anywhere within one beat wake together, half to
  // one and a half beats later.
  const auto next = beat + kFloodWakeupGap;
  for (const auto last : {beat - kFloodWakeupGap / 2, beat, beat + milliseconds(7),
                          beat + kFloodWakeupGap / 2 - milliseconds(1)}) {
    EXPECT_EQ(next_wakeup(last, kFloodWakeupGap), next) << (last - beat).count();
    EXPECT_GE(next - last, kFloodWakeupGap / 2);
    EXPECT_LE(next - last, kFloodWakeupGap * 3 / 2);
  }
  EXPECT_EQ(next_wakeup(beat + kFloodWakeupGap / 2, kFloodWakeupGap), next + kFloodWakeupGap);
}

TEST(SessionStart, MissingProgramFailsWithTheSystemError) {
  EventLog log;
  SessionOptions options;
  options.profile = shell_profile_new("bash", "/nonexistent/bin/bash", {});
  auto started = spawn_session(options, log.sender());
  ASSERT_FALSE(started.ok());
  EXPECT_EQ(started.error(), "failed to start shell '/nonexistent/bin/bash'");
  EXPECT_EQ(started.fault().cause(), std::strerror(ENOENT));
}

TEST(SessionStart, PlainShWorksWithoutIntegration) {
  EventLog log;
  SessionOptions options;
  options.profile = shell_profile_new("sh", "/bin/sh", {});
  options.env["PS1"] = "$ ";
  auto started = spawn_session(options, log.sender());
  ASSERT_TRUE(started.ok());
  TerminalSession s = std::move(started).value();
  write_input(s, "echo sh-$((6*7))\r");
  EXPECT_TRUE(wait_until([&] { return grid_text(s).find("sh-42") != std::string::npos; }));
  EXPECT_FALSE(has_prompt_marks(s));
  auto result = last_command_output(s);
  ASSERT_TRUE(std::holds_alternative<LastCommandError>(result));
  EXPECT_EQ(std::get<LastCommandError>(result), LastCommandError::NoMarks);
}

// A stand-in named pwsh that records its arguments, one per line.
std::string fake_pwsh(const TempDir& dir) {
  const std::string path = dir.path() + "/pwsh";
  std::ofstream(path) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$OUT\"\n";
  ::chmod(path.c_str(), 0755);
  return path;
}

std::vector<std::string> lines_of(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST(SessionStart, PowerShellKindGetsItsIntegrationArguments) {
  TempDir dir;
  const std::string program = fake_pwsh(dir);
  for (bool integration : {true, false}) {
    const std::string out = dir.path() + (integration ? "/on" : "/off");
    SessionOptions options;
    options.profile = shell_profile_new("PowerShell 7", program, {"-NoLogo"});
    ASSERT_EQ(options.profile->kind, ProgramKind::PowerShell);
    options.shell_integration = integration;
    options.env["OUT"] = out;
    EventLog log;
    auto started = spawn_session(options, log.sender());
    ASSERT_TRUE(started.ok()) << started.error_text();
    ASSERT_TRUE(wait_until([&] { return !log.of<SessionEvent::Exit>().empty(); }));
    const auto args = lines_of(out);
    if (integration) {
      ASSERT_EQ(args.size(), 4u);
      EXPECT_EQ(args[0], "-NoLogo");
      EXPECT_EQ(args[1], "-NoExit");
      EXPECT_EQ(args[2], "-Command");
      EXPECT_EQ(args[3], powershell_integration_script());
      EXPECT_EQ(args[3].size(), 1686u);
    } else {
      EXPECT_EQ(args, std::vector<std::string>{"-NoLogo"});
    }
  }
}

TEST(SessionStart, EnvironmentTableAndBashPromptCommand) {
  SessionOptions options = bash_options();
  options.env["TERM"] = "dumb";
  options.env["TERM_PROGRAM"] = "other";
  options.env["PROMPT_COMMAND"] = "history -a";
  auto plan = plan_session(options, InheritedEnv{});
  ASSERT_TRUE(plan.ok());
  const auto& env = plan.value().start.env;
  EXPECT_EQ(env.at("TERM"), "dumb");
  EXPECT_EQ(env.at("COLORTERM"), "truecolor");
  EXPECT_EQ(env.at("TERM_PROGRAM"), "Brisklane");
  EXPECT_EQ(env.at("TERM_PROGRAM_VERSION"), base::kVersion);
  EXPECT_TRUE(env.at("PROMPT_COMMAND").ends_with("; history -a"));
  EXPECT_EQ(plan.value().start.args, (std::vector<std::string>{"--norc", "--noprofile"}));
}

}  // namespace
}  // namespace brisklane::terminal

namespace brisklane::terminal {
namespace {

// Untrusted output at volume: oversized reports, floods of status reports and
// prompts, a 1 MB title, control characters in a title and title reports.
TEST(HostileOutput, SessionStaysBoundedResponsiveAndTypesNothing) {
  const std::string script = R"(stty raw -echo
big=$(head -c 8000 /dev/zero | tr '\0' x)
printf '\e]7501;id=a:state=working:title=%s\e\\' "$big"
printf '\e]7;file:///%s\e\\' "$big"
printf '\e]133;D;%s\a' "$big"
for i in $(seq 10000); do printf '\e]7501;id=s%d:state=done\e\\' $i; done
for i in $(seq 1500); do printf '\e]133;A\e\\'; done
head -c 1048576 /dev/zero | tr '\0' t | { printf '\e]0;'; cat; printf '\a'; }
printf '\e]2;bad\001\177\302\205title\a'
head -c 1500000 /dev/zero | tr '\0' Q | { printf '\e]52;c;'; cat; printf '\a'; }
printf '\e[21t\e[20t'
IFS= read -r -n 1 -t 2 x && echo TYPED || echo CLEAN
)";
  testing::EventLog log;
  auto started = spawn_session(testing::script_options(script), log.sender());
  ASSERT_TRUE(started.ok());
  TerminalSession s = std::move(started).value();
  int snapshots = 0;
  while (log.of<SessionEvent::Exit>().empty() && snapshots < 100000) {
    take_snapshot(s, default_terminal_palette(), nullptr);
    ++snapshots;
  }
  ASSERT_TRUE(testing::wait_until([&] { return !log.of<SessionEvent::Exit>().empty(); }));
  EXPECT_GT(snapshots, 1);

  {
    std::lock_guard lock(s.shared->mutex);
    EXPECT_LE(s.shared->state.status.size(), kMaxStatusEntries);
    EXPECT_EQ(s.shared->state.status.back().id, "s10000");
    EXPECT_EQ(s.shared->state.commands.size(), kMaxCommandRecords);
  }
  const auto titles = log.of<SessionEvent::Title>();
  ASSERT_FALSE(titles.empty());
  for (const auto& t : titles) {
    EXPECT_LE(t.text.size(), 4096u);
    for (unsigned char c : t.text) EXPECT_TRUE(c >= 0x20 && c != 0x7F) << int(c);
  }
  EXPECT_EQ(titles.back().text, "badtitle");
  EXPECT_TRUE(log.of<SessionEvent::Cwd>().empty());
  EXPECT_TRUE(log.of<SessionEvent::ClipboardStore>().empty());
  const std::string text = testing::grid_text(s);
  EXPECT_NE(text.find("CLEAN"), std::string::npos) << text;
}

}  // namespace
}  // namespace brisklane::terminal

namespace brisklane::terminal {
namespace {

TEST(SessionLifetime, DroppingTheSessionEndsAndReapsTheShell) {
  testing::EventLog log;
  auto started = spawn_session(testing::bash_options(), log.sender());
  ASSERT_TRUE(started.ok());
  std::optional<TerminalSession> s(std::move(started).value());
  ASSERT_TRUE(s->pid);
  const pid_t pid = pid_t(*s->pid);
  ASSERT_TRUE(testing::wait_until([&] { return waiting_at_prompt(*s); }));
  s.reset();
  // Gone from the process table: ended and reaped by the reader loop.
  EXPECT_TRUE(testing::wait_until([&] { return ::kill(pid, 0) != 0 && errno == ESRCH; }));
}

using test_support::ScopedEnv;

TEST(SessionStart, WithoutProfileAndWithoutShellsNothingStarts) {
  ScopedEnv path("PATH", "/nonexistent-brisklane");
  ScopedEnv shell("SHELL", std::nullopt);
  testing::EventLog log;
  auto started = spawn_session(SessionOptions{}, log.sender());
  ASSERT_FALSE(started.ok());
  EXPECT_EQ(started.error(), "no supported shell found on PATH");
  EXPECT_EQ(started.os_error(), 0);
}

TEST(SessionStart, WithoutProfileTheFirstDetectedShellRuns) {
  testing::EventLog log;
  SessionOptions options;
  options.env["PS1"] = "$ ";
  auto started = spawn_session(options, log.sender());
  ASSERT_TRUE(started.ok()) << started.error_text();
  TerminalSession s = std::move(started).value();
  EXPECT_EQ(s.profile, detect_shells().front());
  write_input(s, "echo first-$((2+3))\r");
  // The user's own start-up files run here, however long they take.
  EXPECT_TRUE(testing::wait_until(
      [&] { return testing::grid_text(s).find("first-5") != std::string::npos; },
      std::chrono::seconds(60)));
}

}  // namespace
}  // namespace brisklane::terminal

namespace brisklane::terminal {
namespace {

// The raw marks a real bash writes with the integration, read the way the
// hook reads them: every kind arrives, in order, with the right statuses.
TEST(BashIntegration, EveryMarkKindArrivesInOrder) {
  auto plan = plan_session(testing::bash_options(), inherited_env_from_process());
  ASSERT_TRUE(plan.ok());
  auto console = pty::start_pseudo_console(plan.value().start);
  ASSERT_TRUE(console.ok()) << console.error_text();
  std::mutex mutex;
  std::string raw;
  std::atomic<bool> exited{false};
  auto loop =
      pty::EventLoop::create(std::move(console).value(), pty::make_function_sink(
                                                             [&](std::span<const char> b) {
                                                               std::lock_guard lock(mutex);
                                                               raw.append(b.data(), b.size());
                                                             },
                                                             [&](int) { exited = true; }));
  ASSERT_TRUE(loop.ok());
  pty::Sender sender = loop.value()->sender();
  ASSERT_TRUE(pty::EventLoop::start_detached(std::move(loop).value()).ok());
  auto prompts = [&] {
    std::lock_guard lock(mutex);
    std::size_t n = 0;
    for (std::size_t at = 0; (at = raw.find("\x1b]133;B", at)) != std::string::npos; ++at) ++n;
    return n;
  };
  std::size_t expected = 1;
  ASSERT_TRUE(testing::wait_until([&] { return prompts() >= expected; }));
  for (const char* line : {"true", "false", "(exit 7)"}) {
    sender.send_input(std::string(line) + "\r");
    ++expected;
    ASSERT_TRUE(testing::wait_until([&] { return prompts() >= expected; })) << line;
  }
  sender.send_input("exit\r");
  ASSERT_TRUE(testing::wait_until([&] { return exited.load(); }));

  std::vector<std::string> marks;
  OscScanner scanner;
  std::lock_guard lock(mutex);
  scanner.scan(raw, [&](std::string_view payload) {
    auto mark = parse_prompt_mark(payload);
    if (!mark) return;
    std::visit(
        [&](const auto& m) {
          using M = std::decay_t<decltype(m)>;
          if constexpr (std::is_same_v<M, PromptStart>) marks.push_back("A");
          if constexpr (std::is_same_v<M, InputStart>) marks.push_back("B");
          if constexpr (std::is_same_v<M, CommandExecuted>) marks.push_back("C");
          if constexpr (std::is_same_v<M, CommandFinished>)
            marks.push_back("D" + (m.exit_code ? std::to_string(*m.exit_code) : "?"));
          if constexpr (std::is_same_v<M, PromptLink>)
            marks.push_back("L" + (m.number ? std::to_string(*m.number) : "?"));
        },
        *mark);
  });
  const std::vector<std::string> want = {"A", "L1", "B", "C", "D0", "A", "L2", "B", "C", "D1",
                                         "A", "L3", "B", "C", "D7", "A", "L4", "B", "C"};
  EXPECT_EQ(marks, want) << ::testing::PrintToString(marks);
}

// The emulator's version report names the product and the build's version.
TEST(SessionConfig, TheCoreIsToldWhoItIs) {
  const vt::TerminalConfig config = session_terminal_config(SessionOptions{});
  EXPECT_EQ(config.program_name, "Brisklane");
  EXPECT_EQ(config.program_version, base::kVersion);
}

// A pane's reader and parser give way to the window's thread: they run
// below its priority, so that floods in many panes leave it its share.
std::map<int, std::string> thread_names() {
  std::map<int, std::string> out;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(entry.path() / "comm");
    std::string name;
    std::getline(comm, name);
    out.emplace(std::stoi(entry.path().filename().string()), name);
  }
  return out;
}

TEST(SessionThreads, ReaderAndParserRunBelowTheWindowsPriority) {
  const auto before = thread_names();
  EventLog log;
  auto started =
      spawn_session(testing::script_options("printf 'out\\n'; exec cat >/dev/null"), log.sender());
  ASSERT_TRUE(started.ok());
  TerminalSession s = std::move(started).value();
  ASSERT_TRUE(wait_until([&] { return grid_text(s).find("out") != std::string::npos; }));
  const int ours = ::getpriority(PRIO_PROCESS, 0);
  int seen = 0;
  for (const auto& [tid, name] : thread_names()) {
    if (before.contains(tid) || (name != "PTY reader" && name != "PTY parser")) continue;
    ++seen;
    EXPECT_GE(::getpriority(PRIO_PROCESS, id_t(tid)), std::min(ours + 10, 19)) << name;
  }
  EXPECT_EQ(seen, 2);
}

}  // namespace
}  // namespace brisklane::terminal
