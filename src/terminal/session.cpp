#include "terminal/session.hpp"

#include <optional>
#include <span>
#include <utility>

#include "log/log.hpp"
#include "terminal/output_hook.hpp"
#include "terminal/text_scan.hpp"

namespace brisklane::terminal {

namespace {

constexpr std::string_view kTarget = "brisklane::terminal::session";

std::u32string to_u32(std::string_view utf8) {
  std::u32string out;
  std::size_t i = 0;
  while (i < utf8.size()) {
    auto d = text::decode_one(utf8, i);
    if (!d) {
      ++i;
      continue;
    }
    out.push_back(d->cp);
    i += d->len;
  }
  return out;
}

// The emulator and the proxy it reports to, kept alive together.
struct TerminalBox {
  std::shared_ptr<SessionEventProxy> proxy;
  vt::FairMutex<vt::Terminal> term;
  TerminalBox(std::shared_ptr<SessionEventProxy> p, const vt::TerminalConfig& config)
      : proxy(std::move(p)), term(config, proxy.get()) {}
};

// The reader thread's consumer: the hook sees every chunk as it is read; the
// bytes are parsed under the terminal lock, taken through the lease once
// bytes are ready and given up at the end of the step.
class SessionSink final : public pty::OutputSink {
 public:
  SessionSink(TerminalHandle term, std::shared_ptr<SessionEventProxy> proxy, OutputHook hook)
      : term_(std::move(term)), proxy_(std::move(proxy)), hook_(std::move(hook)) {}

  void on_read(std::span<const char> bytes) override {
    hook_.on_chunk(std::string_view(bytes.data(), bytes.size()));
  }

  bool on_output(std::span<const char> bytes, bool must_take) override {
    if (!lease_.held()) lease_ = term_->lease();
    if (!guard_) {
      guard_ = must_take ? std::optional(term_->lock_unfair()) : term_->try_lock_unfair();
      if (!guard_) return false;
    }
    (*guard_)->advance(std::string_view(bytes.data(), bytes.size()));
    parsed_ = true;
    return true;
  }

  void on_step_end() override {
    guard_.reset();
    lease_.release();
    if (std::exchange(parsed_, false)) proxy_->wakeup();
  }

  void on_exit(int exit_code) override { proxy_->child_exited(exit_code); }

 private:
  using Mutex = vt::FairMutex<vt::Terminal>;
  TerminalHandle term_;
  std::shared_ptr<SessionEventProxy> proxy_;
  OutputHook hook_;
  Mutex::Lease lease_;
  std::optional<Mutex::Guard> guard_;
  bool parsed_ = false;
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
    size = other.size;
  }
  return *this;
}

TerminalSession::~TerminalSession() {
  loop_sender.shutdown();
}

vt::TerminalConfig session_terminal_config(const SessionOptions& options) {
  vt::TerminalConfig config;
  config.columns = std::max<int>(1, options.size.columns);
  config.rows = std::max<int>(1, options.size.lines);
  config.scrollback = int(std::min<std::uint32_t>(options.scrollback, vt::kMaxScrollback));
  config.kitty_keyboard = true;
  config.word_separators = to_u32(kWordSeparators);
  config.cell_width = options.size.cell_width;
  config.cell_height = options.size.cell_height;
  return config;
}

pty::Result<SessionLaunch> plan_session(const SessionOptions& options,
                                        const InheritedEnv& inherited) {
  SessionLaunch launch;
  if (options.profile) {
    launch.profile = *options.profile;
  } else {
    auto shells = detect_shells();
    if (shells.empty()) return pty::Error{std::string(kNoShellFoundMessage)};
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

pty::Result<TerminalSession> spawn_session(SessionOptions options, SessionEventCallback sink) {
  auto planned = plan_session(options, inherited_env_from_process());
  if (!planned) return planned.error();
  SessionLaunch launch = std::move(planned).value();

  auto proxy = std::make_shared<SessionEventProxy>(std::move(sink), options.size, options.palette);

  auto console = pty::start_pseudo_console(launch.start);
  if (!console) {
    return pty::Error{shell_start_failed_message(launch.profile.program), console.error().os_error};
  }
  const std::optional<std::int32_t> pid = console.value()->pid();

  auto shared = std::make_shared<SharedSession>();
  auto box = std::make_shared<TerminalBox>(proxy, session_terminal_config(options));
  TerminalHandle term(box, &box->term);

  OutputHook hook(shared, proxy);
  pty::LoopOptions loop_options;
  loop_options.drain_on_exit = true;
  auto loop = pty::EventLoop::create(std::move(console).value(),
                                     std::make_unique<SessionSink>(term, proxy, std::move(hook)),
                                     loop_options);
  if (!loop) return pty::Error{std::string(kEventLoopFailedMessage), loop.error().os_error};
  pty::Sender sender = loop.value()->sender();
  proxy->set_loop_sender(sender);

  if (auto started = pty::EventLoop::start_detached(std::move(loop).value(), "PTY reader");
      !started) {
    // The loop has hung up and reaped the shell; the session ends at once.
    log::warn(kTarget, "cannot start the reader thread: {}", started.error().text());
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
  session.size = options.size;
  return session;
}

}  // namespace brisklane::terminal
