/*
 * Runs real child programs through run_process and checks what comes back: captured output, exit
 * code or signal, the time-out flag, and the error when a program cannot start. Requests come
 * mostly from two builders, sh and shell, which hand a script to /bin/sh -c; a test then changes
 * single fields before the run. Scripts that start background processes write their pids to files
 * in the Runner fixture's temporary folder, and the test reads them back to see whether those
 * processes outlived the run. Upper time bounds are shorter than the sleeps in the scripts, so a
 * run that waited for a sleep to finish would fail.
 */
#include "system/run_process.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "system/processes.hpp"

namespace brisklane::system {
namespace {

namespace stdfs = std::filesystem;
using namespace std::chrono_literals;

// Leaves folder, environment, limits and graces at the defaults of RunRequest, unlike shell
// further down.
RunRequest sh(std::string script, std::chrono::milliseconds timeout = 10s) {
  RunRequest r;
  r.program = "/bin/sh";
  r.args = {"-c", std::move(script)};
  r.timeout = timeout;
  return r;
}

// Polls for up to about 2 s (400 times 5 ms), since a killed process stays in the table until its
// parent reaps it. One that has ended but is not yet reaped counts as gone: a background process
// of the script is no child of this program, so its reaping is up to another process.
bool gone(std::int32_t pid) {
  for (int i = 0; i < 400; ++i) {
    auto p = read_process(pid);
    if (!p || p->ended()) return true;
    std::this_thread::sleep_for(5ms);
  }
  return false;
}

class Runner : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (stdfs::temp_directory_path() / "brisklane-run-XXXXXX").string();
    // mkdtemp fills in the X's in place, so it needs a writable string, and returns a pointer into
    // it; dir_ takes its own copy before tmpl goes away.
    dir_ = ::mkdtemp(tmpl.data());
  }
  void TearDown() override { stdfs::remove_all(dir_); }
  // Gives 0 when the file is missing or holds no number.
  std::int32_t pid_in(const std::string& file) {
    std::int32_t pid = 0;
    std::ifstream(dir_ / file) >> pid;
    return pid;
  }
  stdfs::path dir_;
};

TEST_F(Runner, OutputsAndHowItEnded) {
  auto r = run_process(sh("printf 'a\\0b'; echo err >&2; exit 3"));
  // A non-zero exit is still an ok result: an error is for a run that could not be made, and the
  // program's own failure shows in exit_code and succeeded.
  ASSERT_TRUE(r.ok()) << r.error_text();
  // The length 3 is needed on both sides: a string built from the bare literal would end at the
  // NUL and be just "a".
  EXPECT_EQ(r.value().output, std::string("a\0b", 3));
  EXPECT_EQ(r.value().error, "err\n");
  EXPECT_EQ(r.value().exit_code, 3);
  EXPECT_FALSE(r.value().succeeded());
  EXPECT_FALSE(r.value().timed_out);

  // A death by signal has no exit code.
  auto killed = run_process(sh("kill -TERM $$"));
  ASSERT_TRUE(killed.ok());
  EXPECT_FALSE(killed.value().exit_code);
  EXPECT_EQ(killed.value().signal, SIGTERM);

  // Input is empty; the folder is the one asked for.
  RunRequest in_dir = sh("cat; pwd");
  in_dir.folder = dir_;
  auto cat = run_process(in_dir);
  ASSERT_TRUE(cat.ok());
  // cat meets the end of its input at once and prints nothing, so the folder is the whole output.
  // It is compared in canonical form because the temporary folder may be reached through a link.
  EXPECT_EQ(cat.value().output, stdfs::canonical(dir_).string() + "\n");
  EXPECT_TRUE(cat.value().succeeded());
}

TEST_F(Runner, ArgumentsAreDataAndOnlyTheStandardDescriptorsPass) {
  const std::string marker = (dir_ / "made").string();
  RunRequest r;
  r.program = "/usr/bin/printf";
  // printf repeats its format for each argument, so every argument comes back followed by a bar.
  // Had a shell seen them, the second or third would have created the marker file.
  r.args = {"%s|", "a b", "$(touch " + marker + ")", "; touch " + marker, "-x"};
  auto got = run_process(r);
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(got.value().output, "a b|$(touch " + marker + ")|; touch " + marker + "|-x|");
  EXPECT_FALSE(stdfs::exists(marker));

  // A descriptor of ours opened without close-on-exec stays ours.
  const int leaky = ::open("/dev/null", O_RDONLY);
  // The descriptor is still open during the run, so a child that inherited it would list a further
  // number.
  auto fds = run_process(sh("ls /proc/$$/fd"));
  ::close(leaky);
  ASSERT_TRUE(fds.ok());
  EXPECT_EQ(fds.value().output, "0\n1\n2\n");
}

TEST_F(Runner, ProgramsThatCannotStart) {
  // The first two cases reach the system and carry its errno; the last two are refused with
  // os_error 0, as no system call failed. The NUL case matters because program arguments end at
  // the first NUL: the program would have received "a" only. Messages give the last part of the
  // path, not the whole.
  struct Case {
    stdfs::path program;
    std::vector<std::string> args;
    std::string error;
    int os_error;
  } cases[] = {
      {dir_ / "missing", {}, "could not run missing", ENOENT},
      {dir_, {}, "could not run " + dir_.filename().string(), EACCES},
      {"sh", {}, "could not run sh: not an absolute program path", 0},
      {"/bin/sh", {std::string("a\0b", 3)}, "could not run sh: an argument holds a NUL byte", 0},
  };
  for (const Case& c : cases) {
    RunRequest r;
    r.program = c.program;
    r.args = c.args;
    auto got = run_process(r);
    ASSERT_FALSE(got.ok()) << c.program;
    EXPECT_EQ(got.error(), c.error);
    EXPECT_EQ(got.os_error(), c.os_error) << c.program;
  }
}

TEST_F(Runner, OutputBeyondTheLimitIsReadAndDropped) {
  // Both amounts pass their limits, and 3000000 bytes are far more than a pipe holds. The first
  // head can finish only if the surplus is read too; stopping at the limit would leave it blocked
  // until the time-out.
  RunRequest r = sh("head -c 3000000 /dev/zero; head -c 5000 /dev/zero >&2");
  r.output_limit = 1000;
  r.error_limit = 10;
  auto got = run_process(r);
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(got.value().output.size(), 1000u);
  EXPECT_EQ(got.value().error.size(), 10u);
  EXPECT_TRUE(got.value().output_truncated);
  EXPECT_TRUE(got.value().error_truncated);
  EXPECT_EQ(got.value().exit_code, 0);
}

TEST_F(Runner, TimeOutsEndTheWholeGroup) {
  // Each script stores the pid of its background sleep with $!, overwriting that of the case
  // before. In the second case both pipes reach their end while the shell lives on, so the end of
  // output must not be taken for the end of the program.
  struct Case {
    const char* what;
    std::string script;
    bool timed_out;
  } cases[] = {
      {"silent", "sleep 30 & echo $! > " + (dir_ / "pid").string() + "; wait", true},
      {"closes its outputs and lingers",
       "sleep 30 >/dev/null 2>&1 & echo $! > " + (dir_ / "pid").string() + "; exec >&- 2>&-; wait",
       true},
      // Exits, but leaves a program holding standard error open.
      {"leaves a holder behind",
       "echo out; sleep 30 >&- & echo $! > " + (dir_ / "pid").string() + "; exec >&-", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunRequest r = sh(c.script, 300ms);
    r.error_grace = 200ms;
    r.exit_grace = 200ms;
    const auto start = std::chrono::steady_clock::now();
    auto got = run_process(r);
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(got.ok());
    EXPECT_EQ(got.value().timed_out, c.timed_out);
    // A program killed at the deadline dies by a signal and so has no exit code; the shell that
    // left by itself has one.
    EXPECT_EQ(got.value().exit_code.has_value(), !c.timed_out);
    EXPECT_GE(took, c.timed_out ? 300ms : 0ms);
    EXPECT_LT(took, 3s);
    // Holds for the third case too: the background sleep is ended although its shell exited in
    // time.
    EXPECT_TRUE(gone(pid_in("pid")));
  }
}

// As git is run: a folder, a complete environment, no grace after the exit.
RunRequest shell(const std::string& script) {
  RunRequest run;
  run.program = "/bin/sh";
  run.args = {"-c", script};
  run.folder = "/";
  run.environment = std::vector<std::string>{"PATH=/usr/bin:/bin"};
  run.timeout = 10s;
  run.exit_grace = 0s;
  // 1 GiB, so that output is cut only in the tests that lower the limit.
  run.output_limit = std::size_t{1} << 30;
  return run;
}

TEST(RunProcess, DrainsMegabytesOnBothStreamsAtOnce) {
  // The two streams fill side by side. A reader that emptied standard output first would hang: the
  // background head would block on a full error pipe, and the shell, waiting for it, would keep
  // standard output open.
  auto run = shell("head -c 6000000 /dev/zero >&2 & head -c 52428800 /dev/zero; wait");
  run.timeout = std::chrono::minutes(2);  // a loaded machine moves 50 MB slowly
  auto r = run_process(run);
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r.value().output.size(), 52428800u);
  // error_limit is not set here, so this is its default: 1048576 of the 6000000 bytes are kept.
  EXPECT_EQ(r.value().error.size(), 1u << 20);  // standard error is capped, the rest drained
  EXPECT_TRUE(r.value().error_truncated);
  EXPECT_EQ(r.value().exit_code, 0);
}

TEST(RunProcess, OutputBeyondTheCapIsDrainedAndFlagged) {
  auto run = shell("head -c 100000 /dev/zero");
  run.output_limit = 100;
  auto r = run_process(run);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.value().output.size(), 100u);
  EXPECT_TRUE(r.value().output_truncated);
  EXPECT_EQ(r.value().exit_code, 0);  // the child was never blocked
}

TEST(RunProcess, FeedsInputAndGivesNullInputOtherwise) {
  auto empty = run_process(shell("cat"));
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(empty.value().output, "");
  auto run = shell("cat");
  // More than the pipes hold in either direction. cat stops reading once its output pipe is full,
  // so input must be written and output read in turns.
  run.input = std::string(3'000'000, 'x');
  auto fed = run_process(run);
  ASSERT_TRUE(fed.ok());
  EXPECT_EQ(fed.value().output, *run.input);
  // A reader that stops early must not raise SIGPIPE here.
  run.args = {"-c", "head -c 10"};
  // The input is still set, but head leaves after 10 bytes with most of it unwritten. The broken
  // pipe ends the feeding, not the run.
  auto early = run_process(run);
  ASSERT_TRUE(early.ok());
  EXPECT_EQ(early.value().output, std::string(10, 'x'));
}

TEST(RunProcess, ExitCodesAndSignals) {
  auto seven = run_process(shell("exit 7"));
  ASSERT_TRUE(seven.ok());
  EXPECT_EQ(seven.value().exit_code, 7);
  auto killed = run_process(shell("kill -9 $$"));
  ASSERT_TRUE(killed.ok());
  EXPECT_FALSE(killed.value().exit_code.has_value());
  // Tells a death by signal from a kill at the deadline, which has no exit code either.
  EXPECT_FALSE(killed.value().timed_out);
}

TEST(RunProcess, InheritsNoFdOfTheCaller) {
  const int leaked = ::open("/dev/null", O_RDONLY);  // deliberately without O_CLOEXEC
  // open returns the lowest free number; below 3 the descriptor would hide among the standard ones
  // and the test would prove nothing.
  ASSERT_GE(leaked, 3);
  auto r = run_process(shell("ls /proc/$$/fd"));
  ::close(leaked);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.value().output, "0\n1\n2\n");
}

TEST(RunProcess, HasNoControllingTerminal) {
  auto r = run_process(shell("ps -o tty= -p $$; ps -o sid= -p $$ | tr -d ' '; echo $$"));
  ASSERT_TRUE(r.ok());
  std::istringstream lines(r.value().output);
  std::string tty, sid, pid;
  lines >> tty >> sid >> pid;
  EXPECT_EQ(tty, "?");
  EXPECT_EQ(sid, pid);  // leads a session of its own
}

// The state letter follows the name in brackets, and a name may itself hold brackets, so the
// search starts from the end: in "12 (a) b) Z 1" the last bracket plus 2 lands on Z.
bool gone_or_zombie(const std::string& pid) {
  std::ifstream stat("/proc/" + pid + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  const auto close = line.rfind(')');
  return close != std::string::npos && line.substr(close + 2, 1) == "Z";
}

TEST_F(Runner, TimeOutKillsTheWholeProcessGroup) {
  const auto pids = dir_ / "pids";
  auto run = shell("echo $$ > '" + pids.string() + "'; sleep 30 & echo $! >> '" + pids.string() +
                   "'; sleep 30");
  run.timeout = 500ms;
  const auto start = std::chrono::steady_clock::now();
  auto r = run_process(run);
  ASSERT_TRUE(r.ok());
  EXPECT_TRUE(r.value().timed_out);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  std::ifstream in(pids);
  std::string pid;
  int seen = 0;
  while (in >> pid) {
    ++seen;
    bool gone = false;
    for (int i = 0; i < 100 && !(gone = gone_or_zombie(pid)); ++i)
      std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(gone) << pid;
  }
  // Without this count, an empty pid file would pass, as the loop would check nothing. The two are
  // the shell and its background sleep.
  EXPECT_EQ(seen, 2);
}

// At the program's exit every run under way ends with all it started: a
// polite SIGTERM first, SIGKILL for one that ignores it.
TEST_F(Runner, EndingRunningProgramsEndsTheirGroups) {
  struct Case {
    const char* what;
    const char* trap;
  } cases[] = {{"ends on SIGTERM", ""}, {"ignores SIGTERM", "trap '' TERM; "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const stdfs::path pid_file = dir_ / "pid";
    // The file of the previous case would end the wait below before the new program had started.
    stdfs::remove(pid_file);
    std::optional<base::Result<RunOutput>> got;
    std::thread runner([&] {
      // The pid is written under another name and then moved, so the file is complete as soon as
      // it exists. An ignored signal stays ignored in child processes, so in the second case the
      // sleep survives SIGTERM as well. The 60 s time-out lies beyond the 10 s bound and cannot be
      // what ends the run.
      got = run_process(sh(std::string(c.trap) + "sleep 30 & echo $! > " + pid_file.string() +
                               ".tmp; mv " + pid_file.string() + ".tmp " + pid_file.string() +
                               "; wait",
                           60s));
    });
    while (!stdfs::exists(pid_file)) std::this_thread::sleep_for(5ms);
    const auto start = std::chrono::steady_clock::now();
    end_running_programs(300ms);
    runner.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    // got is written by the other thread, so it is read only after the join.
    ASSERT_TRUE(got && got->ok());
    EXPECT_FALSE(got->value().succeeded());
    EXPECT_TRUE(gone(pid_in("pid")));
  }
  end_running_programs(300ms);  // nothing runs: returns at once
}

TEST(RunProcess, ALingeringChildThatClosedItsPipesIsKilledAtTheDeadline) {
  // Both pipes end at once while the program stays, so the deadline must also cover the wait for
  // its exit.
  auto run = shell("exec >&- 2>&-; sleep 30");
  run.timeout = 500ms;
  const auto start = std::chrono::steady_clock::now();
  auto r = run_process(run);
  ASSERT_TRUE(r.ok());
  EXPECT_TRUE(r.value().timed_out);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST(RunProcess, StandardErrorHeldOpenByAGrandchildIsLeftAfterItsGrace) {
  // The sleep gives up standard output but keeps standard error, and the shell exits at once. The
  // bound of 2500 ms lies below the 3 s after which the pipe would close by itself.
  auto run = shell("echo out; echo err >&2; (sleep 3 >/dev/null &) ; exit 0");
  run.error_grace = 200ms;
  const auto start = std::chrono::steady_clock::now();
  auto r = run_process(run);
  ASSERT_TRUE(r.ok());
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2500ms);
  EXPECT_EQ(r.value().output, "out\n");
  EXPECT_EQ(r.value().error, "err\n");  // what came before the grace is kept
  EXPECT_EQ(r.value().exit_code, 0);
}

TEST(RunProcess, AMissingProgramOrFolderFailsWithErrno) {
  auto run = shell("true");
  run.program = "/nonexistent/prog";
  auto r = run_process(run);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.os_error(), ENOENT);
  // The program exists here, so the failure can come only from the folder.
  auto folder = shell("true");
  folder.folder = "/nonexistent-folder";
  EXPECT_FALSE(run_process(folder).ok());
}

}  // namespace
}  // namespace brisklane::system
