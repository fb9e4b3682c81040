// Closing a terminal ends every program its shell started, however it was
// detached from the terminal.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "pty/process_sweep.hpp"
#include "pty_test_util.hpp"

namespace brisklane::pty {
namespace {

using testing::Session;

bool eventually(const std::function<bool()>& done) {
  for (int i = 0; i < 2000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Processes whose command line is exactly `args`.
std::vector<int> processes_running(const std::vector<std::string>& args) {
  std::string want;
  for (const auto& a : args) want += a + '\0';
  std::vector<int> out;
  for (const auto& e : std::filesystem::directory_iterator("/proc")) {
    const std::string name = e.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    if (read_file(e.path() / "cmdline") == want) out.push_back(std::stoi(name));
  }
  return out;
}

bool gone_or_dead(int pid) {
  const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
  const auto close = stat.rfind(')');
  if (close == std::string::npos || close + 2 >= stat.size()) return true;
  return stat[close + 2] == 'Z' || stat[close + 2] == 'X';
}

StartOptions interactive_bash() {
  StartOptions o;
  o.program = "/bin/bash";
  o.args = {"--norc", "--noprofile", "-i"};
  o.env = {{"PS1", "READY> "}, {"TERM", "xterm-256color"}, {"HISTFILE", "/dev/null"}};
  return o;
}

// A sleep length no other test uses, so the programs can be found by it.
std::string unique_seconds(int n) {
  return std::to_string(5000 + n) + "." + std::to_string(::getpid());
}

TEST(ProcessSweep, ClosingTheTerminalEndsEveryProgramTheShellStarted) {
  struct Program {
    const char* what;
    std::string input;  // typed at the prompt; starts `sleep <seconds>`
    std::string seconds;
    bool stop = false;  // stopped once it runs
  };
  std::vector<Program> programs = {
      {"a background job in its own group", "sleep {} &", unique_seconds(1)},
      {"a program in a session of its own", "setsid -w sleep {} &", unique_seconds(2)},
      {"a program that ignores the hangup and SIGTERM", "(trap '' HUP TERM; exec sleep {}) &",
       unique_seconds(3)},
      {"an orphan left in the shell's session", "(sleep {} &)", unique_seconds(4)},
      {"a stopped job", "sleep {} &", unique_seconds(5), true},
  };
  LoopOptions lo;
  lo.shutdown_grace = std::chrono::milliseconds(300);
  Session s(interactive_bash(), lo);
  ASSERT_FALSE(s.error) << s.error->text();
  ASSERT_TRUE(s.wait_for("READY> "));
  const int shell = *s.pid;
  std::vector<int> found;
  for (auto& p : programs) {
    p.input.replace(p.input.find("{}"), 2, p.seconds);
    s.sender.send_input(p.input + "\r");
    std::vector<int> pids;
    ASSERT_TRUE(eventually([&] {
      pids = processes_running({"sleep", p.seconds});
      return pids.size() == 1;
    })) << p.what
        << "\n"
        << s.output();
    found.push_back(pids[0]);
    if (p.stop) {
      s.sender.send_input("kill -STOP " + std::to_string(pids[0]) + "\r");
      ASSERT_TRUE(eventually([&] {
        const std::string stat = read_file("/proc/" + std::to_string(pids[0]) + "/stat");
        return stat.find(") T ") != std::string::npos;
      }));
    }
  }
  ASSERT_TRUE(s.sender.shutdown());
  s.join();
  EXPECT_TRUE(gone_or_dead(shell));
  for (std::size_t i = 0; i < programs.size(); ++i)
    EXPECT_TRUE(eventually([&] { return gone_or_dead(found[i]); })) << programs[i].what;
  // The setsid parent went with its group.
  EXPECT_TRUE(processes_running({"setsid", "-w", "sleep", programs[1].seconds}).empty());
}

// A shell that ended by itself is only reaped: what it left running in a
// session of its own was meant to outlive it.
TEST(ProcessSweep, AShellThatEndedByItselfLeavesDetachedProgramsAlone) {
  const std::string seconds = unique_seconds(6);
  Session s(interactive_bash());
  ASSERT_FALSE(s.error) << s.error->text();
  ASSERT_TRUE(s.wait_for("READY> "));
  s.sender.send_input("setsid sleep " + seconds + " & exit 0\r");
  ASSERT_TRUE(s.wait_exit());
  s.join();
  std::vector<int> left;
  ASSERT_TRUE(eventually([&] {
    left = processes_running({"sleep", seconds});
    return left.size() == 1;
  }));
  EXPECT_FALSE(gone_or_dead(left[0]));
  ::kill(left[0], SIGKILL);
}

TEST(ProcessSweep, NotesOnlyWhatIsBelowTheShell) {
  Session s(testing::sh("sleep 60 & sleep 61 & echo STARTED; wait"));
  ASSERT_FALSE(s.error) << s.error->text();
  ASSERT_TRUE(s.wait_for("STARTED"));
  ProcessSweep sweep = ProcessSweep::capture(*s.pid);
  EXPECT_EQ(sweep.size(), 2u);
  // Nothing of ours is in it: the test goes on living after the sweep.
  sweep.end(std::chrono::milliseconds(2000));
  EXPECT_TRUE(sweep.wait_all(std::chrono::milliseconds(0)));
}

}  // namespace
}  // namespace brisklane::pty

namespace brisklane::pty {
namespace {

// The end of the program waits for the detached reader loops to finish
// closing their terminals.
TEST(OpenConsoles, WaitEndsOnceEveryDetachedLoopHasClosed) {
  auto console = start_pseudo_console(testing::sh("trap '' HUP; sleep 60"));
  ASSERT_TRUE(console);
  auto loop = EventLoop::create(std::move(console).value(), make_function_sink({}));
  ASSERT_TRUE(loop);
  Sender sender = loop.value()->sender();
  ASSERT_TRUE(EventLoop::start_detached(std::move(loop).value()));
  EXPECT_FALSE(wait_for_open_consoles(std::chrono::milliseconds(0)));
  ASSERT_TRUE(sender.shutdown());
  EXPECT_TRUE(wait_for_open_consoles(std::chrono::seconds(20)));
}

}  // namespace
}  // namespace brisklane::pty
