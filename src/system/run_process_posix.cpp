#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include "system/run_process.hpp"

extern char** environ;

namespace brisklane::system {
namespace {

using Clock = std::chrono::steady_clock;

struct Pipe {
  int read = -1;
  int write = -1;
  ~Pipe() {
    if (read >= 0) ::close(read);
    if (write >= 0) ::close(write);
  }
};

// One output being read: what is kept, and whether the pipe is still open.
struct Stream {
  int fd = -1;
  std::string* into = nullptr;
  std::size_t limit = 0;
  bool* truncated = nullptr;

  // Reads what is there; false once the pipe is closed or failed.
  bool drain() {
    char buf[64 * 1024];
    while (true) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n > 0) {
        const std::size_t room = limit - std::min(limit, into->size());
        into->append(buf, std::min(room, std::size_t(n)));
        if (std::size_t(n) > room) *truncated = true;  // read on, so the writer never blocks
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
      return false;
    }
  }
};

int poll_ms(Clock::time_point until) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
  return int(std::clamp<std::int64_t>(left.count() + 1, 0, 60'000));
}

// Polls the open streams until each is closed or `until` passes; closes
// and forgets the streams it finishes. `stop_after_first` ends the wait when
// stream 0 closes.
void read_until(Stream* streams, std::size_t count, Clock::time_point until,
                bool stop_after_first) {
  while (true) {
    pollfd fds[2];
    std::size_t map[2];
    nfds_t n = 0;
    for (std::size_t i = 0; i < count; ++i)
      if (streams[i].fd >= 0) {
        fds[n] = {streams[i].fd, POLLIN, 0};
        map[n++] = i;
      }
    if (n == 0) return;
    if (stop_after_first && streams[0].fd < 0) return;
    if (Clock::now() >= until) return;
    const int rc = ::poll(fds, n, poll_ms(until));
    if (rc < 0 && errno != EINTR) return;
    for (nfds_t k = 0; rc > 0 && k < n; ++k) {
      if (!fds[k].revents) continue;
      Stream& s = streams[map[k]];
      if (!s.drain()) {
        ::close(s.fd);
        s.fd = -1;
      }
    }
  }
}

void record_status(int status, RunOutput& out) {
  if (WIFEXITED(status)) out.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) out.signal = WTERMSIG(status);
}

// Kills the whole group (the child leads it and is not reaped yet, so the
// group id names nothing else) and reaps the child.
void kill_and_reap(pid_t pid, RunOutput& out) {
  ::kill(-pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  out.timed_out = true;
  out.exit_code.reset();
  out.signal.reset();
}

}  // namespace

base::Result<RunOutput> run_process(const RunRequest& request) {
  const std::string name = request.program.filename().string();
  if (!request.program.is_absolute())
    return base::Result<RunOutput>::failure("could not run " + name +
                                            ": not an absolute program path");
  const std::string program = request.program.string();
  std::vector<std::string> texts = {program};
  texts.insert(texts.end(), request.args.begin(), request.args.end());
  for (const std::string& t : texts)
    if (t.find('\0') != std::string::npos)
      return base::Result<RunOutput>::failure("could not run " + name +
                                              ": an argument holds a NUL byte");

  Pipe out_pipe, err_pipe;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0)
    return base::Result<RunOutput>::failure("could not run " + name, errno);
  out_pipe.read = fds[0];
  out_pipe.write = fds[1];
  if (::pipe2(fds, O_CLOEXEC) != 0)
    return base::Result<RunOutput>::failure("could not run " + name, errno);
  err_pipe.read = fds[0];
  err_pipe.write = fds[1];

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe.write, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err_pipe.write, STDERR_FILENO);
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
  for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD}) sigaddset(&defaults, sig);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr,
                           POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  std::vector<char*> argv;
  for (std::string& t : texts) argv.push_back(t.data());
  argv.push_back(nullptr);

  pid_t pid = -1;
  const int rc = ::posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) return base::Result<RunOutput>::failure("could not run " + name, rc);

  ::close(out_pipe.write);
  out_pipe.write = -1;
  ::close(err_pipe.write);
  err_pipe.write = -1;
  ::fcntl(out_pipe.read, F_SETFL, O_NONBLOCK);
  ::fcntl(err_pipe.read, F_SETFL, O_NONBLOCK);

  RunOutput out;
  Stream streams[2] = {{out_pipe.read, &out.output, request.output_limit, &out.output_truncated},
                       {err_pipe.read, &out.error, request.error_limit, &out.error_truncated}};
  out_pipe.read = err_pipe.read = -1;  // the streams own them now
  struct CloseStreams {
    Stream* streams;
    ~CloseStreams() {
      for (int i = 0; i < 2; ++i)
        if (streams[i].fd >= 0) ::close(streams[i].fd);
    }
  } close_streams{streams};
  const auto deadline = Clock::now() + request.timeout;

  // Standard output, and standard error meanwhile, until the deadline.
  read_until(streams, 2, deadline, true);
  if (streams[0].fd >= 0) {
    kill_and_reap(pid, out);
    return out;
  }
  // Standard error a little longer; what is not closed by then is left.
  read_until(streams, 2, Clock::now() + request.error_grace, false);
  const bool error_left_open = streams[1].fd >= 0;
  const auto outputs_closed = Clock::now();

  // The exit: a program that closed its outputs and lingers is ended at the
  // deadline, but not sooner than a grace after the outputs closed. It is
  // looked at without reaping, so that its group id stays ours meanwhile.
  const auto exit_by = std::max(deadline, outputs_closed + request.exit_grace);
  auto pause = std::chrono::milliseconds(1);
  while (true) {
    siginfo_t info{};
    const int rc = ::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT);
    if (rc == 0 && info.si_pid == pid) break;
    if (rc < 0 && errno != EINTR) break;
    if (Clock::now() >= exit_by) {
      kill_and_reap(pid, out);
      return out;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(exit_by - Clock::now());
    std::this_thread::sleep_for(std::clamp(left, std::chrono::milliseconds(1), pause));
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
  // Whatever it left behind holding standard error goes with it.
  if (error_left_open) ::kill(-pid, SIGKILL);
  int status = 0;
  pid_t reaped = -1;
  do {
    reaped = ::waitpid(pid, &status, 0);
  } while (reaped < 0 && errno == EINTR);
  if (reaped != pid) return base::Result<RunOutput>::failure("could not wait for " + name, errno);
  record_status(status, out);
  return out;
}

}  // namespace brisklane::system
