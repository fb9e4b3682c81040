#pragma once
// Runs one program to its end with its output captured, a time limit and no
// terminal: the shared way to start command-line tools (git, docker, agents).

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"

namespace brisklane::git {

struct ProgramRun {
  std::filesystem::path program;  // absolute; never searched for
  std::vector<std::string> args;  // argv[1..]; argv[0] is the program path
  std::filesystem::path folder;   // working folder of the child
  std::vector<std::string> env;   // the complete environment, "NAME=value"
  std::string input;              // written to standard input, then closed; empty: /dev/null
  std::chrono::nanoseconds limit{std::chrono::seconds(15)};
  // Output beyond these sizes is read and dropped, so a flood never blocks
  // the child nor fills memory; `*_cut` tells that it happened. git's
  // standard output is a listing that must be whole (a cut one fails);
  // standard error is only shown.
  std::size_t stdout_cap = std::size_t{1} << 30;
  std::size_t stderr_cap = std::size_t{1} << 20;
  // How long standard error may stay open after standard output closed.
  std::chrono::nanoseconds stderr_grace{std::chrono::seconds(5)};
};

struct ProgramExit {
  std::string out;
  std::string err;
  std::optional<int> code;  // none when a signal ended the child
  bool timed_out = false;   // the child (and its process group) was killed at the deadline
  bool out_cut = false;
  bool err_cut = false;
  int wait_error = 0;  // errno when waiting for the child failed (it was killed)
};

// Starts `run.program` in its own session (no controlling terminal, so
// nothing can prompt on the user's terminal) with only fds 0-2 open, and
// drains both pipes until the child ends or the deadline passes. At the
// deadline the whole process group is killed and reaped. Fails only when the
// child cannot be started; the error carries errno.
base::Result<ProgramExit> run_program(const ProgramRun& run);

// The process's own environment as "NAME=value" entries.
std::vector<std::string> process_environment();

}  // namespace brisklane::git
