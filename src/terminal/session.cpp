#include "terminal/session.hpp"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "base/utf8.hpp"
#include "log/log.hpp"
#include "terminal/output_hook.hpp"
#include "terminal/snapshot.hpp"
#include "terminal/text_scan.hpp"

namespace brisklane::terminal {

namespace {

constexpr std::string_view kTarget = "brisklane::terminal::session";

// The emulator and the proxy it reports to, kept alive together.
struct TerminalBox {
  std::shared_ptr<SessionEventProxy> proxy;
  vt::FairMutex<vt::Terminal> term;
  TerminalBox(std::shared_ptr<SessionEventProxy> p, const vt::TerminalConfig& config)
      : proxy(std::move(p)), term(config, proxy.get()) {}
};

// The window's thread answers keys and draws; floods must not take its
// processor. The kernel shares the processors between sessions first, so
// the whole program, window and every pane's reader and parser, gets one
// session's share, and with sixteen floods the window's thread got a
// thirty-third of that. Readers and parsers run well below the default
// priority (a thread may always lower its own), which costs them nothing
// while the window is idle and gives the window most of the share when it
// has work.
constexpr int kPaneThreadNiceness = 10;

void lower_priority() {
  const auto tid = id_t(::gettid());
  errno = 0;
  const int now = ::getpriority(PRIO_PROCESS, tid);
  if (errno != 0) return;
  if (::setpriority(PRIO_PROCESS, tid, std::min(now + kPaneThreadNiceness, 19)) != 0)
    log::debug(kTarget, "cannot lower a pane thread's priority: {}", std::strerror(errno));
}

// The reader thread's consumer. Reading and parsing run on two threads so
// that the kernel's next read overlaps the parse of the last one: the reader
// only copies the bytes into a bounded queue, and a parser thread gives them
// to the output hook and then to the emulator under the fair lock, one slice
// per turn so that the main thread gets the terminal in between.
//
// Each wake-up comes with a copy of the screen, made here under the
// terminal's lock and published for the window, which takes it without
// that lock: the window never waits behind a parser to draw output. During
// a flood the parser finishes a batch every few kilobytes, far more often
// than a screen can show, and each copy costs a screen of work; so within a
// gap after the last wake-up (`wakeup_gap`) the parser keeps parsing and
// copies and wakes once when the gap is over, or as soon as the output has
// paused for the short gap, so the end of a flood is drawn at once. Output
// after a quiet spell (the echo of a key) still wakes at once.
class SessionSink final : public pty::OutputSink {
 public:
  SessionSink(TerminalHandle term, SharedSessionHandle shared,
              std::shared_ptr<SessionEventProxy> proxy, std::shared_ptr<ScreenMailbox> screen,
              OutputHook hook)
      : term_(std::move(term)),
        shared_(std::move(shared)),
        proxy_(std::move(proxy)),
        screen_(std::move(screen)),
        hook_(std::move(hook)) {
    // Both buffers keep their room for the session's life: grown on demand,
    // they were reallocated over and over in a flood, each time on fresh
    // pages (a page fault every few reads, on the reader's thread). Pages
    // are only touched as output fills them.
    queued_.reserve(kQueueLimit);
    parser_ = std::thread([this] { parse_loop(); });
    ::pthread_setname_np(parser_.native_handle(), "PTY parser");
  }

  ~SessionSink() override {
    {
      std::lock_guard l(mutex_);
      stop_ = true;
    }
    ready_.notify_one();
    parser_.join();
  }

  bool on_output(std::span<const char> bytes, bool must_take) override {
    // The reader's thread is the loop's own; it is lowered at its first output.
    if (!reader_lowered_) {
      lower_priority();
      reader_lowered_ = true;
    }
    std::unique_lock l(mutex_);
    auto fits = [&] { return queued_.empty() || queued_.size() + bytes.size() <= kQueueLimit; };
    if (!fits()) {
      if (!must_take) return false;  // the loop keeps reading into its own buffer
      ready_.notify_one();
      room_.wait(l, fits);
    }
    queued_.append(bytes.data(), bytes.size());
    return true;
  }

  // The parser is woken once per read step (at most every `max_step_bytes`,
  // and whenever nothing more is ready), not for every read: in a flood the
  // terminal hands over a few kilobytes a read, and waking the parser for
  // each costs the reader a system call and the parser a sleep per read.
  void on_step_end() override {
    {
      std::lock_guard l(mutex_);
      if (queued_.empty()) return;
    }
    ready_.notify_one();
  }

  void on_exit(int exit_code) override {
    {
      std::lock_guard l(mutex_);
      exit_code_ = exit_code;
    }
    ready_.notify_one();
  }

 private:
  static constexpr std::size_t kQueueLimit = std::size_t(1) << 20;
  static constexpr std::size_t kSlice = 64 * 1024;
  static constexpr std::size_t kStep = 4 * 1024;

  void parse_loop() {
    using Clock = std::chrono::steady_clock;
    lower_priority();
    std::string work;
    work.reserve(kQueueLimit);
    Clock::time_point last_wakeup{};
    Clock::time_point last_output{};
    auto gap = kWakeupGap;
    Clock::time_point due{};  // of the next wake-up, while one is owed
    std::size_t parsed = 0;   // since the last wake-up: a wake-up is owed while not 0
    auto wake = [&] {
      publish_screen(*term_, *shared_, *proxy_, published_, *screen_);
      proxy_->wakeup();
      const auto now = Clock::now();
      gap = wakeup_gap(parsed, now - last_wakeup);
      last_wakeup = now;
      due = next_wakeup(now, gap);
      parsed = 0;
    };
    for (;;) {
      std::optional<int> exit_code;
      {
        std::unique_lock l(mutex_);
        auto has_work = [&] { return stop_ || exit_code_ || !queued_.empty(); };
        if (parsed > 0) {
          if (!ready_.wait_until(l, std::min(due, last_output + kWakeupGap), has_work)) {
            l.unlock();
            wake();
            continue;
          }
        } else {
          ready_.wait(l, has_work);
        }
        // A shutdown drops what is left; an ended program's last output is
        // still parsed (the loop ends, and stops us, right after the exit).
        if (stop_ && !exit_code_) return;
        work.clear();
        work.swap(queued_);
        // The exit is told once every byte before it has been parsed.
        if (work.empty()) exit_code = exit_code_;
      }
      room_.notify_one();
      if (exit_code) {
        if (parsed > 0) wake();
        proxy_->child_exited(*exit_code);
        return;
      }
      for (std::size_t at = 0; at < work.size(); at += kSlice) {
        const std::string_view slice = std::string_view(work).substr(at, kSlice);
        // The hook's records (prompt marks, status reports) keep pace with
        // the screen: each slice goes to the hook, then to the emulator.
        hook_.on_chunk(slice);
        advance(slice);
      }
      parsed += work.size();
      last_output = Clock::now();
      if (last_output >= due) wake();
    }
  }

  // Parses a slice under the terminal's lease, in steps under its data lock.
  // A thread that queues for the terminal (the window taking a snapshot)
  // gets it after the step in progress, not after the whole slice: a flood
  // parses a slice of line feeds for milliseconds, longer still when the
  // parser loses its processor to the other floods meanwhile.
  void advance(std::string_view slice) {
    auto lease = term_->lease();
    for (std::size_t at = 0; at < slice.size(); at += kStep) {
      if (at > 0 && term_->lease_waiters() > 0) {
        lease.release();
        lease = term_->lease();
      }
      term_->lock_unfair()->advance(slice.substr(at, kStep));
    }
  }

  TerminalHandle term_;
  SharedSessionHandle shared_;
  std::shared_ptr<SessionEventProxy> proxy_;
  std::shared_ptr<ScreenMailbox> screen_;
  PublishedScreen published_;  // the parser's own copy, kept between copies
  OutputHook hook_;
  std::mutex mutex_;
  std::condition_variable ready_;  // bytes, the exit or the stop for the parser
  std::condition_variable room_;   // space in the queue for the reader
  std::string queued_;
  std::optional<int> exit_code_;
  bool stop_ = false;
  bool reader_lowered_ = false;  // touched by the reader's thread only
  std::thread parser_;
};

}  // namespace

TerminalSession& TerminalSession::operator=(TerminalSession&& other) noexcept {
  if (this != &other) {
    loop_sender.shutdown();
    loop_sender = std::move(other.loop_sender);
    other.loop_sender = pty::Sender();
    profile = std::move(other.profile);
    pid = other.pid;
    term = std::move(other.term);
    shared = std::move(other.shared);
    proxy = std::move(other.proxy);
    screen = std::move(other.screen);
    size = other.size;
  }
  return *this;
}

TerminalSession::~TerminalSession() {
  loop_sender.shutdown();
}

std::chrono::steady_clock::time_point next_wakeup(std::chrono::steady_clock::time_point last,
                                                  std::chrono::milliseconds gap) {
  if (gap < kFloodWakeupGap) return last + gap;
  // The first beat more than half a gap after the last wake-up.
  const auto beat = std::chrono::duration_cast<std::chrono::steady_clock::duration>(gap);
  const auto half = (last + beat / 2).time_since_epoch();
  return std::chrono::steady_clock::time_point((half / beat + 1) * beat);
}

std::chrono::milliseconds wakeup_gap(std::size_t bytes, std::chrono::nanoseconds between) {
  // bytes / seconds >= rate, without dividing by a zero interval
  const bool flood =
      bytes > 0 && double(bytes) * 1e9 >= double(kFloodRate) * double(between.count());
  return flood ? kFloodWakeupGap : kWakeupGap;
}

vt::TerminalConfig session_terminal_config(const SessionOptions& options) {
  vt::TerminalConfig config;
  config.columns = std::max<int>(1, options.size.columns);
  config.rows = std::max<int>(1, options.size.lines);
  config.scrollback = int(std::min<std::uint32_t>(options.scrollback, vt::kMaxScrollback));
  config.kitty_keyboard = true;
  config.word_separators = base::decode_utf8(kWordSeparators);
  config.cell_width = options.size.cell_width;
  config.cell_height = options.size.cell_height;
  config.program_name = std::string(kTermProgram);
  config.program_version = std::string(kTermProgramVersion);
  return config;
}

base::Result<SessionLaunch> plan_session(const SessionOptions& options,
                                         const InheritedEnv& inherited) {
  SessionLaunch launch;
  if (options.profile) {
    launch.profile = *options.profile;
  } else {
    auto shells = detect_shells();
    if (shells.empty()) return base::Error{std::string(kNoShellFoundMessage)};
    launch.profile = std::move(shells.front());
  }
  ShellLaunch shell =
      shell_launch_for(launch.profile, options.env, options.shell_integration, inherited);
  launch.start.program = launch.profile.program;
  launch.start.args = std::move(shell.args);
  launch.start.cwd = options.cwd;
  launch.start.env = std::move(shell.env);
  launch.start.size = pty::WindowSize{options.size.columns, options.size.lines,
                                      options.size.cell_width, options.size.cell_height};
  return launch;
}

base::Result<TerminalSession> spawn_session(SessionOptions options, SessionEventCallback sink) {
  auto planned = plan_session(options, inherited_env_from_process());
  if (!planned) return planned.fault();
  SessionLaunch launch = std::move(planned).value();

  auto proxy = std::make_shared<SessionEventProxy>(std::move(sink), options.size, options.palette);

  auto console = pty::start_pseudo_console(launch.start);
  if (!console) {
    return base::Error{shell_start_failed_message(launch.profile.program), console.os_error()};
  }
  const std::optional<std::int32_t> pid = console.value()->pid();

  auto shared = std::make_shared<SharedSession>();
  auto box = std::make_shared<TerminalBox>(proxy, session_terminal_config(options));
  TerminalHandle term(box, &box->term);

  OutputHook hook(shared, proxy);
  pty::LoopOptions loop_options;
  loop_options.drain_on_exit = true;
  auto screen = std::make_shared<ScreenMailbox>();
  std::unique_ptr<SessionSink> output;
  try {
    output = std::make_unique<SessionSink>(term, shared, proxy, screen, std::move(hook));
  } catch (const std::system_error& e) {
    // The console hangs up and reaps the shell as it goes.
    return base::Error{std::string(kEventLoopFailedMessage), e.code().value()};
  }
  auto loop = pty::EventLoop::create(std::move(console).value(), std::move(output), loop_options);
  if (!loop) return base::Error{std::string(kEventLoopFailedMessage), loop.os_error()};
  pty::Sender sender = loop.value()->sender();
  proxy->set_loop_sender(sender);

  if (auto started = pty::EventLoop::start_detached(std::move(loop).value(), "PTY reader");
      !started) {
    // The loop has hung up and reaped the shell; the session ends at once.
    log::warn(kTarget, "cannot start the reader thread: {}", started.error_text());
    proxy->child_exited(-1);
  }

  log::write(log::Level::info, kTarget, "session started",
             {{"shell", launch.profile.program},
              {"cols", std::to_string(options.size.columns)},
              {"rows", std::to_string(options.size.lines)}});

  TerminalSession session;
  session.loop_sender = std::move(sender);
  session.profile = std::move(launch.profile);
  if (pid && *pid >= 0) session.pid = std::uint32_t(*pid);
  session.term = std::move(term);
  session.shared = std::move(shared);
  session.proxy = std::move(proxy);
  session.screen = std::move(screen);
  session.size = options.size;
  return session;
}

}  // namespace brisklane::terminal
