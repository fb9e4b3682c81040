#pragma once
// A live shell: started in a pseudo-terminal with prompt integration, its
// output read on a reader thread of its own and parsed on another, through
// the output hook into the emulator. The main thread reaches the emulator
// through its fair lock and the shared state through its mutex, always in
// that order.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "base/result.hpp"
#include "pty/event_loop.hpp"
#include "terminal/colors.hpp"
#include "terminal/events.hpp"
#include "terminal/integration.hpp"
#include "terminal/shared_state.hpp"
#include "terminal/shell.hpp"
#include "vt/fair_lock.hpp"
#include "vt/terminal.hpp"

namespace brisklane::terminal {

struct SessionOptions {
  std::optional<ShellProfile> profile;  // none: the first detected shell
  std::optional<std::string> cwd;       // none: ours
  std::map<std::string, std::string> env;
  SessionSize size;
  std::uint32_t scrollback = 10000;
  bool shell_integration = true;
  TerminalPalette palette = default_terminal_palette();
};

using TerminalHandle = std::shared_ptr<vt::FairMutex<vt::Terminal>>;

class ScreenMailbox;

class TerminalSession {
 public:
  TerminalSession() = default;
  TerminalSession(TerminalSession&&) noexcept = default;
  TerminalSession& operator=(TerminalSession&& other) noexcept;
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;
  // Asks the reader loop to shut down; the shell is hung up and reaped there.
  ~TerminalSession();

  pty::Sender loop_sender;
  ShellProfile profile;
  std::optional<std::uint32_t> pid;
  TerminalHandle term;
  SharedSessionHandle shared;
  std::shared_ptr<SessionEventProxy> proxy;
  // Screens the parser copies for the window; none in sessions without one.
  std::shared_ptr<ScreenMailbox> screen;
  SessionSize size;
};

// What would be started for the options: the profile (after the default was
// resolved), its argument vector and its environment overlay. Fails only
// when no profile is given and no shell is found.
struct SessionLaunch {
  ShellProfile profile;
  pty::StartOptions start;
};
base::Result<SessionLaunch> plan_session(const SessionOptions& options,
                                         const InheritedEnv& inherited);

base::Result<TerminalSession> spawn_session(SessionOptions options, SessionEventCallback sink);

// The emulator settings every session gets.
vt::TerminalConfig session_terminal_config(const SessionOptions& options);

// How long the parser holds back the next wake-up of the window after one,
// given the bytes parsed between the last two and the time between them.
// Output faster than `kFloodRate` is a flood: its frames are gone before
// anyone can read them, yet each costs the window a screen of glyphs, taken
// from the processors that carry the flood; the window is then woken less
// often: ten times a second, enough to show that it moves. Anything slower
// (typing, a compiler, a full-screen program redrawing at the display's
// rate) keeps the short gap, and a flood that pauses for the short gap is
// drawn then.
inline constexpr std::chrono::milliseconds kWakeupGap{8};
inline constexpr std::chrono::milliseconds kFloodWakeupGap{100};
inline constexpr std::size_t kFloodRate = 16 * 1000 * 1000;  // bytes a second
std::chrono::milliseconds wakeup_gap(std::size_t bytes, std::chrono::nanoseconds between);

// When the parser wakes the window next, after a wake-up at `last`. Floods
// wake on a beat of `kFloodWakeupGap` shared by every pane, so that the
// window draws all flooding panes in one frame rather than one frame each
// (sixteen floods drew at the display's full rate); the gaps between one
// pane's wake-ups stay half to one and a half beats.
std::chrono::steady_clock::time_point next_wakeup(std::chrono::steady_clock::time_point last,
                                                  std::chrono::milliseconds gap);

}  // namespace brisklane::terminal
