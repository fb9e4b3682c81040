// Real programs in a real pseudo-terminal.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include "pty_test_util.hpp"

namespace brisklane::pty {
namespace {

using testing::Session;
using testing::sh;
namespace fs = std::filesystem;

// A scratch folder for one test, deleted with its contents when the object goes out of scope.
struct TempDir {
  fs::path path;
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "brisklane-pty-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs a writable buffer and not a constant string.
    path = ::mkdtemp(tmpl.data());
  }
  ~TempDir() {
    std::error_code ec;
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    fs::remove_all(path, ec);
  }
};

// Fields of /proc/<pid>/stat after the command name.
std::vector<std::string> proc_stat(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(in, line);
  // The command name stands in parentheses and may itself contain spaces or a closing parenthesis,
  // so the last one is the end. For "42 (a) b) S 1 42" the fields start at S.
  auto close = line.rfind(')');
  // No line could be read, as for a pid that no longer exists. A zombie still has its entry, so
  // tests take an empty result as proof that a process was reaped.
  if (close == std::string::npos) return {};
  std::istringstream rest(line.substr(close + 2));
  std::vector<std::string> fields;
  for (std::string f; rest >> f;) fields.push_back(f);
  return fields;  // [0] state, [1] ppid, [2] pgrp, [3] session, [4] tty_nr
}

// Accepts a zombie as ended. Once its shell is gone, a background program is reaped by whichever
// process adopts it, and the tests cannot control when that happens.
bool gone_or_dead(int pid) {
  auto f = proc_stat(pid);
  return f.empty() || f[0] == "Z" || f[0] == "X";
}

// Returns what follows the colon, including the tab the kernel puts there, which is why callers
// compare with a string that starts with "\t". An unknown key or a vanished process gives an empty
// string.
std::string proc_status_line(int pid, const std::string& key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key + ":", 0) == 0) return line.substr(key.size() + 1);
  return {};
}

// The name changes when a process runs a new program, so it tells a freshly forked shell from the
// sleep it is about to become.
std::string comm(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  in >> name;
  return name;
}

// Polls up to 2000 times with 10 ms between tries, about 20 seconds before giving up. The
// condition is tested before the first sleep, so one that already holds costs no delay.
bool eventually(const std::function<bool()>& done) {
  for (int i = 0; i < 2000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(PseudoConsole, ExitCodesAndDeathBySignal) {
  // A death by signal is reported as 128 plus the signal number, the way shells do it: SIGTERM is
  // 15 and gives 143, SIGKILL is 9 and gives 137.
  struct Case {
    const char* script;
    int code;
  } cases[] = {
      {"exit 0", 0},
      {"exit 3", 3},
      {"exit 255", 255},
      {"kill -TERM $$", 128 + SIGTERM},
      {"kill -KILL $$", 128 + SIGKILL},
      {"kill -HUP $$", 128 + SIGHUP},
  };
  for (const auto& c : cases) {
    Session s(sh(c.script));
    ASSERT_FALSE(s.error) << s.error->text();
    EXPECT_EQ(s.wait_exit(), c.code) << c.script;
    // Joining first lets the loop finish, so a second report of the exit would show in the count.
    s.join();
    EXPECT_EQ(s.exit_count(), 1) << c.script;
    EXPECT_FALSE(s.sender.send_input("late")) << "input accepted after the loop ended";
  }
}

TEST(PseudoConsole, StartFailuresCarryTheSystemError) {
  TempDir dir;
  // Two rows share ENOENT, so the code alone does not tell a missing program from a missing
  // folder; the message has to name the path at fault.
  struct Case {
    const char* what;
    StartOptions options;
    int os_error;
    std::string in_message;
  };
  std::vector<Case> cases;
  {
    StartOptions o;
    o.program = "/nonexistent/brisklane-no-such-shell";
    cases.push_back({"missing program", o, ENOENT, "/nonexistent/brisklane-no-such-shell"});
  }
  {
    StartOptions o;
    o.program = dir.path.string();
    cases.push_back({"a folder as program", o, EACCES, dir.path.string()});
  }
  {
    auto o = sh("exit 0");
    o.cwd = (dir.path / "missing").string();
    cases.push_back({"missing folder", o, ENOENT, (dir.path / "missing").string()});
  }
  {
    auto o = sh("exit 0");
    o.cwd = "/etc/passwd";
    cases.push_back({"a file as folder", o, ENOTDIR, "/etc/passwd"});
  }
  {
    StartOptions o;
    o.program = "bin/sh";
    // Error 0 means that the path was refused without a system error to report.
    cases.push_back({"relative program", o, 0, "bin/sh"});
  }
  for (const auto& c : cases) {
    auto r = start_pseudo_console(c.options);
    ASSERT_FALSE(r) << c.what;
    EXPECT_EQ(r.os_error(), c.os_error) << c.what;
    EXPECT_NE(r.error().find(c.in_message), std::string::npos) << c.what << ": " << r.error();
  }
  // The cause holds the system's text alone, without the path that the full message adds.
  auto missing = start_pseudo_console(cases[0].options);
  EXPECT_EQ(missing.fault().cause(), "No such file or directory");
}

TEST(PseudoConsole, FolderArgumentsAndEnvironmentReachTheChild) {
  TempDir dir;
  ::setenv("BRISKLANE_INHERITED", "from-us", 1);
  ::setenv("BRISKLANE_REPLACED", "old", 1);
  StartOptions o;
  o.program = "/bin/bash";
  o.arg0 = "custom-name";
  // Bash gives the first argument after a -c script to $0, so "one two" appears there and $1 is
  // empty. It also shows that an argument with a space arrives in one piece. The tr command turns
  // the NULs of the command line into spaces so that argv[0] can be read.
  o.args = {"--norc", "--noprofile", "-c",
            "printf '<%s|%s|%s|%s|%s|%s|%s>' \"$PWD\" \"$0\" \"$1\" \"$BRISKLANE_INHERITED\" "
            "\"$BRISKLANE_REPLACED\" \"$brisklane_case\" \"$BRISKLANE_CASE\"; "
            "tr '\\0' ' ' < /proc/$$/cmdline",
            "one two"};
  o.cwd = dir.path.string();
  // These entries are laid over the inherited environment: one replaces a variable we set above,
  // and the two that differ just in case must stay separate.
  o.env = {{"BRISKLANE_REPLACED", "new value"},
           {"brisklane_case", "lower"},
           {"BRISKLANE_CASE", "upper"}};
  Session s(o);
  ASSERT_FALSE(s.error) << s.error->text();
  EXPECT_EQ(s.wait_exit(), 0);
  s.join();
  EXPECT_NE(s.output().find("<" + dir.path.string() + "|one two||from-us|new value|lower|upper>"),
            std::string::npos)
      << s.output();
  // The leading ">" is the end of the printf output, so this matches the very start of the command
  // line, where `arg0` must stand.
  EXPECT_NE(s.output().find(">custom-name --norc --noprofile -c "), std::string::npos)
      << s.output();
  ::unsetenv("BRISKLANE_INHERITED");
  ::unsetenv("BRISKLANE_REPLACED");
}

TEST(PseudoConsole, Argv0IsTheProgramPathByDefault) {
  Session s(sh("printf '<%s>' \"$0\""));
  ASSERT_FALSE(s.error);
  s.wait_exit();
  s.join();
  EXPECT_NE(s.output().find("</bin/sh>"), std::string::npos) << s.output();
}

TEST(PseudoConsole, SizeAndUtf8InputModeAreSet) {
  // grep lets through either the plain flag or the one with a minus, so the output shows which
  // mode is set.
  auto o = sh("stty size; stty -a | tr ' ' '\\n' | grep -x -e iutf8 -e -iutf8");
  o.size = {132, 43, 9, 18};
  Session s(o);
  ASSERT_FALSE(s.error) << s.error->text();
  EXPECT_EQ(s.wait_exit(), 0);
  s.join();
  // stty prints rows before columns, the reverse of the order in `WindowSize`.
  EXPECT_NE(s.output().find("43 132"), std::string::npos) << s.output();
  // The line break right before the flag rules out "-iutf8", which would mean that the mode is
  // off.
  EXPECT_NE(s.output().find("\niutf8"), std::string::npos) << s.output();
}

// The test binary doubles as a child that prints the terminal's size in
// cells and pixels: started with this variable set it does so before main.
const bool kWinsizeChild = [] {
  const char* role = std::getenv("BRISKLANE_PTY_TEST_CHILD");
  // In a normal test run the variable is unset or different, and start-up goes on to main.
  if (!role || std::string(role) != "winsize") return false;
  // Zeroed so that a failed ioctl prints zeros, which match no expected size.
  struct winsize ws = {};
  ::ioctl(0, TIOCGWINSZ, &ws);
  std::printf("<%u %u %u %u>", ws.ws_col, ws.ws_row, ws.ws_xpixel, ws.ws_ypixel);
  // _exit does not flush stdio buffers, so without this the text would be lost.
  std::fflush(stdout);
  ::_exit(0);
}();

TEST(PseudoConsole, PixelSizeIsTheGridTimesTheCell) {
  // The terminal holds pixel sizes in 16 bits. 80 columns of 8 pixels give 640, but 1000 columns
  // of 200 give 200000, which must become 65535; wrapping would leave 3392.
  struct Case {
    WindowSize size;
    const char* expected;
  } cases[] = {
      {{80, 24, 8, 16}, "<80 24 640 384>"},
      {{1000, 500, 200, 200}, "<1000 500 65535 65535>"},  // clamped, not wrapped
  };
  for (const auto& c : cases) {
    StartOptions o;
    // Resolves the link to the absolute path of this test binary, so the child is the same program
    // in its other role.
    o.program = fs::read_symlink("/proc/self/exe").string();
    o.env = {{"BRISKLANE_PTY_TEST_CHILD", "winsize"}};
    o.size = c.size;
    Session s(o);
    ASSERT_FALSE(s.error) << s.error->text();
    EXPECT_EQ(s.wait_exit(), 0);
    s.join();
    // An exact match is possible because the child exits before the test framework can print.
    EXPECT_EQ(s.output(), c.expected);
  }
}

TEST(PseudoConsole, ResizeIsSeenByTheChild) {
  // The shell runs a trap after its current foreground command ends, so the short sleeps keep the
  // reaction quick. Exit code 7 can come just from the trap.
  Session s(sh("trap 'stty size; exit 7' WINCH; echo READY; while :; do sleep 0.05; done"));
  ASSERT_FALSE(s.error) << s.error->text();
  // Resizing before the trap is installed would go unnoticed and the script would loop on.
  ASSERT_TRUE(s.wait_for("READY"));
  ASSERT_TRUE(s.sender.resize({120, 40, 10, 20}));
  EXPECT_EQ(s.wait_exit(), 7) << s.output();
  EXPECT_NE(s.output().find("40 120"), std::string::npos) << s.output();
}

// The last output of a program that writes and exits at once is not lost.
TEST(PseudoConsole, DrainsTheLastOutputAfterExit) {
  // Whether output is still unread when the exit is noticed depends on timing, so several rounds
  // give a loss more chances to show.
  for (int round = 0; round < 5; ++round) {
    Session s(sh("head -c 102400 /dev/zero | tr '\\0' x; printf END; exit 4"));
    ASSERT_FALSE(s.error) << s.error->text();
    EXPECT_EQ(s.wait_exit(), 4);
    s.join();
    std::string out = s.output();
    // The count finds bytes lost or repeated anywhere, and the check for END finds a cut at the
    // tail.
    EXPECT_EQ(std::count(out.begin(), out.end(), 'x'), 102400) << "round " << round;
    // The size test avoids an unsigned wrap: with 2 characters, size minus 3 would be a huge
    // position and substr would throw.
    EXPECT_EQ(out.substr(out.size() >= 3 ? out.size() - 3 : 0), "END") << "round " << round;
  }
}

// A descendant that keeps the terminal open does not hold up the exit.
TEST(PseudoConsole, ExitIsReportedWhileADescendantHoldsTheTerminal) {
  // The background sleep inherits the terminal and keeps it open, so the exit has to be learned
  // from the shell itself and not from the end of the output.
  Session s(sh("sleep 60 & echo \"BG $!\"; exit 5"));
  ASSERT_FALSE(s.error) << s.error->text();
  EXPECT_EQ(s.wait_exit(), 5);
  s.join();
  auto out = s.output();
  auto at = out.find("BG ");
  ASSERT_NE(at, std::string::npos) << out;
  int bg = std::atoi(out.c_str() + at + 3);
  // atoi gives 0 when no digits follow, which is no usable pid.
  ASSERT_GT(bg, 0);
  // The hangup of the closed terminal ends it.
  EXPECT_TRUE(eventually([&] { return gone_or_dead(bg); })) << "background sleep survived";
}

// 10 MB of input queued at once: the sender never blocks and every byte
// arrives unchanged.
TEST(PseudoConsole, BigPasteArrivesWhole) {
  TempDir dir;
  auto file = dir.path / "paste";
  constexpr std::size_t kSize = 10 * 1024 * 1024;
  // In its default mode the terminal would act on some of these bytes, such as 3 for an interrupt
  // or 4 for end of input, and would change carriage returns. Raw mode passes them on untouched,
  // and because it has no end-of-input character, head stops by count.
  Session s(sh("stty raw -echo -iexten; echo READY; head -c " + std::to_string(kSize) + " > '" +
               file.string() + "'; echo; echo DONE"));
  ASSERT_FALSE(s.error) << s.error->text();
  // Bytes sent before stty has finished could still be treated as control characters.
  ASSERT_TRUE(s.wait_for("READY"));
  std::string paste(kSize, '\0');
  // The fixed seed makes each run send the same bytes, so a failure can be repeated.
  std::mt19937 rng(42);
  for (auto& c : paste) c = char(rng());
  ASSERT_TRUE(s.sender.send_input(paste));
  EXPECT_EQ(s.wait_exit(std::chrono::seconds(120)), 0) << s.output();
  ASSERT_TRUE(s.wait_for("DONE"));
  std::ifstream in(file, std::ios::binary);
  std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(got.size(), kSize);
  // Compares inside EXPECT_TRUE so that a mismatch does not print megabytes of binary data.
  EXPECT_TRUE(got == paste) << "content changed on the way";
}

TEST(PseudoConsole, InputIsEchoedAndRead) {
  Session s(sh("read line; echo \"got <$line>\""));
  ASSERT_FALSE(s.error) << s.error->text();
  // Enter sends a carriage return, which the terminal turns into the newline that completes the
  // read.
  ASSERT_TRUE(s.sender.send_input(std::string("héllo\r")));
  EXPECT_EQ(s.wait_exit(), 0);
  s.join();
  // The echo of the typed text contains the word too; the "got <" part proves that the program
  // read it.
  EXPECT_NE(s.output().find("got <héllo>"), std::string::npos) << s.output();
}

// The child leads its own session with the terminal as controlling tty, has
// only fds 0-2 (even ones we left inheritable), and no ignored or blocked signals.
TEST(PseudoConsole, ChildGetsACleanProcessState) {
  int leaked = ::dup(1);  // deliberately not close-on-exec
  // A number of 3 or more ensures that this is an extra descriptor and not one of the standard
  // three the child is meant to have.
  ASSERT_GE(leaked, 3);
  struct sigaction ignore = {}, saved_usr1 = {};
  // Ignored signals and the blocked mask survive the start of a new program, while handlers do
  // not. The child would inherit both of these settings unless the start resets them.
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGUSR1, &ignore, &saved_usr1);
  sigset_t block, saved_mask;
  sigemptyset(&block);
  sigaddset(&block, SIGUSR2);
  ::pthread_sigmask(SIG_BLOCK, &block, &saved_mask);

  // With exec the shell becomes sleep, so the pid we hold is the process to inspect. Our own
  // signal settings are restored right after the start, ahead of the assertions that could leave
  // the test early.
  Session s(sh("exec sleep 30"));

  ::pthread_sigmask(SIG_SETMASK, &saved_mask, nullptr);
  ::sigaction(SIGUSR1, &saved_usr1, nullptr);
  ::close(leaked);
  ASSERT_FALSE(s.error) << s.error->text();
  ASSERT_TRUE(s.pid);
  const int pid = *s.pid;
  // Until the name changes, the process is still the shell, and its descriptors and signals would
  // be the ones examined.
  ASSERT_TRUE(eventually([&] { return comm(pid) == "sleep"; }));

  // The dynamic loader of the new program opens files for a moment; a leaked
  // descriptor stays.
  std::set<std::string> fds;
  EXPECT_TRUE(eventually([&] {
    // Each try starts afresh, or a descriptor seen briefly in an earlier try would never leave the
    // set.
    fds.clear();
    for (const auto& e : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd"))
      fds.insert(e.path().filename().string());
    return fds == std::set<std::string>{"0", "1", "2"};
  })) << "open in the child: "
      << ::testing::PrintToString(fds);

  auto tty = fs::read_symlink("/proc/" + std::to_string(pid) + "/fd/0");
  EXPECT_EQ(tty.string().rfind("/dev/pts/", 0), 0u) << tty;
  struct stat st = {};
  ASSERT_EQ(::stat(tty.c_str(), &st), 0);
  auto stat = proc_stat(pid);
  ASSERT_GE(stat.size(), 5u);
  // A session leader has its own pid as both process group and session.
  EXPECT_EQ(stat[2], std::to_string(pid)) << "process group";
  EXPECT_EQ(stat[3], std::to_string(pid)) << "session";
  // The stat field holds the device number of the controlling terminal, which must be that of the
  // terminal on descriptor 0.
  EXPECT_EQ(std::stoul(stat[4]), st.st_rdev) << "controlling terminal";
  EXPECT_EQ(proc_status_line(pid, "SigBlk"), "\t0000000000000000");
  EXPECT_EQ(proc_status_line(pid, "SigIgn"), "\t0000000000000000");
}

// Does nothing; its address is what the test looks for after the starts.
void count_usr1(int) {}

// The child shares our memory until it runs its program: resetting its
// signal handlers and mask must leave ours as they were, and starts from
// several threads at once must each get their own child.
TEST(PseudoConsole, StartingAChildLeavesOurProcessStateAlone) {
  struct sigaction mine = {}, saved = {};
  mine.sa_handler = count_usr1;
  ASSERT_EQ(::sigaction(SIGUSR1, &mine, &saved), 0);
  sigset_t before;
  ::pthread_sigmask(SIG_SETMASK, nullptr, &before);

  constexpr int kStarts = 6;
  // The slots exist before the threads start and each thread fills just its own index, so no lock
  // is needed. Growing the vector while they run would break that.
  std::vector<std::unique_ptr<Session>> sessions(kStarts);
  std::vector<std::thread> starters;
  for (int i = 0; i < kStarts; ++i)
    starters.emplace_back([&sessions, i] {
      sessions[i] = std::make_unique<Session>(sh("echo started-" + std::to_string(i)));
    });
  for (auto& t : starters) t.join();

  struct sigaction now = {};
  // Passing no new action reads the current handler without changing it. Handlers belong to the
  // whole process, so a reset made by a child in shared memory would show here.
  ASSERT_EQ(::sigaction(SIGUSR1, nullptr, &now), 0);
  EXPECT_EQ(now.sa_handler, &count_usr1);
  sigset_t after;
  ::pthread_sigmask(SIG_SETMASK, nullptr, &after);
  // A signal set has no comparison operator, so the signals are compared one by one.
  for (int sig = 1; sig < NSIG; ++sig)
    EXPECT_EQ(sigismember(&before, sig), sigismember(&after, sig)) << "signal " << sig;
  ::sigaction(SIGUSR1, &saved, nullptr);

  std::set<std::int32_t> pids;
  for (int i = 0; i < kStarts; ++i) {
    ASSERT_FALSE(sessions[i]->error) << sessions[i]->error->text();
    pids.insert(*sessions[i]->pid);
    EXPECT_TRUE(sessions[i]->wait_for("started-" + std::to_string(i))) << sessions[i]->output();
    EXPECT_EQ(sessions[i]->wait_exit(), 0);
  }
  // Two starts that ended up with the same child would leave fewer than six pids in the set.
  EXPECT_EQ(pids.size(), std::size_t{kStarts});
}

// Shutdown hangs up the process group and reaps the shell: no zombie, and a
// child of the shell in its group ends too.
TEST(PseudoConsole, ShutdownHangsUpTheGroupAndReaps) {
  Session s(sh("sleep 60 & echo \"BG $!\"; wait"));
  ASSERT_FALSE(s.error) << s.error->text();
  // Waits for the end of the line, because output can arrive in pieces and a pid cut short would
  // name another process.
  ASSERT_TRUE(s.wait_for("\n"));
  auto out = s.output();
  int bg = std::atoi(out.c_str() + out.find("BG ") + 3);
  ASSERT_GT(bg, 0);
  const int pid = *s.pid;
  ASSERT_TRUE(s.sender.shutdown());
  s.join();
  EXPECT_EQ(s.exit_count(), 0) << "shutdown is not an exit of the program";
  // Stricter than `gone_or_dead`: a zombie would still have fields, so an empty result shows that
  // the shell was reaped by the time the loop ended.
  EXPECT_TRUE(proc_stat(pid).empty()) << "shell not reaped";
  EXPECT_TRUE(eventually([&] { return gone_or_dead(bg); })) << "group member survived";
  EXPECT_TRUE(s.sender.closed());
}

// Children of `parent` that have become `name`.
std::vector<int> children_of(int parent, const std::string& name) {
  std::vector<int> out;
  for (const auto& e : fs::directory_iterator("/proc")) {
    const std::string entry = e.path().filename().string();
    // Entries of /proc that are not plain numbers are not processes.
    if (entry.find_first_not_of("0123456789") != std::string::npos) continue;
    const int pid = std::stoi(entry);
    auto f = proc_stat(pid);
    // A process may vanish between the listing and this read, leaving no fields. The name check
    // leaves out a forked bash that has not yet become the wanted program.
    if (f.size() > 1 && f[1] == std::to_string(parent) && comm(pid) == name) out.push_back(pid);
  }
  return out;
}

// Skipping the start-up files keeps a user's settings from changing the prompt, which tests wait
// for as the sign that bash is ready. The -i flag turns on job control, so jobs get process groups
// of their own.
StartOptions interactive_bash() {
  StartOptions o;
  o.program = "/bin/bash";
  o.args = {"--norc", "--noprofile", "-i"};
  o.env = {{"PS1", "READY> "}, {"TERM", "xterm-256color"}};
  return o;
}

// An interactive bash with job control: a foreground job and a background
// job run in groups of their own; closing the session ends both.
TEST(PseudoConsole, ShutdownOfAnInteractiveBashEndsItsJobs) {
  struct Case {
    const char* what;
    const char* input;
    std::size_t jobs;
  } cases[] = {
      {"bash passes the hangup on", "sleep 61 &\rsleep 62\r", 2},
      // A shell that survives the hangup passes nothing on; it is killed
      // after the grace period, and its end hangs up the foreground job.
      {"bash keeps running", "trap 'echo HUP' HUP; sleep 63\r", 1},
  };
  for (const auto& c : cases) {
    LoopOptions lo;
    // A short grace period keeps the second case quick, since its shell has to be killed.
    lo.shutdown_grace = std::chrono::milliseconds(300);
    Session s(interactive_bash(), lo);
    ASSERT_FALSE(s.error) << s.error->text();
    ASSERT_TRUE(s.wait_for("READY> ")) << c.what;
    const int shell = *s.pid;
    s.sender.send_input(std::string(c.input));
    std::vector<int> jobs;
    // Shutting down before the expected number of jobs runs would leave some unstarted and prove
    // nothing about ending them.
    ASSERT_TRUE(eventually([&] {
      jobs = children_of(shell, "sleep");
      return jobs.size() == c.jobs;
    })) << c.what
        << ": " << s.output();
    // Jobs outside the shell's group are not reached by a hangup sent to that group alone, which
    // is what makes this harder than the plain sh case.
    for (int job : jobs) EXPECT_EQ(proc_stat(job)[2], std::to_string(job)) << "own process group";
    ASSERT_TRUE(s.sender.shutdown());
    s.join();
    EXPECT_TRUE(proc_stat(shell).empty()) << c.what << ": shell not reaped";
    for (int job : jobs)
      EXPECT_TRUE(eventually([&] { return gone_or_dead(job); })) << c.what << ": job survived";
  }
}

TEST(PseudoConsole, InteractiveBashReportsItsExitCode) {
  Session s(interactive_bash());
  ASSERT_FALSE(s.error) << s.error->text();
  ASSERT_TRUE(s.wait_for("READY> "));
  s.sender.send_input(std::string("exit 42\r"));
  EXPECT_EQ(s.wait_exit(), 42) << s.output();
}

// A program that ignores the hangup is killed after the grace period.
TEST(PseudoConsole, ShutdownKillsAProgramThatIgnoresTheHangup) {
  LoopOptions lo;
  lo.shutdown_grace = std::chrono::milliseconds(200);
  // The sleeps started by the loop ignore the hangup as well, because ignored signals are
  // inherited.
  Session s(sh("trap '' HUP; echo READY; while :; do sleep 1; done"), lo);
  ASSERT_FALSE(s.error) << s.error->text();
  // Without this wait the hangup could arrive before the trap is set and end the shell early, so
  // the kill would go untested.
  ASSERT_TRUE(s.wait_for("READY"));
  const int pid = *s.pid;
  s.sender.shutdown();
  s.join();
  EXPECT_TRUE(proc_stat(pid).empty()) << "shell not reaped";
}

// Dropping a loop that never ran still ends and reaps the child.
TEST(PseudoConsole, DestroyingAnUnrunLoopReapsTheChild) {
  auto console = start_pseudo_console(sh("sleep 60"));
  ASSERT_TRUE(console);
  // The pid has to be read now, as the console is moved into the loop below.
  const int pid = *console.value()->pid();
  auto loop = EventLoop::create(std::move(console).value(), make_function_sink({}));
  ASSERT_TRUE(loop);
  // Destruction must do the whole job before it returns, since the next check does not wait.
  loop.value().reset();
  EXPECT_TRUE(proc_stat(pid).empty());
}

TEST(PseudoConsole, DetachedLoopReportsExit) {
  auto console = start_pseudo_console(sh("printf hi; exit 9"));
  ASSERT_TRUE(console);
  std::mutex m;
  std::condition_variable cv;
  std::optional<int> code;
  std::string out;
  auto loop = EventLoop::create(std::move(console).value(), make_function_sink(
                                                                [&](std::span<const char> b) {
                                                                  // The callbacks run on the detached loop's thread,
                                                                  // so this lock guards the text and the code they
                                                                  // share with the test.
                                                                  std::lock_guard l(m);
                                                                  out.append(b.data(), b.size());
                                                                },
                                                                [&](int c) {
                                                                  std::lock_guard l(m);
                                                                  code = c;
                                                                  cv.notify_all();
                                                                }));
  ASSERT_TRUE(loop);
  auto sender = loop.value()->sender();
  ASSERT_TRUE(EventLoop::start_detached(std::move(loop).value()));
  std::unique_lock l(m);
  // The predicate covers an exit reported before the wait begins, when the notification has
  // already passed. The lock is released while waiting, so the callbacks can get in.
  ASSERT_TRUE(cv.wait_for(l, std::chrono::seconds(20), [&] { return code.has_value(); }));
  EXPECT_EQ(*code, 9);
  // No further wait is needed here: output is delivered before the exit is reported.
  EXPECT_EQ(out, "hi");
}

}  // namespace
}  // namespace brisklane::pty
