#pragma once
// A child program attached to a pseudo-terminal. The interface is what the
// reader loop needs of a platform: non-blocking reads and writes, a handle to
// wait on for I/O and one for the child's exit, resizing, and an orderly end.
// Each platform has one implementation file (`pseudo_console_posix.cpp`).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/result.hpp"

namespace brisklane::pty {

// Grid size in cells and the size of one cell in pixels.
struct WindowSize {
  std::uint16_t columns = 80;
  std::uint16_t lines = 24;
  std::uint16_t cell_width = 8;
  std::uint16_t cell_height = 16;

  bool operator==(const WindowSize&) const = default;
};

struct StartOptions {
  std::string program;                     // absolute path; never looked up on PATH
  std::vector<std::string> args;           // arguments after argv[0]
  std::optional<std::string> arg0;         // argv[0]; the program path when absent
  std::optional<std::string> cwd;          // working folder; ours when absent
  std::map<std::string, std::string> env;  // set over our own environment
  WindowSize size;
};

enum class IoStatus {
  ok,           // `bytes` moved
  would_block,  // nothing can move now; wait on `io_handle`
  closed,       // end of the stream (every holder of the terminal's other side is gone)
  error,        // `os_error` says why
};

struct IoResult {
  IoStatus status = IoStatus::ok;
  std::size_t bytes = 0;
  int os_error = 0;
};

class PseudoConsole {
 public:
  virtual ~PseudoConsole() = default;

  // The child's process id and process-group id (the child leads a session
  // and a group of its own, so both are the same on POSIX).
  virtual std::optional<std::int32_t> pid() const = 0;
  virtual std::optional<std::int32_t> process_group() const = 0;

  // A descriptor that polls readable when output is ready and writable when
  // input can be taken; -1 once closed.
  virtual int io_handle() const = 0;
  // A descriptor that polls readable once the child has ended, or -1 when
  // the platform has none (the loop then asks `try_wait` on a timer).
  virtual int exit_handle() const = 0;

  virtual IoResult read(std::span<char> into) = 0;
  virtual IoResult write(std::span<const char> bytes) = 0;
  virtual base::Result<void> resize(WindowSize size) = 0;

  // Reaps the child when it has ended and answers its exit code (death by
  // signal n gives 128 + n); empty while it runs. Answers the same code again
  // on later calls.
  virtual std::optional<int> try_wait() = 0;

  // Closes the terminal and hangs up the child's process group; after
  // `grace` (or as soon as the child has ended) ends the group and every
  // program the child started, SIGKILL for what outlives a short SIGTERM
  // grace, and reaps the child. A child that already ended by itself is only
  // reaped: what it left running was meant to stay. Safe to call twice.
  virtual void close(std::chrono::milliseconds grace) = 0;
};

// Waits until every pseudo-terminal this process opened has been closed
// (its programs ended, the child reaped), at most `limit`; true when none is
// left. For the end of the program: reader loops close theirs on detached
// threads, which would otherwise die with the process halfway through.
bool wait_for_open_consoles(std::chrono::milliseconds limit);

// Checks the options and starts the program in a new pseudo-terminal.
// Failures to change folder or to execute the program are reported here,
// with the system's error, not as an early exit of the child.
base::Result<std::unique_ptr<PseudoConsole>> start_pseudo_console(const StartOptions& options);

// The parts of start-up that need no system calls, kept apart for testing.

// "Exited with n" gives n; "killed by signal n" gives 128 + n.
int exit_code_from_wait_status(int status);

// An error when the options cannot be passed to a program intact: a relative
// program path, a NUL byte in any text, an empty variable name or one with '='.
std::optional<base::Error> check_start_options(const StartOptions& options);

// Our environment (NAME=value entries) with `overlay` set over it. Names are
// compared case-sensitively; entries without '=' are dropped; order is ours,
// then the overlay's new names in map order.
std::vector<std::string> build_environment(const std::vector<std::string>& inherited,
                                           const std::map<std::string, std::string>& overlay);

// The process's own environment as NAME=value entries.
std::vector<std::string> current_environment();

}  // namespace brisklane::pty
