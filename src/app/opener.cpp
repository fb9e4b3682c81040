/*
 * Starts an opener program for files and links and reports failure as text, an empty optional
 * meaning no failure to report. Files go through spawn_detached, which returns once the child
 * exists and learns nothing of its exit. Links are checked first and then go through run_opener,
 * which polls for the exit and picks words from the status. Detached threads do the work that may
 * outlast a call, reaping children and emptying the error pipe; the drain shares its buffer with
 * the waiting thread under a mutex.
 */
#include "app/opener.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "base/utf8.hpp"
#include "fs/file_io.hpp"
#include "fs/find_on_path.hpp"
#include "fs/path_text.hpp"
#include "log/log.hpp"
#include "terminal/url.hpp"

extern char** environ;

namespace brisklane::app {
namespace {

constexpr std::string_view kTarget = "brisklane::app::handle";

}  // namespace

std::optional<std::string> spawn_detached(std::string_view program, const std::string& argument) {
  std::optional<std::filesystem::path> exe = fs::find_on_path(program);
  if (!exe) return std::string("it was not found on PATH");
  const std::string exe_text = exe->string();

  posix_spawn_file_actions_t actions;
  if (int rc = posix_spawn_file_actions_init(&actions); rc != 0) return std::strerror(rc);
  // The opener reads nothing from us; our other descriptors are close-on-exec.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // Its own process group: a Ctrl+C meant for us does not reach it.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attr, 0);

  std::vector<char*> argv;
  // posix_spawn wants mutable, null-terminated strings, so both are copied into locals that live
  // past the call. argv[0] is the name as given, not the resolved path.
  std::string arg0 = std::string(program);
  std::string arg1 = argument;
  argv.push_back(arg0.data());
  argv.push_back(arg1.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  int rc = posix_spawn(&pid, exe_text.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) return std::strerror(rc);

  // A child nobody waits for stays a zombie after it ends. The thread takes the pid by value
  // because this call may return before the child exits, and it repeats waitpid when a signal
  // interrupts it.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return std::nullopt;
}

namespace {

// What an opener writes to standard error, read by a thread of its own until
// every holder of the pipe closed it: a browser the opener started may keep
// it for its whole life, and must never block on it nor die of a closed pipe.
struct ErrorDrain {
  std::mutex mutex;
  std::condition_variable done_cv;
  std::string text;
  bool done = false;
};

constexpr std::size_t kOpenerErrorLimit = 4096;

// Reads outside the lock, so a blocked read does not hold up run_opener. Past the limit it goes on
// reading and drops the bytes, which keeps the writer from stalling on a full pipe. It owns fd and
// closes it at the end.
void drain(int fd, std::shared_ptr<ErrorDrain> sink) {
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    std::lock_guard lock(sink->mutex);
    // With 4000 bytes kept and 300 read, room is 96 and the other 204 are dropped. The inner min
    // keeps the subtraction from wrapping.
    const std::size_t room = kOpenerErrorLimit - std::min(kOpenerErrorLimit, sink->text.size());
    sink->text.append(buf, std::min(room, static_cast<std::size_t>(n)));
  }
  ::close(fd);
  // done is set under the lock, after end of input or a read error alike, so the waiter cannot
  // miss it between its test and its sleep.
  std::lock_guard lock(sink->mutex);
  sink->done = true;
  sink->done_cv.notify_all();
}

}  // namespace

std::optional<std::string> opener_error_line(std::string_view error_output) {
  const std::string valid = base::to_valid_utf8(error_output);
  std::string_view rest = valid;
  while (!rest.empty()) {
    const std::size_t nl = rest.find('\n');
    std::string_view line = rest.substr(0, nl);
    rest = nl == std::string_view::npos ? std::string_view{} : rest.substr(nl + 1);
    std::string out;
    for (unsigned char c : line) {
      if (c == '\t') c = ' ';
      // Bytes of multi-byte characters are 0x80 and up, so this drops only ASCII control
      // characters. The printable rest of a colour sequence stays in the text.
      if (c < 0x20 || c == 0x7f) continue;
      out.push_back(static_cast<char>(c));
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    const std::size_t start = out.find_first_not_of(' ');
    if (start == std::string::npos) continue;
    out.erase(0, start);
    const std::u32string chars = base::decode_utf8(out);
    // Counted in characters, not bytes: 250 become the first 199 plus the ellipsis, 200 in all.
    if (chars.size() > 200) out = base::encode_utf8(chars.substr(0, 199)) + "…";
    return out;
  }
  return std::nullopt;
}

std::string opener_reason(OpenTarget target, std::optional<int> exit_code,
                          std::optional<int> signal) {
  const std::string_view what = target == OpenTarget::Link ? "links" : "folders";
  // An empty exit_code equals no number, so a process ended by a signal falls through to the
  // signal line.
  if (exit_code == 2) return "it does not exist";
  if (exit_code == 3) return fmt::format("no program is set up to open {}", what);
  if (exit_code == 4) return fmt::format("the program set up to open {} failed", what);
  if (exit_code) return fmt::format("it exited with status {}", *exit_code);
  if (signal) return fmt::format("it was ended by signal {}", *signal);
  return "it ended without opening it";
}

std::optional<std::string> run_opener(std::string_view program, const std::string& argument,
                                      OpenTarget target, std::chrono::milliseconds wait) {
  std::optional<std::filesystem::path> exe = fs::find_on_path(program);
  if (!exe) return std::string("it was not found on PATH");
  const std::string exe_text = exe->string();
  int pipe_fds[2];
  // Both ends close on exec; the dup2 below gives the child a copy on standard error without that
  // flag. The parent closes its own write end after the spawn, as the drain would otherwise never
  // see the end of input.
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return std::string(std::strerror(errno));

  posix_spawn_file_actions_t actions;
  if (int rc = posix_spawn_file_actions_init(&actions); rc != 0) {
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    return std::string(std::strerror(rc));
  }
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDERR_FILENO);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // Its own process group: a Ctrl+C meant for us does not reach it.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attr, 0);
  std::string arg0(program);
  std::string arg1 = argument;
  char* argv[] = {arg0.data(), arg1.data(), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, exe_text.c_str(), &actions, &attr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(pipe_fds[1]);
  if (rc != 0) {
    ::close(pipe_fds[0]);
    return std::string(std::strerror(rc));
  }
  // Shared ownership, because the drain may still be reading after this call has returned, for
  // instance when the wait runs out.
  auto sink = std::make_shared<ErrorDrain>();
  std::thread(drain, pipe_fds[0], sink).detach();

  // The exit is looked at without reaping until the limit; an opener that
  // runs the program in its own place is left to it and reaped later.
  const auto deadline = std::chrono::steady_clock::now() + wait;
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    // Zeroed on each pass: with WNOHANG, waitid also returns 0 when nothing has ended, and si_pid
    // tells the two cases apart.
    siginfo_t info{};
    const int w = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
    if (w == 0 && info.si_pid == pid) break;
    if (w < 0 && errno == EINTR) continue;
    if (w < 0) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
      }).detach();
      log::debug(kTarget, "{} still runs after {} ms; taken as opened", program, wait.count());
      return std::nullopt;
    }
    std::this_thread::sleep_for(pause);
    // The pauses run 1, 2, 4, 8, 16, 32 and then 50 ms, so a quick exit is noticed early and a
    // slow one costs few wake-ups.
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return std::nullopt;
  std::string error;
  {
    // The opener's own message is written before it ends; what a program it
    // started writes later is not waited for.
    std::unique_lock lock(sink->mutex);
    // Bounded, as a program started by the opener can hold the pipe open. After two seconds the
    // text gathered so far is used.
    sink->done_cv.wait_for(lock, std::chrono::seconds(2), [&] { return sink->done; });
    error = sink->text;
  }
  const std::optional<int> code =
      WIFEXITED(status) ? std::optional<int>(WEXITSTATUS(status)) : std::nullopt;
  const std::optional<int> sig =
      WIFSIGNALED(status) ? std::optional<int>(WTERMSIG(status)) : std::nullopt;
  const std::string reason = opener_reason(target, code, sig);
  log::warn(kTarget, "{} could not open {}: {} ({})", program, base::to_valid_utf8(argument),
            opener_error_line(error).value_or("no error output"), reason);
  return reason;
}

std::optional<std::string> open_with_default_app(const std::filesystem::path& path) {
  if (auto error = spawn_detached(kOpener, path.string()))
    return fmt::format("could not open {} with {}: {}", fs::path_text(path), kOpener, *error);
  return std::nullopt;
}

std::optional<std::string> link_refusal(std::string_view text) {
  if (!terminal::is_openable_url(text))
    return fmt::format("not opened: {} is not a plain http(s) link", base::to_valid_utf8(text));
  return std::nullopt;
}

std::optional<std::string> open_link(std::string_view text) {
  if (auto refusal = link_refusal(text)) return refusal;
  if (auto error = run_opener(kOpener, std::string(text), OpenTarget::Link))
    return fmt::format("could not open the link with {}: {}", kOpener, *error);
  return std::nullopt;
}

Task open_link_task(std::string text) {
  // The job owns its text, so it does not depend on the caller's string. Both callbacks produce
  // OpenerDone, so one message handler can deal with either outcome.
  return Task::job(
      [text = std::move(text)]() -> Message { return msg::OpenerDone{open_link(text)}; },
      [](const std::string& what) -> Message {
        return msg::OpenerDone{"could not open the link: " + what};
      });
}

}  // namespace brisklane::app
