#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <thread>
#include <utility>

#include "log/log.hpp"
#include "pty/process_sweep.hpp"
#include "system/processes.hpp"

namespace brisklane::pty {
namespace {

constexpr std::string_view kTarget = "brisklane::pty";
// Descriptors are a shared budget of the whole program; past this many, the
// rest are named by pid and start time.
constexpr std::size_t kMaxPidfds = 256;
// A shell that forks without end cannot make the sweep grow without bound.
constexpr std::size_t kMaxTracked = 65536;

int open_pidfd(std::int32_t pid) {
#ifdef SYS_pidfd_open
  return int(::syscall(SYS_pidfd_open, pid, 0));
#else
  (void)pid;
  return -1;
#endif
}

bool pidfd_signal(int pidfd, int signal) {
#ifdef SYS_pidfd_send_signal
  return ::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0) == 0;
#else
  (void)pidfd;
  (void)signal;
  errno = ENOSYS;
  return false;
#endif
}

bool same_process_running(std::int32_t pid, std::uint64_t start_time) {
  auto now = system::read_process(pid);
  return now && now->start_time == start_time && !now->ended();
}

}  // namespace

ProcessSweep::ProcessSweep(ProcessSweep&& other) noexcept
    : shell_(other.shell_), shell_held_(other.shell_held_), tracked_(std::move(other.tracked_)) {
  other.tracked_.clear();
}

ProcessSweep& ProcessSweep::operator=(ProcessSweep&& other) noexcept {
  if (this != &other) {
    for (Tracked& t : tracked_)
      if (t.pidfd >= 0) ::close(t.pidfd);
    shell_ = other.shell_;
    shell_held_ = other.shell_held_;
    tracked_ = std::move(other.tracked_);
    other.tracked_.clear();
  }
  return *this;
}

ProcessSweep::~ProcessSweep() {
  for (Tracked& t : tracked_)
    if (t.pidfd >= 0) ::close(t.pidfd);
}

ProcessSweep ProcessSweep::capture(std::int32_t shell) {
  ProcessSweep sweep;
  sweep.shell_ = shell;
  sweep.shell_held_ = true;
  sweep.rescan();
  return sweep;
}

void ProcessSweep::note(std::int32_t pid, std::uint64_t start_time) {
  if (pid == shell_ || pid == ::getpid() || tracked_.size() >= kMaxTracked) return;
  for (const Tracked& t : tracked_)
    if (t.pid == pid && t.start_time == start_time) return;
  Tracked t{pid, start_time, -1, false};
  std::size_t open = std::count_if(tracked_.begin(), tracked_.end(),
                                   [](const Tracked& x) { return x.pidfd >= 0; });
  if (open < kMaxPidfds) {
    t.pidfd = open_pidfd(pid);
    // The descriptor may name a newer process that took the pid: it counts
    // only when the start time still matches after it was opened.
    if (t.pidfd >= 0 && !same_process_running(pid, start_time)) {
      ::close(t.pidfd);
      return;
    }
  }
  tracked_.push_back(t);
}

void ProcessSweep::rescan() {
  const std::vector<system::ProcessEntry> table = system::read_process_table();
  std::vector<std::int32_t> roots;
  // The shell's pid stays ours until it is reaped, so its session, group
  // and children are its own.
  if (shell_held_) roots.push_back(shell_);
  for (Tracked& t : tracked_)
    if (running(t)) roots.push_back(t.pid);
  for (const system::ProcessEntry& e : system::descendants_in(table, roots))
    if (!e.ended()) note(e.pid, e.start_time);
  if (shell_held_)
    for (const system::ProcessEntry& e : table)
      if ((e.session == shell_ || e.group == shell_) && !e.ended()) note(e.pid, e.start_time);
}

bool ProcessSweep::running(Tracked& t) {
  if (t.ended) return false;
  if (t.pidfd >= 0) {
    struct pollfd p = {t.pidfd, POLLIN, 0};
    // Readable once the process has ended (a zombie counts as ended).
    if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR))) t.ended = true;
  } else if (!same_process_running(t.pid, t.start_time)) {
    t.ended = true;
  }
  return !t.ended;
}

void ProcessSweep::signal_all(int signal) {
  rescan();
  for (Tracked& t : tracked_) {
    if (!running(t)) continue;
    auto send = [&](int sig) {
      if (t.pidfd >= 0) {
        if (pidfd_signal(t.pidfd, sig) || errno != ENOSYS) return;
      }
      // Without a descriptor: checked just before, so a reused pid is
      // unlikely to be hit; that narrow gap is the platform's.
      if (same_process_running(t.pid, t.start_time)) ::kill(t.pid, sig);
    };
    send(signal);
    if (signal != SIGKILL && signal != SIGCONT) send(SIGCONT);
  }
}

bool ProcessSweep::wait_all(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    bool any = false;
    for (Tracked& t : tracked_) any = running(t) || any;
    if (!any) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void ProcessSweep::end(std::chrono::milliseconds grace) {
  signal_all(SIGTERM);
  if (wait_all(grace)) return;
  std::size_t left =
      std::count_if(tracked_.begin(), tracked_.end(), [](const Tracked& t) { return !t.ended; });
  log::debug(kTarget, "{} process(es) outlived SIGTERM; killing them", left);
  signal_all(SIGKILL);
}

}  // namespace brisklane::pty
