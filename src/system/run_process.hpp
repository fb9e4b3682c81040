#pragma once
// Runs a command-line program to its end and collects what it prints: an
// absolute program path with an argument vector (no shell), standard input
// from /dev/null, a process group of its own, bounded output, and a deadline
// after which the whole group is killed. The child is always reaped. For
// job threads: it blocks until the program is done or the deadline passes.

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
  // Until standard output closes.
  std::chrono::milliseconds timeout{10'000};
  // How much longer standard error is read once standard output has closed.
  std::chrono::milliseconds error_grace{5'000};
  // The wait for the exit after both outputs closed lasts until the
  // deadline, and at least this long.
  std::chrono::milliseconds exit_grace{5'000};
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
// the system's error); a time-out is a result with `timed_out` set.
base::Result<RunOutput> run_process(const RunRequest& request);

}  // namespace brisklane::system
