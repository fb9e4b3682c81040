#pragma once
// Runs a command-line program to its end and collects what it prints: an
// absolute program path with an argument vector (no shell), standard input
// from /dev/null or from a given text, a session (and so a process group) of
// its own with no controlling terminal, bounded output, and a deadline after
// which the whole group is killed. The child is always reaped. For job
// threads: it blocks until the program is done or the deadline passes. The
// one way git, docker and the agent tools are run.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"

namespace brisklane::system {

struct RunRequest {
  std::filesystem::path program;                // absolute; never looked up on PATH
  std::vector<std::string> args;                // after argv[0]
  std::optional<std::filesystem::path> folder;  // ours when absent
  // The complete environment, "NAME=value"; ours when absent.
  std::optional<std::vector<std::string>> environment;
  // Written to standard input, which is then closed; /dev/null when absent.
  std::optional<std::string> input;
  // Until standard output closes; the exit is awaited until then too.
  std::chrono::nanoseconds timeout{std::chrono::seconds(10)};
  // How much longer standard error is read once standard output has closed.
  std::chrono::nanoseconds error_grace{std::chrono::seconds(5)};
  // The wait for the exit after both outputs closed lasts until the
  // deadline, and at least this long.
  std::chrono::nanoseconds exit_grace{std::chrono::seconds(5)};
  // Output beyond these sizes is read and dropped, so a flood never blocks
  // the child nor fills memory; `*_truncated` tells that it happened.
  std::size_t output_limit = 16u << 20;  // bytes of standard output kept
  std::size_t error_limit = 1u << 20;    // bytes of standard error kept
};

struct RunOutput {
  std::string output;            // standard output, unchanged bytes, at most the limit
  std::string error;             // standard error, unchanged bytes, at most the limit
  std::optional<int> exit_code;  // none after a death by signal or a time-out
  std::optional<int> signal;     // the signal that ended it
  bool timed_out = false;        // killed at the deadline
  bool output_truncated = false;
  bool error_truncated = false;

  bool succeeded() const { return exit_code == 0; }
};

// Fails only when the program cannot be started ("could not run NAME", with
// the system's error) or, never in practice, cannot be waited for; a time-out
// is a result with `timed_out` set.
base::Result<RunOutput> run_process(const RunRequest& request);

// Ends every program that `run_process` is still waiting for, with all it
// started: its process group is sent SIGTERM, and SIGKILL when it is still
// there after `grace`. For the process's exit, so that nothing it ran
// lives on under init; the waiting threads return as after a time-out.
void end_running_programs(std::chrono::milliseconds grace);

// The process's own environment as "NAME=value" entries.
std::vector<std::string> process_environment();

}  // namespace brisklane::system
