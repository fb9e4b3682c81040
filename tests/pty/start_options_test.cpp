/*
 * These tests call three helpers directly and start no program. The first merges an overlay of
 * variables into an existing environment list, the second refuses options that would be altered or
 * misread on the way to the program, and the third folds a wait status into one number. The tests
 * share no state and can run in any order.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include "pty/pseudo_console.hpp"

namespace brisklane::pty {
namespace {

// An overlaid name is replaced in its old place and a new one goes to the end. The first PATH
// wins, and entries without a name or an equals sign are dropped.
TEST(BuildEnvironment, OverlaysByExactNameAndKeepsTheRest) {
  std::vector<std::string> ours = {"PATH=/usr/bin", "term=lower", "TERM=linux",
                                   "NOEQUALS",      "=nameless",  "PATH=/second"};
  std::map<std::string, std::string> overlay = {{"TERM", "xterm-256color"}, {"NEW", "a=b"}};
  EXPECT_EQ(
      build_environment(ours, overlay),
      (std::vector<std::string>{"PATH=/usr/bin", "term=lower", "TERM=xterm-256color", "NEW=a=b"}));
}

TEST(BuildEnvironment, EmptyValuesAreSetNotRemoved) {
  EXPECT_EQ(build_environment({"A=1"}, {{"A", ""}}), (std::vector<std::string>{"A="}));
}

TEST(CheckStartOptions, RefusesWhatCannotReachTheProgramIntact) {
  struct Case {
    const char* what;
    StartOptions options;
    bool ok;
  };
  auto base = [] {
    StartOptions o;
    o.program = "/bin/sh";
    return o;
  };
  std::vector<Case> cases;
  cases.push_back({"absolute program", base(), true});
  {
    auto o = base();
    o.program = "sh";
    cases.push_back({"relative program", o, false});
  }
  {
    auto o = base();
    o.program = "";
    cases.push_back({"empty program", o, false});
  }
  {
    auto o = base();
    o.program = "./bin/sh";
    cases.push_back({"dot-relative program", o, false});
  }
  {
    auto o = base();
    // The explicit length of 8 keeps the NUL and the b after it; without it the string would end
    // at "echo a".
    o.args = {"-c", std::string("echo a\0b", 8)};
    cases.push_back({"NUL in an argument", o, false});
  }
  {
    auto o = base();
    o.env = {{"A=B", "1"}};
    cases.push_back({"= in a name", o, false});
  }
  {
    auto o = base();
    o.env = {{"", "1"}};
    cases.push_back({"empty name", o, false});
  }
  {
    auto o = base();
    o.env = {{"A", std::string("x\0y", 3)}};
    cases.push_back({"NUL in a value", o, false});
  }
  {
    auto o = base();
    o.env = {{"A", "x=y z"}};
    o.args = {"", " spaced ", "\"quoted\""};
    cases.push_back({"any other text", o, true});
  }
  for (const auto& c : cases) {
    auto error = check_start_options(c.options);
    EXPECT_EQ(!error.has_value(), c.ok) << c.what;
    if (error) {
      EXPECT_FALSE(error->message.empty()) << c.what;
    }
  }
}

TEST(ExitCode, ExitStatusOrSignalPlus128) {
  EXPECT_EQ(exit_code_from_wait_status(W_EXITCODE(0, 0)), 0);
  EXPECT_EQ(exit_code_from_wait_status(W_EXITCODE(3, 0)), 3);
  EXPECT_EQ(exit_code_from_wait_status(W_EXITCODE(255, 0)), 255);
  // A bare signal number is the wait status of a killed process, so SIGKILL gives 128 + 9 = 137.
  EXPECT_EQ(exit_code_from_wait_status(SIGKILL), 128 + SIGKILL);
  EXPECT_EQ(exit_code_from_wait_status(SIGTERM | 0x80), 128 + SIGTERM);  // with a core dump
}

}  // namespace
}  // namespace brisklane::pty
