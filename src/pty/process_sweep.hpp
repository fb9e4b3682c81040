#pragma once
// Ending what a shell leaves behind. Hanging up a terminal only signals the
// processes still attached to it; programs the shell started in sessions of
// their own, or that ignore the hangup, would live on. The sweep notes the
// shell's descendants and the members of its session before the hangup
// (after it they are orphans and no longer found below the shell), then
// ends those still running: SIGTERM, and SIGKILL for what outlives a grace.

#include <chrono>
#include <cstdint>
#include <vector>

namespace brisklane::pty {

class ProcessSweep {
 public:
  // Notes every process below `shell` and every member of its session or
  // process group; the shell itself is not noted. The shell must be our
  // child and not yet reaped, so that its pid cannot name another process.
  static ProcessSweep capture(std::int32_t shell);
  // The shell has been reaped: its pid names nothing of ours any more.
  void shell_reaped() { shell_held_ = false; }

  ProcessSweep() = default;
  ProcessSweep(ProcessSweep&& other) noexcept;
  ProcessSweep& operator=(ProcessSweep&& other) noexcept;
  ProcessSweep(const ProcessSweep&) = delete;
  ProcessSweep& operator=(const ProcessSweep&) = delete;
  ~ProcessSweep();

  // Adds processes started meanwhile below the noted ones (and below the
  // shell or in its session while the shell is not reaped), then sends
  // `signal` to every noted process still running. A terminating signal
  // is followed by SIGCONT so that a stopped process acts on it.
  void signal_all(int signal);

  // Waits until every noted process has ended or `limit` has passed; true
  // when none is left.
  bool wait_all(std::chrono::milliseconds limit);

  // SIGTERM; after `grace`, SIGKILL for every survivor.
  void end(std::chrono::milliseconds grace);

  std::size_t size() const { return tracked_.size(); }

 private:
  struct Tracked {
    std::int32_t pid = 0;
    std::uint64_t start_time = 0;
    int pidfd = -1;  // names the process without a pid-reuse race; -1 without one
    bool ended = false;
  };
  bool running(Tracked& t);
  void note(std::int32_t pid, std::uint64_t start_time);
  void rescan();

  std::int32_t shell_ = 0;
  bool shell_held_ = false;
  std::vector<Tracked> tracked_;
};

}  // namespace brisklane::pty
