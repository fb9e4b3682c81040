#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>

#include "system/run_process.hpp"

extern char** environ;

namespace brisklane::system {
namespace {

using Clock = std::chrono::steady_clock;

struct Fd {
  int fd = -1;
  Fd() = default;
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
  if (::pipe2(p, O_CLOEXEC) != 0) return false;
  read_end.fd = p[0];
  write_end.fd = p[1];
  return true;
}

void set_nonblocking(int fd) {
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// Reads what is there; false at end of file or on a read error (the bytes
// read so far are kept either way).
bool drain(int fd, std::string& into, std::size_t limit, bool& truncated) {
  char buf[64 * 1024];
  while (true) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      const std::size_t room = limit - std::min(limit, into.size());
      into.append(buf, std::min(room, std::size_t(n)));
      if (std::size_t(n) > room) truncated = true;  // read on, so the writer never blocks
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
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
      written += std::size_t(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (n < 0 && errno == EPIPE) {
      const timespec zero{0, 0};
      sigtimedwait(&pipe_only, nullptr, &zero);  // take the pending signal back
    }
    more = false;
    break;
  }
  if (written >= input.size()) more = false;
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return more;
}

int open_pidfd(pid_t pid) {
#ifdef SYS_pidfd_open
  const long fd = ::syscall(SYS_pidfd_open, pid, 0);
  if (fd >= 0) {
    ::fcntl(int(fd), F_SETFD, FD_CLOEXEC);
    return int(fd);
  }
#endif
  (void)pid;
  return -1;
}

int ms_until(Clock::time_point when) {
  if (when == Clock::time_point::max()) return -1;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(when - Clock::now()).count();
  return int(std::clamp<long long>(left, 0, 60'000));
}

Clock::time_point after(Clock::time_point from, std::chrono::nanoseconds span) {
  if (span.count() < 0) return from;
  if (span >= Clock::time_point::max() - from) return Clock::time_point::max();
  return from + std::chrono::duration_cast<Clock::duration>(span);
}

// The children being waited for, by process id (each leads its group). A
// child leaves the set before it is reaped, so an id in it never names a
// recycled process.
struct Running {
  std::mutex mutex;
  std::condition_variable emptied;
  std::set<pid_t> pids;
};

Running& running() {
  static Running* r = new Running;  // outlives every job thread at exit
  return *r;
}

void track(pid_t pid) {
  std::lock_guard lock(running().mutex);
  running().pids.insert(pid);
}

void untrack(pid_t pid) {
  std::lock_guard lock(running().mutex);
  running().pids.erase(pid);
  if (running().pids.empty()) running().emptied.notify_all();
}

// Kills the whole group (the child leads it and is not reaped yet, so the
// group id names nothing else) and reaps the child.
void kill_and_reap(pid_t pid, RunOutput& out) {
  ::kill(-pid, SIGKILL);
  ::kill(pid, SIGKILL);
  untrack(pid);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  out.timed_out = true;
  out.exit_code.reset();
  out.signal.reset();
}

}  // namespace

void end_running_programs(std::chrono::milliseconds grace) {
  Running& r = running();
  std::unique_lock lock(r.mutex);
  for (pid_t pid : r.pids) ::kill(-pid, SIGTERM);
  if (r.emptied.wait_for(lock, grace, [&] { return r.pids.empty(); })) return;
  for (pid_t pid : r.pids) ::kill(-pid, SIGKILL);
}

std::vector<std::string> process_environment() {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) env.emplace_back(*e);
  return env;
}

base::Result<RunOutput> run_process(const RunRequest& request) {
  using R = base::Result<RunOutput>;
  const std::string name = request.program.filename().string();
  if (!request.program.is_absolute())
    return R::failure("could not run " + name + ": not an absolute program path");
  const std::string program = request.program.string();
  std::vector<std::string> texts = {program};
  texts.insert(texts.end(), request.args.begin(), request.args.end());
  std::vector<std::string> env_texts;
  if (request.environment) env_texts = *request.environment;
  for (const auto* list : {&texts, &env_texts})
    for (const std::string& t : *list)
      if (t.find('\0') != std::string::npos)
        return R::failure("could not run " + name + ": an argument holds a NUL byte");

  Fd out_r, out_w, err_r, err_w, in_r, in_w;
  if (!make_pipe(out_r, out_w) || !make_pipe(err_r, err_w) ||
      (request.input && !make_pipe(in_r, in_w)))
    return R::failure("could not run " + name, errno);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (request.input)
    posix_spawn_file_actions_adddup2(&actions, in_r.fd, STDIN_FILENO);
  else
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out_w.fd, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err_w.fd, STDERR_FILENO);
  // Nothing else of ours reaches the program, whether or not it was opened
  // close-on-exec.
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  std::string folder;
  if (request.folder) {
    folder = request.folder->string();
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  }
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int sig : {SIGPIPE, SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGCHLD, SIGTSTP, SIGTTIN, SIGTTOU})
    sigaddset(&defaults, sig);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  // A session of its own: no controlling terminal, so nothing can prompt on
  // the user's terminal, and a process group whose id is the child's, which
  // a time-out kills as a whole.
  posix_spawnattr_setflags(&attr,
                           POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  std::vector<char*> argv;
  for (std::string& t : texts) argv.push_back(t.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& e : env_texts) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t pid = -1;
  const int rc = ::posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(),
                               request.environment ? envp.data() : environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  out_w.reset();
  err_w.reset();
  in_r.reset();
  if (rc != 0) return R::failure("could not run " + name, rc);
  track(pid);

  set_nonblocking(out_r.fd);
  set_nonblocking(err_r.fd);
  if (request.input) set_nonblocking(in_w.fd);
  const std::string no_input;
  const std::string& input = request.input ? *request.input : no_input;

  RunOutput out;
  const auto deadline = after(Clock::now(), request.timeout);
  std::optional<Clock::time_point> error_until;
  std::size_t written = 0;
  bool out_open = true, err_open = true, in_open = request.input.has_value();
  if (in_open && input.empty()) {
    in_w.reset();
    in_open = false;
  }
  // Standard output until it closes or the deadline passes; standard error
  // meanwhile, and a grace longer once standard output has closed.
  while (out_open || err_open) {
    auto until = deadline;
    if (!out_open && error_until) until = std::min(until, *error_until);
    if (Clock::now() >= until) break;
    pollfd fds[3];
    nfds_t n = 0;
    int out_i = -1, err_i = -1, in_i = -1;
    if (out_open) fds[out_i = int(n++)] = {out_r.fd, POLLIN, 0};
    if (err_open) fds[err_i = int(n++)] = {err_r.fd, POLLIN, 0};
    if (in_open) fds[in_i = int(n++)] = {in_w.fd, POLLOUT, 0};
    const int ready = ::poll(fds, n, ms_until(until));
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    if (out_i >= 0 && fds[out_i].revents) {
      out_open = drain(out_r.fd, out.output, request.output_limit, out.output_truncated);
      if (!out_open) error_until = after(Clock::now(), request.error_grace);
    }
    if (err_i >= 0 && fds[err_i].revents)
      err_open = drain(err_r.fd, out.error, request.error_limit, out.error_truncated);
    if (in_i >= 0 && fds[in_i].revents) {
      in_open = feed(in_w.fd, input, written);
      if (!in_open) in_w.reset();
    }
  }
  in_w.reset();
  if (out_open) {
    kill_and_reap(pid, out);
    return out;
  }
  const bool error_left_open = err_open;  // what came before the grace is kept
  out_r.reset();
  err_r.reset();

  // The exit: a program that closed its outputs and lingers is ended at the
  // deadline, but not sooner than a grace after the outputs closed. It is
  // looked at without reaping, so that its group id stays ours meanwhile.
  const auto exit_by = std::max(deadline, after(Clock::now(), request.exit_grace));
  Fd pidfd;
  pidfd.fd = open_pidfd(pid);
  auto pause = std::chrono::milliseconds(1);
  while (true) {
    siginfo_t info{};
    const int w = ::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT);
    if (w == 0 && info.si_pid == pid) break;
    if (w < 0 && errno == EINTR) continue;
    if (w < 0) break;
    if (Clock::now() >= exit_by) {
      kill_and_reap(pid, out);
      return out;
    }
    if (pidfd.fd >= 0) {
      pollfd p{pidfd.fd, POLLIN, 0};
      ::poll(&p, 1, ms_until(exit_by));
    } else {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(exit_by - Clock::now());
      std::this_thread::sleep_for(std::clamp(left, std::chrono::milliseconds(1), pause));
      pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
  }
  // Whatever it left behind holding standard error goes with it.
  if (error_left_open) ::kill(-pid, SIGKILL);
  untrack(pid);
  int status = 0;
  pid_t reaped = -1;
  do {
    reaped = ::waitpid(pid, &status, 0);
  } while (reaped < 0 && errno == EINTR);
  if (reaped != pid) {
    const int e = errno;
    ::kill(-pid, SIGKILL);
    return R::failure("could not wait for " + name, e);
  }
  if (WIFEXITED(status)) out.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) out.signal = WTERMSIG(status);
  return out;
}

}  // namespace brisklane::system
