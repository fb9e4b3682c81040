// POSIX pseudo-terminal: the child leads a new session with the terminal's
// slave side as its controlling terminal on fds 0, 1 and 2.

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "log/log.hpp"
#include "pty/process_sweep.hpp"
#include "pty/pseudo_console.hpp"

namespace brisklane::pty {
namespace {

constexpr std::string_view kTarget = "brisklane::pty";
// How long programs get to end after SIGTERM before they are killed.
constexpr std::chrono::milliseconds kTermGrace{200};

// Consoles not yet closed, for `wait_for_open_consoles`.
struct OpenConsoles {
  std::mutex mutex;
  std::condition_variable changed;
  std::size_t count = 0;
};
OpenConsoles& open_consoles() {
  static OpenConsoles* registry = new OpenConsoles;  // never destroyed: loops may outlive main
  return *registry;
}

int retry_close(int fd) {
  // Linux releases the descriptor even when close reports EINTR: never retry.
  return fd >= 0 ? ::close(fd) : 0;
}

// Moves `fd` to a number of 3 or more (close-on-exec), so the child's dup2
// onto 0/1/2 never meets one of our own descriptors there.
int above_stdio(int fd) {
  if (fd < 0 || fd > 2) return fd;
  int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  int saved = errno;
  ::close(fd);
  errno = saved;
  return moved;
}

struct Fd {
  int fd = -1;
  Fd() = default;
  explicit Fd(int f) : fd(f) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { reset(); }
  void reset(int f = -1) {
    retry_close(fd);
    fd = f;
  }
  int release() { return std::exchange(fd, -1); }
};

// What the child reports through the close-on-exec pipe when a step fails.
struct ChildFailure {
  int stage;  // kStageChdir or kStageExec
  int error;
};
constexpr int kStageSetup = 1;
constexpr int kStageChdir = 2;
constexpr int kStageExec = 3;

// Only async-signal-safe calls from here on: the child shares our memory, and
// other threads may hold locks (malloc's among them).
[[noreturn]] void child_fail(int report_fd, int stage) {
  ChildFailure f{stage, errno};
  ssize_t r;
  do {
    r = ::write(report_fd, &f, sizeof f);
  } while (r < 0 && errno == EINTR);
  ::_exit(127);
}

void close_all_but(int keep, int max_fd) {
  bool done = false;
#ifdef SYS_close_range
  if (keep > 3)
    done = ::syscall(SYS_close_range, 3u, unsigned(keep - 1), 0u) == 0;
  else
    done = true;
  done = done && ::syscall(SYS_close_range, unsigned(keep + 1), ~0u, 0u) == 0;
#endif
  if (!done)
    for (int fd = 3; fd < max_fd; ++fd)
      if (fd != keep) ::close(fd);
}

[[noreturn]] void run_child(int slave, int report_fd, int max_fd, const char* cwd,
                            const char* program, char* const* argv, char* const* envp) {
  struct sigaction dfl = {};
  dfl.sa_handler = SIG_DFL;
  for (int sig = 1; sig < NSIG; ++sig)
    if (sig != SIGKILL && sig != SIGSTOP) ::sigaction(sig, &dfl, nullptr);

  if (::setsid() < 0) child_fail(report_fd, kStageSetup);
  if (::ioctl(slave, TIOCSCTTY, 0) < 0) child_fail(report_fd, kStageSetup);
  for (int target = 0; target < 3; ++target)
    if (::dup2(slave, target) < 0) child_fail(report_fd, kStageSetup);
  if (cwd && ::chdir(cwd) < 0) child_fail(report_fd, kStageChdir);
  close_all_but(report_fd, max_fd);

  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::execve(program, argv, envp);
  child_fail(report_fd, kStageExec);
}

struct ChildStart {
  int slave;
  int report_fd;
  int max_fd;
  const char* cwd;
  const char* program;
  char* const* argv;
  char* const* envp;
};

int child_entry(void* arg) {
  const auto* c = static_cast<const ChildStart*>(arg);
  run_child(c->slave, c->report_fd, c->max_fd, c->cwd, c->program, c->argv, c->envp);
}

// The child borrows our memory until it has exec'd (we are suspended till
// then), so starting a shell does not copy the page tables of a process
// holding fonts, atlases and scrollback. It runs on a stack of its own.
constexpr std::size_t kChildStackSize = 256 * 1024;

pid_t start_child(ChildStart& start) {
  void* stack = ::mmap(nullptr, kChildStackSize, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (stack == MAP_FAILED) return -1;
  pid_t pid = ::clone(child_entry, static_cast<char*>(stack) + kChildStackSize,
                      CLONE_VM | CLONE_VFORK | SIGCHLD, &start);
  const int saved = errno;
  ::munmap(stack, kChildStackSize);
  errno = saved;
  return pid;
}

class PosixPseudoConsole final : public PseudoConsole {
 public:
  PosixPseudoConsole(int master, pid_t pid, int pidfd) : master_(master), pid_(pid), pidfd_(pidfd) {
    std::lock_guard lock(open_consoles().mutex);
    open_consoles().count += 1;
  }
  ~PosixPseudoConsole() override { close(std::chrono::milliseconds(2000)); }

  std::optional<std::int32_t> pid() const override { return pid_; }
  std::optional<std::int32_t> process_group() const override { return pid_; }
  int io_handle() const override { return master_; }
  int exit_handle() const override { return pidfd_; }

  IoResult read(std::span<char> into) override {
    if (master_ < 0) return {IoStatus::closed};
    for (;;) {
      ssize_t n = ::read(master_, into.data(), into.size());
      if (n > 0) return {IoStatus::ok, std::size_t(n)};
      if (n == 0) return {IoStatus::closed};
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return {IoStatus::would_block};
      // EIO: the last holder of the slave side has closed it.
      if (errno == EIO) return {IoStatus::closed};
      return {IoStatus::error, 0, errno};
    }
  }

  IoResult write(std::span<const char> bytes) override {
    if (master_ < 0) return {IoStatus::closed};
    for (;;) {
      ssize_t n = ::write(master_, bytes.data(), bytes.size());
      if (n >= 0) return {IoStatus::ok, std::size_t(n)};
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return {IoStatus::would_block};
      if (errno == EIO) return {IoStatus::closed};
      return {IoStatus::error, 0, errno};
    }
  }

  base::Result<void> resize(WindowSize size) override {
    if (master_ < 0) return base::Error{"the terminal is closed"};
    struct winsize ws = to_winsize(size);
    if (::ioctl(master_, TIOCSWINSZ, &ws) < 0)
      return base::Error{"cannot resize the terminal", errno};
    return {};
  }

  std::optional<int> try_wait() override {
    if (exit_code_) return exit_code_;
    int status = 0;
    pid_t r;
    do {
      r = ::waitpid(pid_, &status, WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == 0) return std::nullopt;
    if (r < 0) {
      // Someone else reaped it (SIGCHLD ignored, or a stray wait): the code is lost.
      log::warn(kTarget, "cannot wait for process {}: {}", pid_, base::os_error_text(errno));
      exit_code_ = -1;
    } else {
      exit_code_ = exit_code_from_wait_status(status);
    }
    close_pidfd();
    return exit_code_;
  }

  void close(std::chrono::milliseconds grace) override {
    end_programs(grace);
    if (counted_) {
      counted_ = false;
      std::lock_guard lock(open_consoles().mutex);
      open_consoles().count -= 1;
      open_consoles().changed.notify_all();
    }
  }

  static struct winsize to_winsize(WindowSize s) {
    struct winsize ws = {};
    ws.ws_col = s.columns;
    ws.ws_row = s.lines;
    ws.ws_xpixel = std::uint16_t(std::min<unsigned>(unsigned(s.columns) * s.cell_width, 0xffff));
    ws.ws_ypixel = std::uint16_t(std::min<unsigned>(unsigned(s.lines) * s.cell_height, 0xffff));
    return ws;
  }

 private:
  void end_programs(std::chrono::milliseconds grace) {
    if (exit_code_ || pid_ <= 0) {
      retry_close(master_);
      master_ = -1;
      close_pidfd();
      return;
    }
    // Noted while the shell still holds them: once it ends, what it started
    // is orphaned and no longer found below it. The shell stays unreaped
    // until the end, so its pid and group id cannot be reused meanwhile.
    ProcessSweep sweep = ProcessSweep::capture(pid_);
    retry_close(master_);
    master_ = -1;
    ::kill(-pid_, SIGHUP);
    ::kill(-pid_, SIGCONT);  // a stopped process handles the hangup only once continued
    if (!wait_for_end(grace))
      log::warn(kTarget, "process {} outlived its hangup; ending its group", pid_);
    // What the hangup left: the group, then every program the shell started.
    ::kill(-pid_, SIGTERM);
    ::kill(-pid_, SIGCONT);
    sweep.signal_all(SIGTERM);
    auto deadline = std::chrono::steady_clock::now() + kTermGrace;
    bool ended = wait_for_end(kTermGrace);
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    ended = sweep.wait_all(std::max(left, std::chrono::milliseconds(0))) && ended;
    if (!ended) {
      ::kill(-pid_, SIGKILL);
      ::kill(pid_, SIGKILL);
      sweep.signal_all(SIGKILL);
    }
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    exit_code_ = exit_code_from_wait_status(status);
    sweep.shell_reaped();
    close_pidfd();
  }

  // Whether the child has ended, without reaping it.
  bool ended_unreaped() {
    siginfo_t info = {};
    int r;
    do {
      r = ::waitid(P_PID, id_t(pid_), &info, WEXITED | WNOHANG | WNOWAIT);
    } while (r < 0 && errno == EINTR);
    // An error means someone else reaped it.
    return r < 0 || info.si_pid == pid_;
  }

  // Waits up to `grace` for the child to end; it is left to be reaped.
  bool wait_for_end(std::chrono::milliseconds grace) {
    auto deadline = std::chrono::steady_clock::now() + grace;
    for (;;) {
      if (ended_unreaped()) return true;
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      if (pidfd_ >= 0) {
        struct pollfd p = {pidfd_, POLLIN, 0};
        ::poll(&p, 1, int(std::min<long long>(left.count(), INT_MAX)));
      } else {
        std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(5)));
      }
    }
  }

  void close_pidfd() {
    retry_close(pidfd_);
    pidfd_ = -1;
  }

  int master_;
  pid_t pid_;
  int pidfd_;
  std::optional<int> exit_code_;
  bool counted_ = true;  // among the open consoles
};

char* mutable_chars(std::string& s) {
  return s.data();
}

}  // namespace

bool wait_for_open_consoles(std::chrono::milliseconds limit) {
  OpenConsoles& open = open_consoles();
  std::unique_lock lock(open.mutex);
  return open.changed.wait_for(lock, limit, [&] { return open.count == 0; });
}

base::Result<std::unique_ptr<PseudoConsole>> start_pseudo_console(const StartOptions& options) {
  if (auto bad = check_start_options(options)) return *bad;

  // Everything the child needs is built before it starts: it may not allocate.
  std::string program = options.program;
  std::vector<std::string> arg_store;
  arg_store.reserve(options.args.size() + 1);
  arg_store.push_back(options.arg0.value_or(options.program));
  arg_store.insert(arg_store.end(), options.args.begin(), options.args.end());
  std::vector<std::string> env_store = build_environment(current_environment(), options.env);
  std::vector<char*> argv, envp;
  for (auto& a : arg_store) argv.push_back(mutable_chars(a));
  argv.push_back(nullptr);
  for (auto& e : env_store) envp.push_back(mutable_chars(e));
  envp.push_back(nullptr);
  std::string cwd = options.cwd.value_or(std::string());
  const char* cwd_ptr = options.cwd ? cwd.c_str() : nullptr;

  Fd master(above_stdio(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC)));
  if (master.fd < 0) return base::Error{"cannot open a pseudo-terminal", errno};
  ::fcntl(master.fd, F_SETFD, FD_CLOEXEC);
  if (::grantpt(master.fd) < 0 || ::unlockpt(master.fd) < 0)
    return base::Error{"cannot unlock the pseudo-terminal", errno};
  Fd slave(::ioctl(master.fd, TIOCGPTPEER, O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (slave.fd < 0) {
    char name[128];
    if (::ptsname_r(master.fd, name, sizeof name) != 0)
      return base::Error{"cannot name the pseudo-terminal", errno};
    slave.reset(::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (slave.fd < 0) return base::Error{"cannot open the pseudo-terminal", errno};
  }
  slave.fd = above_stdio(slave.fd);
  if (slave.fd < 0) return base::Error{"cannot open the pseudo-terminal", errno};

  struct termios tio;
  if (::tcgetattr(slave.fd, &tio) == 0) {
    tio.c_iflag |= IUTF8;
    ::tcsetattr(slave.fd, TCSANOW, &tio);
  }
  struct winsize ws = PosixPseudoConsole::to_winsize(options.size);
  if (::ioctl(master.fd, TIOCSWINSZ, &ws) < 0)
    return base::Error{"cannot size the pseudo-terminal", errno};

  int report[2];
  if (::pipe2(report, O_CLOEXEC) < 0) return base::Error{"cannot create a pipe", errno};
  Fd report_read(above_stdio(report[0]));
  Fd report_write(above_stdio(report[1]));
  if (report_read.fd < 0 || report_write.fd < 0) return base::Error{"cannot create a pipe", errno};

  struct rlimit lim = {};
  int max_fd = 65536;
  if (::getrlimit(RLIMIT_NOFILE, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY)
    max_fd = int(std::min<rlim_t>(lim.rlim_cur, INT_MAX));

  // Block every signal across the start so the child runs none of our
  // handlers before it has reset them (its handler table is its own copy).
  sigset_t all, saved;
  sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &saved);
  ChildStart start{slave.fd,        report_write.fd, max_fd,     cwd_ptr,
                   program.c_str(), argv.data(),     envp.data()};
  pid_t pid = start_child(start);
  int fork_error = errno;
  ::pthread_sigmask(SIG_SETMASK, &saved, nullptr);
  if (pid < 0) return base::Error{"cannot start a process", fork_error};

  slave.reset();
  report_write.reset();
  ChildFailure failure{};
  ssize_t got;
  do {
    got = ::read(report_read.fd, &failure, sizeof failure);
  } while (got < 0 && errno == EINTR);
  if (got > 0) {
    int status;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    switch (failure.stage) {
      case kStageChdir:
        return base::Error{"cannot change to folder '" + cwd + "'", failure.error};
      case kStageExec:
        return base::Error{"cannot execute '" + program + "'", failure.error};
      default:
        return base::Error{"cannot attach the pseudo-terminal", failure.error};
    }
  }

  int flags = ::fcntl(master.fd, F_GETFL);
  ::fcntl(master.fd, F_SETFL, flags | O_NONBLOCK);
  int pidfd = -1;
#ifdef SYS_pidfd_open
  pidfd = int(::syscall(SYS_pidfd_open, pid, 0));  // close-on-exec by definition
  if (pidfd >= 0) pidfd = above_stdio(pidfd);
#endif
  log::debug(kTarget, "started '{}' as process {}", program, pid);
  return std::unique_ptr<PseudoConsole>(
      std::make_unique<PosixPseudoConsole>(master.release(), pid, pidfd));
}

}  // namespace brisklane::pty
