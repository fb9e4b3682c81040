/*
 * Hands files, folders and links to the desktop's opener as child processes, and holds small
 * helpers for pane focus, folder choice and titles. Both launchers look the program up on PATH
 * first and pass it one argument without a shell: spawn_detached reports only a failed start,
 * while run_opener also waits a limited time and turns a bad exit into a reason. Failures travel
 * up as optional strings, where none means success, and the opening functions add what was being
 * opened. The task functions move these blocking calls into jobs that answer with an OpenerDone
 * message.
 */
#include "app/desktop.hpp"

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
#include "log/log.hpp"
#include "prompts/library.hpp"
#include "terminal/shell.hpp"
#include "terminal/url.hpp"

extern char** environ;

namespace brisklane::app {
namespace {

constexpr std::string_view kTarget = "brisklane::app::handle";
// Side of the imaginary square that focus_adjacent lays panes out in. Only relative positions
// matter, so the real window size is not needed; it is large so that a probe of one unit stays
// small beside a pane.
constexpr float kLayoutSize = 4096.0f;

// Path bytes need not be UTF-8 on Linux, so they are repaired before they go into a message.
std::string path_text(const std::filesystem::path& path) {
  return base::to_valid_utf8(path.native());
}

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
  // The right and bottom edges are excluded, so a point on a shared border belongs to one pane
  // only: with x = 0 and w = 2048, px = 2048 falls to the neighbour.
  bool contains(float px, float py) const { return x <= px && px < x + w && y <= py && py < y + h; }
};

// Walks the split tree from `node_id` and appends one rectangle per leaf, the first child's leaves
// before the second's. An unknown node adds nothing.
void lay_out(const PaneGrid& grid, std::uint64_t node_id, Rect r,
             std::vector<std::pair<std::uint64_t, Rect>>& out) {
  const PaneGrid::Node* node = grid.node(node_id);
  if (!node) return;
  if (const auto* leaf = std::get_if<PaneGrid::Leaf>(node)) {
    out.emplace_back(leaf->pane, r);
    return;
  }
  const auto& split = std::get<PaneGrid::Split>(*node);
  Rect a = r, b = r;
  if (split.axis == SplitAxis::SideBySide) {
    // The second part gets what the first leaves, so the two meet without a gap: a width of 4096
    // at ratio 0.25 gives 1024 at x = 0 and 3072 at x = 1024.
    a.w = r.w * split.ratio;
    b.x = r.x + a.w;
    b.w = r.w - a.w;
  } else {
    a.h = r.h * split.ratio;
    b.y = r.y + a.h;
    b.h = r.h - a.h;
  }
  lay_out(grid, split.first, a, out);
  lay_out(grid, split.second, b, out);
}

}  // namespace

// Success means only that the process started: its exit status is collected by the reaping thread
// and dropped.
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
  // Writable, null-terminated copies, since argv wants char* and a string_view need not end in a
  // null. They must live until posix_spawn returns. The child sees the name as given, while the
  // file that runs is the resolved path.
  std::string arg0 = std::string(program);
  std::string arg1 = argument;
  argv.push_back(arg0.data());
  argv.push_back(arg1.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  int rc = posix_spawn(&pid, exe_text.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  // posix_spawn returns its error number instead of setting errno.
  if (rc != 0) return std::strerror(rc);

  // Without a wait the ended child would stay a zombie. The pid is captured by value because the
  // thread outlives this call.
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
  // Guards text and done, which the drain thread writes while run_opener may be reading them.
  std::mutex mutex;
  std::condition_variable done_cv;
  std::string text;
  bool done = false;
};

// Limits what is kept, not what is read.
constexpr std::size_t kOpenerErrorLimit = 4096;

// Owns `fd` and closes it at the end. The shared pointer keeps the sink alive when run_opener has
// already returned.
void drain(int fd, std::shared_ptr<ErrorDrain> sink) {
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    // Zero means that the last write end was closed; a read error ends the loop the same way, so
    // done is set in both cases.
    if (n <= 0) break;
    std::lock_guard lock(sink->mutex);
    // With 4000 bytes held and 300 read, room is 96 and the other 204 are dropped. Once full, room
    // is 0 and reading goes on, so the writer is never blocked by a full pipe.
    const std::size_t room = kOpenerErrorLimit - std::min(kOpenerErrorLimit, sink->text.size());
    sink->text.append(buf, std::min(room, static_cast<std::size_t>(n)));
  }
  ::close(fd);
  std::lock_guard lock(sink->mutex);
  sink->done = true;
  sink->done_cv.notify_all();
}

}  // namespace

// Cleans one line at a time and returns the first that still has text; blank lines and lines of
// control characters alone are passed over.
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
      // Bytes of multi-byte UTF-8 characters are 0x80 or above, so they pass whole.
      if (c < 0x20 || c == 0x7f) continue;
      out.push_back(static_cast<char>(c));
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    const std::size_t start = out.find_first_not_of(' ');
    if (start == std::string::npos) continue;
    out.erase(0, start);
    const std::u32string chars = base::decode_utf8(out);
    // Counted in code points, not bytes: 200 stay as they are, while 201 become 199 and the
    // ellipsis.
    if (chars.size() > 200) out = base::encode_utf8(chars.substr(0, 199)) + "…";
    return out;
  }
  return std::nullopt;
}

// An exit code wins over a signal, and an empty optional equals no number. Codes 2, 3 and 4 have
// the meaning xdg-open gives them; another code is shown as a number, so 1 reads "it exited with
// status 1".
std::string opener_reason(OpenTarget target, std::optional<int> exit_code,
                          std::optional<int> signal) {
  const std::string_view what = target == OpenTarget::Link ? "links" : "folders";
  if (exit_code == 2) return "it does not exist";
  if (exit_code == 3) return fmt::format("no program is set up to open {}", what);
  if (exit_code == 4) return fmt::format("the program set up to open {} failed", what);
  if (exit_code) return fmt::format("it exited with status {}", *exit_code);
  if (signal) return fmt::format("it was ended by signal {}", *signal);
  return "it ended without opening it";
}

// None means exit status 0 or an opener still running after `wait`. A failure returns the reason
// alone; the opener's own error line goes to the log.
std::optional<std::string> run_opener(std::string_view program, const std::string& argument,
                                      OpenTarget target, std::chrono::milliseconds wait) {
  std::optional<std::filesystem::path> exe = fs::find_on_path(program);
  if (!exe) return std::string("it was not found on PATH");
  const std::string exe_text = exe->string();
  int pipe_fds[2];
  // Close-on-exec keeps both ends out of children that other threads spawn meanwhile. A stray copy
  // of the write end, or our own left open after the spawn, would keep drain from seeing the end.
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return std::string(std::strerror(errno));

  posix_spawn_file_actions_t actions;
  if (int rc = posix_spawn_file_actions_init(&actions); rc != 0) {
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    return std::string(std::strerror(rc));
  }
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  // The copy made by dup2 is not close-on-exec, so standard error survives into the opener while
  // the original descriptor does not.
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
  auto sink = std::make_shared<ErrorDrain>();
  // The read end belongs to drain from here on.
  std::thread(drain, pipe_fds[0], sink).detach();

  // The exit is looked at without reaping until the limit; an opener that
  // runs the program in its own place is left to it and reaped later.
  const auto deadline = std::chrono::steady_clock::now() + wait;
  // The pause doubles from 1 ms up to 50 ms (1, 2, 4 ... 32, 50), so a quick exit is noticed soon
  // and a slow one costs few wakeups.
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    siginfo_t info{};
    // WNOHANG also returns 0 when nothing has ended, so info is zeroed each round and si_pid tells
    // the cases apart. WNOWAIT leaves the child to be reaped by the waitpid below.
    const int w = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
    if (w == 0 && info.si_pid == pid) break;
    if (w < 0 && errno == EINTR) continue;
    if (w < 0) break;
    // Tested after the look at the child, so even a wait of zero notices an opener that has
    // already ended.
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
    // A pipe still held by another program costs at most two seconds, and the text gathered so far
    // is used. The predicate also covers a drain that finished before the wait began.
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

// Only a failed start is reported here, since spawn_detached does not watch the exit.
std::optional<std::string> open_in_notepad(const std::filesystem::path& path) {
  if (auto error = spawn_detached(kOpener, path.string()))
    return fmt::format("could not open {} with {}: {}", path_text(path), kOpener, *error);
  return std::nullopt;
}

// The folder is created first so that the opener finds something to show; a failure there is
// passed on unchanged and nothing is opened.
std::optional<std::string> open_templates_folder(const std::filesystem::path& folder) {
  if (auto failure = prompts::create_prompts_folder(folder)) return failure;
  if (auto error = run_opener(kOpener, folder.string(), OpenTarget::Folder))
    return fmt::format("could not open {} with {}: {}", path_text(folder), kOpener, *error);
  return std::nullopt;
}

std::optional<std::string> link_refusal(std::string_view text) {
  if (!terminal::is_openable_url(text))
    return fmt::format("not opened: {} is not a plain http(s) link", base::to_valid_utf8(text));
  return std::nullopt;
}

// The check must come before the opener, because xdg-open would also take file paths and other URL
// schemes.
std::optional<std::string> open_link(std::string_view text) {
  if (auto refusal = link_refusal(text)) return refusal;
  if (auto error = run_opener(kOpener, std::string(text), OpenTarget::Link))
    return fmt::format("could not open the link with {}: {}", kOpener, *error);
  return std::nullopt;
}

// The folder is moved into the job, which does not depend on the caller's copy. The second
// callback answers with the same message type, so a job that breaks off is reported like a failed
// opening.
Task open_templates_folder_task(std::filesystem::path folder) {
  return Task::job(
      [folder = std::move(folder)]() -> Message {
        return msg::OpenerDone{open_templates_folder(folder)};
      },
      [](const std::string& what) -> Message {
        return msg::OpenerDone{"could not open the prompts folder: " + what};
      });
}

Task open_link_task(std::string text) {
  return Task::job(
      [text = std::move(text)]() -> Message { return msg::OpenerDone{open_link(text)}; },
      [](const std::string& what) -> Message {
        return msg::OpenerDone{"could not open the link: " + what};
      });
}

// "conf/settings.toml" gives "conf/prompts"; a bare "settings.toml" has no parent path and gives
// none.
std::optional<std::filesystem::path> prompts_folder(const std::filesystem::path& settings_path) {
  if (!settings_path.has_parent_path()) return std::nullopt;
  return settings_path.parent_path() / "prompts";
}

Task unfocus_task() {
  return Task::unfocus_all();
}

// Lays the panes out, probes a point one unit outside the focused pane and focuses the pane that
// contains it. With two panes side by side at ratio 0.5, Right from the left one probes (2049, 1)
// and hits the other; Right from that one probes x = 4097, outside the square, and returns false
// with the focus unchanged.
bool focus_adjacent(Tab& tab, PaneDirection direction) {
  auto root = tab.panes.root();
  if (!root || tab.focused == 0) return false;
  std::vector<std::pair<std::uint64_t, Rect>> rects;
  lay_out(tab.panes, *root, Rect{0, 0, kLayoutSize, kLayoutSize}, rects);
  // Points into rects, which must not grow after this.
  const Rect* from = nullptr;
  for (const auto& [pane, r] : rects)
    if (pane == tab.focused) from = &r;
  if (!from) return false;
  float px = 0, py = 0;
  switch (direction) {
    case PaneDirection::Up:
      // One unit in from the left edge: of several panes above, the one over the left corner is
      // chosen. The other directions likewise probe near the top or left corner.
      px = from->x + 1;
      py = from->y - 1;
      break;
    case PaneDirection::Down:
      px = from->x + 1;
      py = from->y + from->h + 1;
      break;
    case PaneDirection::Left:
      px = from->x - 1;
      py = from->y + 1;
      break;
    case PaneDirection::Right:
      px = from->x + from->w + 1;
      py = from->y + 1;
      break;
  }
  for (const auto& [pane, r] : rects) {
    if (r.contains(px, py)) {
      tab.focused = pane;
      return true;
    }
  }
  return false;
}

std::optional<std::uint64_t> pane_slot_in_tab(const Tab& tab, std::uint64_t pane_id) {
  return tab.panes.leaf_of(pane_id);
}

// "/a/b.txt" gives "/a". A root path is its own parent, so it is returned as it is.
std::filesystem::path selected_folder(const std::filesystem::path& entry, bool is_folder) {
  if (!is_folder && entry.has_parent_path() && entry.parent_path() != entry)
    return entry.parent_path();
  return entry;
}

// Counts code points, not bytes: 28 are kept whole, while 29 become the first 27 and the ellipsis.
std::string shorten_label(std::string_view text) {
  constexpr std::size_t kMax = 28;
  std::u32string chars = terminal::link_chars::decode(text);
  if (chars.size() <= kMax) return terminal::link_chars::encode(chars);
  chars.resize(kMax - 1);
  chars.push_back(U'\u2026');
  return terminal::link_chars::encode(chars);
}

}  // namespace brisklane::app
