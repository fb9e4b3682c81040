/*
 * Starts a child on pipes and gathers its output without letting one full pipe block the others.
 * run_program sets up the pipes and spawn attributes, closes the child's ends, then loops in poll
 * over non-blocking descriptors, calling drain for output and feed for input. After that it waits
 * for the child to end, and kills its process group if the deadline passes first. Each Fd closes
 * its descriptor on leaving scope, so early returns leave no pipe open.
 */
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <thread>

#include "git/process.hpp"

extern char** environ;

namespace brisklane::git {

namespace {

using Clock = std::chrono::steady_clock;

// Sole owner of one descriptor, with -1 for none. Copying is deleted because two owners would
// close the same number twice, and by then it could belong to another file.
struct Fd {
  int fd = -1;
  Fd() = default;
  explicit Fd(int f) : fd(f) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { reset(); }
  void reset() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};

bool make_pipe(Fd& read_end, Fd& write_end) {
  int p[2];
  // Close-on-exec keeps these ends out of other programs started meanwhile, which could otherwise
  // hold a write end and delay end of file.
  if (::pipe2(p, O_CLOEXEC) != 0) return false;
  read_end.fd = p[0];
  write_end.fd = p[1];
  return true;
}

void set_nonblocking(int fd) {
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// Gives a descriptor that polls readable when the process ends, or -1 where the system cannot give
// one; run_program then falls back to timed sleeps.
int open_pidfd(pid_t pid) {
#ifdef SYS_pidfd_open
  const long fd = ::syscall(SYS_pidfd_open, pid, 0);
  if (fd >= 0) {
    ::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
    return static_cast<int>(fd);
  }
#endif
  (void)pid;
  return -1;
}

// Reads what is there; false at end of file or on a read error (the bytes
// read so far are kept either way).
bool drain(int fd, std::string& into, std::size_t cap, bool& cut) {
  std::array<char, 65536> buf;
  for (;;) {
    const ssize_t n = ::read(fd, buf.data(), buf.size());
    if (n > 0) {
      // Past the cap, bytes are still read but not stored. With a cap of 100 and 90 held, a read
      // of 30 keeps 10 and sets `cut`.
      const std::size_t room = cap > into.size() ? cap - into.size() : 0;
      const std::size_t take = std::min(room, static_cast<std::size_t>(n));
      into.append(buf.data(), take);
      if (take < static_cast<std::size_t>(n)) cut = true;
      continue;
    }
    if (n == 0) return false;
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK;
  }
}

// Writes what the pipe takes without letting a closed reader raise SIGPIPE
// in this process. False once the input is done or cannot be written.
bool feed(int fd, const std::string& input, std::size_t& written) {
  sigset_t pipe_only, old;
  sigemptyset(&pipe_only);
  sigaddset(&pipe_only, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_only, &old);
  bool more = true;
  while (written < input.size()) {
    const ssize_t n = ::write(fd, input.data() + written, input.size() - written);
    if (n > 0) {
      written += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (n < 0 && errno == EPIPE) {
      const timespec zero{0, 0};
      // The failed write leaves SIGPIPE pending while it is blocked; taking it off here, with a
      // zero wait, stops it from being delivered when the old mask returns.
      sigtimedwait(&pipe_only, nullptr, &zero);
    }
    more = false;
    break;
  }
  if (written >= input.size()) more = false;
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return more;
}

int wait_blocking(pid_t pid, int& status) {
  for (;;) {
    const pid_t r = ::waitpid(pid, &status, 0);
    if (r == pid) return 0;
    if (r < 0 && errno == EINTR) continue;
    return errno;
  }
}

void kill_group(pid_t pid) {
  // The child leads its own session and process group; filters and hooks
  // it started share the group and would otherwise hold the pipes open.
  ::kill(-pid, SIGKILL);
  ::kill(pid, SIGKILL);
}

// Rounds up, so 0.3 ms left becomes 1 and not a zero wait that would spin. The one-minute ceiling
// keeps the value within int; callers loop and compute it again.
int ms_until(Clock::time_point when) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(when - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, 60'000));
}

}  // namespace

std::vector<std::string> process_environment() {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) env.emplace_back(*e);
  return env;
}

base::Result<ProgramExit> run_program(const ProgramRun& run) {
  Fd out_r, out_w, err_r, err_w, in_r, in_w;
  if (!make_pipe(out_r, out_w) || !make_pipe(err_r, err_w))
    return base::Result<ProgramExit>::failure("could not create a pipe", errno);
  const bool has_input = !run.input.empty();
  if (has_input && !make_pipe(in_r, in_w))
    return base::Result<ProgramExit>::failure("could not create a pipe", errno);

  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  if (has_input) {
    posix_spawn_file_actions_adddup2(&fa, in_r.fd, 0);
  } else {
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  }
  posix_spawn_file_actions_adddup2(&fa, out_w.fd, 1);
  posix_spawn_file_actions_adddup2(&fa, err_w.fd, 2);
  posix_spawn_file_actions_addchdir_np(&fa, run.folder.c_str());
  // Must follow the dup2 actions, which need the pipe descriptors that this closes.
  posix_spawn_file_actions_addclosefrom_np(&fa, 3);

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // An empty mask and default actions undo what the child would inherit: blocked and ignored
  // signals both survive exec.
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int sig : {SIGPIPE, SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGCHLD, SIGTSTP, SIGTTIN, SIGTTOU})
    sigaddset(&defaults, sig);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr,
                           POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  const std::string program = run.program.string();
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : run.args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const auto& e : run.env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  pid_t pid = -1;
  const int rc = ::posix_spawn(&pid, program.c_str(), &fa, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&attr);
  // The parent's copies of the child's ends must go: while a write end is open here, reading never
  // reaches end of file, and an open read end would hide that the child stopped reading.
  out_w.reset();
  err_w.reset();
  in_r.reset();
  if (rc != 0) return base::Result<ProgramExit>::failure("could not start the program", rc);

  Fd pidfd(open_pidfd(pid));
  set_nonblocking(out_r.fd);
  set_nonblocking(err_r.fd);
  if (has_input) set_nonblocking(in_w.fd);

  const auto start = Clock::now();
  // Compared by subtraction because adding a huge limit to `start` would overflow. Such a limit
  // means no deadline, and poll then waits with -1.
  const bool has_deadline = run.limit < Clock::time_point::max() - start;
  const auto deadline = has_deadline ? start + run.limit : Clock::time_point::max();
  std::optional<Clock::time_point> err_deadline;

  ProgramExit result;
  std::size_t written = 0;
  bool out_open = true, err_open = true, in_open = has_input;
  while (out_open || err_open) {
    auto until = deadline;
    // A background process that inherited standard error can hold it open, so once standard output
    // has closed the earlier of the two bounds applies.
    if (!out_open && err_deadline) until = std::min(until, *err_deadline);
    if (Clock::now() >= until) break;
    std::array<pollfd, 3> fds{};
    nfds_t n = 0;
    int out_i = -1, err_i = -1, in_i = -1;
    if (out_open) fds[out_i = static_cast<int>(n++)] = {out_r.fd, POLLIN, 0};
    if (err_open) fds[err_i = static_cast<int>(n++)] = {err_r.fd, POLLIN, 0};
    if (in_open) fds[in_i = static_cast<int>(n++)] = {in_w.fd, POLLOUT, 0};
    const int ready =
        ::poll(fds.data(), n, until == Clock::time_point::max() ? -1 : ms_until(until));
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    if (out_i >= 0 && fds[out_i].revents) {
      out_open = drain(out_r.fd, result.out, run.stdout_cap, result.out_cut);
      if (!out_open) err_deadline = Clock::now() + run.stderr_grace;
    }
    if (err_i >= 0 && fds[err_i].revents)
      err_open = drain(err_r.fd, result.err, run.stderr_cap, result.err_cut);
    if (in_i >= 0 && fds[in_i].revents) {
      in_open = feed(in_w.fd, run.input, written);
      // Closing the write end is what gives the child end of file on its input.
      if (!in_open) in_w.reset();
    }
  }
  in_w.reset();
  int status = 0;
  if (out_open) {
    kill_group(pid);
    wait_blocking(pid, status);
    result.timed_out = true;
    return result;
  }
  out_r.reset();
  err_r.reset();  // standard error that stays open past its grace keeps what came

  // Wait for the end, bounded by the same deadline.
  for (auto pause = std::chrono::microseconds(100);;) {
    // Asked before the deadline is checked, so a child that has already ended keeps its exit code
    // even when time is up.
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) break;
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      result.wait_error = errno;
      kill_group(pid);
      return result;
    }
    if (Clock::now() >= deadline) {
      kill_group(pid);
      wait_blocking(pid, status);
      result.timed_out = true;
      return result;
    }
    if (pidfd.fd >= 0) {
      pollfd p{pidfd.fd, POLLIN, 0};
      ::poll(&p, 1, deadline == Clock::time_point::max() ? -1 : ms_until(deadline));
    } else {
      std::this_thread::sleep_for(pause);
      // Doubles from 100 microseconds: 200, 400 and on to 6,400, then stays at 10,000.
      pause = std::min(pause * 2, std::chrono::microseconds(10'000));
    }
  }
  if (WIFEXITED(status)) result.code = WEXITSTATUS(status);
  return result;
}

}  // namespace brisklane::git
