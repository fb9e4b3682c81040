#pragma once
// Helpers for tests that run real shells in real pseudo-terminals: bounded
// waits (poll a condition up to a generous deadline, never assert timing), an
// event collector and screen text.

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "terminal/events.hpp"
#include "terminal/operations.hpp"
#include "terminal/output_hook.hpp"
#include "terminal/session.hpp"
#include "terminal/snapshot.hpp"

namespace brisklane::terminal::testing {

inline bool wait_until(const std::function<bool()>& done,
                       std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Collects every event of one session through a real pane channel.
class EventLog {
 public:
  EventLog() : channel_(SessionEventChannel::create([this] { wakes_.fetch_add(1); })) {}

  SessionEventCallback sender() { return channel_->sender(7, 1); }

  // Everything received so far.
  std::vector<SessionEvent> events() {
    std::lock_guard lock(mutex_);
    for (PaneEvent& e : channel_->drain()) all_.push_back(std::move(e.event));
    return all_;
  }

  template <class T>
  std::vector<T> of() {
    std::vector<T> out;
    for (const SessionEvent& e : events())
      if (auto* v = std::get_if<T>(&e.event)) out.push_back(*v);
    return out;
  }

  SessionEventChannel& channel() { return *channel_; }
  int wakes() const { return wakes_.load(); }

 private:
  std::atomic<int> wakes_{0};
  std::shared_ptr<SessionEventChannel> channel_;
  std::mutex mutex_;
  std::vector<SessionEvent> all_;
};

// The text of the whole grid, scrollback included.
inline std::string grid_text(TerminalSession& session) {
  auto term = session.term->lock();
  return term->text_range(vt::Point{term->topmost_line(), 0},
                          vt::Point{term->bottommost_line(), term->columns() - 1});
}

// The snapshot's visible cells, one line each; non-ASCII shown as '?'.
inline std::string screen_text(const TerminalSnapshot& s) {
  std::string out;
  for (std::uint32_t r = 0; r < s.lines; ++r) {
    for (std::uint32_t c = 0; c < s.columns; ++c) {
      const char32_t ch = s.at(c, r).ch;
      out += ch < 0x80 ? static_cast<char>(ch) : '?';
    }
    out += '\n';
  }
  return out;
}

// An interactive bash without the user's start-up files, with a fixed prompt.
inline SessionOptions bash_options(std::uint16_t columns = 80, std::uint16_t lines = 24) {
  SessionOptions options;
  options.profile = shell_profile_new("bash", "/bin/bash", {"--norc", "--noprofile"});
  options.env["PS1"] = "$ ";
  options.env["HISTFILE"] = "/dev/null";
  options.size.columns = columns;
  options.size.lines = lines;
  return options;
}

// A shell that runs one script and ends.
inline SessionOptions script_options(const std::string& script, std::uint16_t columns = 80,
                                     std::uint16_t lines = 24) {
  SessionOptions options;
  options.profile = shell_profile_new("bash", "/bin/bash", {"--norc", "--noprofile", "-c", script});
  options.size.columns = columns;
  options.size.lines = lines;
  return options;
}

// A fresh folder under the system's temporary folder, removed at the end.
class TempDir {
 public:
  TempDir() {
    std::string tmpl =
        (std::filesystem::temp_directory_path() / "brisklane-session-XXXXXX").string();
    path_ = ::mkdtemp(tmpl.data()) ? tmpl : std::string();
    // Follow links (a /tmp that is a link would not match reported folders).
    if (!path_.empty()) path_ = std::filesystem::canonical(path_).string();
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

inline bool is_finished_with(const std::optional<CommandRecord>& record, std::int32_t code) {
  return record && record->state == CommandState::Finished && record->exit_code == code;
}

}  // namespace brisklane::terminal::testing

namespace brisklane::terminal::testing {

// A session with an emulator and state but no program: input and resize
// messages go nowhere. For operations that only need the grid.
inline TerminalSession offline_session(int columns, int lines, int scrollback = 1000) {
  TerminalSession s;
  s.proxy = std::make_shared<SessionEventProxy>(
      SessionEventCallback{}, SessionSize{std::uint16_t(columns), std::uint16_t(lines), 8, 16},
      default_terminal_palette());
  vt::TerminalConfig config;
  config.columns = columns;
  config.rows = lines;
  config.scrollback = scrollback;
  // The proxy outlives the emulator: the session holds both.
  s.term = std::make_shared<vt::FairMutex<vt::Terminal>>(config, s.proxy.get());
  s.shared = std::make_shared<SharedSession>();
  s.size = SessionSize{std::uint16_t(columns), std::uint16_t(lines), 8, 16};
  return s;
}

// Feeds output the way the reader does: through the hook, then the emulator.
class OfflineFeeder {
 public:
  explicit OfflineFeeder(TerminalSession& s)
      : session_(s), hook_(s.shared, s.proxy, "host", [](const std::string&) { return true; }) {}
  void operator()(std::string_view bytes) {
    hook_.on_chunk(bytes);
    session_.term->lock()->advance(bytes);
  }

 private:
  TerminalSession& session_;
  OutputHook hook_;
};

// A numbered prompt as the bash integration writes it.
inline std::string prompt(int n) {
  return "\x1b]133;A\x1b\\\x1b]8;;brisklane-prompt:" + std::to_string(n) +
         "\x1b\\$ \x1b]8;;\x1b\\\x1b]133;B\x1b\\";
}
inline std::string command(std::string_view typed, std::string_view output, int code) {
  return std::string(typed) + "\r\n\x1b]133;C\x1b\\" + std::string(output) + "\x1b]133;D;" +
         std::to_string(code) + "\x1b\\";
}

}  // namespace brisklane::terminal::testing
