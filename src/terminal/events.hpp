#pragma once
// What a session reports to the application, and the road it takes: the
// session's event proxy (which also answers the emulator's queries itself)
// hands every event to a callback; the pane's `SessionEventChannel` queues it
// with the pane id and the session generation and wakes the main loop.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "pty/event_loop.hpp"
#include "terminal/colors.hpp"
#include "vt/events.hpp"

namespace brisklane::terminal {

struct SessionEvent {
  struct Wakeup {
    bool operator==(const Wakeup&) const = default;
  };
  struct Title {
    std::string text;
    bool operator==(const Title&) const = default;
  };
  struct TitleReset {
    bool operator==(const TitleReset&) const = default;
  };
  struct Bell {
    bool operator==(const Bell&) const = default;
  };
  struct ClipboardStore {
    std::string text;
    bool operator==(const ClipboardStore&) const = default;
  };
  struct Exit {
    std::optional<std::int32_t> code;
    bool operator==(const Exit&) const = default;
  };
  struct Cwd {
    std::string path;
    bool operator==(const Cwd&) const = default;
  };
  struct StatusChanged {
    bool operator==(const StatusChanged&) const = default;
  };
  using Value =
      std::variant<Wakeup, Title, TitleReset, Bell, ClipboardStore, Exit, Cwd, StatusChanged>;

  Value event;

  bool operator==(const SessionEvent&) const = default;
};

// Hands one event towards the application; safe from any thread, never blocks.
using SessionEventCallback = std::function<void(SessionEvent)>;

// An event as the application receives it.
struct PaneEvent {
  std::uint64_t pane_id = 0;
  std::uint64_t generation = 0;
  SessionEvent event;
};

// One pane's unbounded event queue. Sessions push from their parser thread
// (or the main thread); the application drains it on the main thread. The
// wake callback runs when an event arrives while no wake is pending; a wake
// stays pending until the next drain, so a burst of events wakes once.
class SessionEventChannel : public std::enable_shared_from_this<SessionEventChannel> {
 public:
  static std::shared_ptr<SessionEventChannel> create(std::function<void()> wake);

  // The callback for one session of the pane. It holds the channel weakly:
  // events sent after the channel is gone are dropped.
  SessionEventCallback sender(std::uint64_t pane_id, std::uint64_t generation);

  // Queues an event; false (and dropped) once the channel is closed.
  bool push(PaneEvent event);
  // Everything queued, oldest first; re-arms the wake.
  std::vector<PaneEvent> drain();
  // The receiving end is gone: later events are dropped.
  void close();
  bool closed() const;

 private:
  explicit SessionEventChannel(std::function<void()> wake) : wake_(std::move(wake)) {}

  std::function<void()> wake_;
  mutable std::mutex mutex_;
  std::deque<PaneEvent> queue_;
  bool closed_ = false;
  std::atomic<bool> wake_pending_{false};
};

struct SessionSize {
  std::uint16_t columns = 80;
  std::uint16_t lines = 24;
  std::uint16_t cell_width = 8;
  std::uint16_t cell_height = 16;
  bool operator==(const SessionSize&) const = default;
};

// The shared record behind a session's event proxy: the emulator reports to
// it (as its listener), the reader glue sends wake-ups and the exit through
// it, and the output hook writes its replies through its loop sender.
// Every lock here is held only to copy a value in or out.
class SessionEventProxy final : public vt::EventListener {
 public:
  SessionEventProxy(SessionEventCallback callback, SessionSize size, TerminalPalette palette);

  // Set once, right after the reader loop is made; later calls are ignored.
  void set_loop_sender(pty::Sender sender);
  // Bytes for the program; dropped while no sender is set or the loop ended.
  void write_to_pty(std::string_view bytes);
  // Takes the writes in place of a loop (tests, sessions without a program).
  void set_pty_writer(std::function<void(std::string_view)> writer);

  void send(SessionEvent event);

  SessionSize size() const;
  void set_size(SessionSize size);
  TerminalPalette palette() const;
  void set_palette(const TerminalPalette& palette);

  // New content: one `Wakeup` until the pane takes a snapshot.
  void wakeup();
  // The pane is about to read the grid; later output wakes it again.
  void clear_wakeup_pending() { wakeup_pending_.store(false); }
  bool wakeup_pending() const { return wakeup_pending_.load(); }
  void child_exited(int exit_code);

  // vt::EventListener (called with the terminal lock held).
  void pty_write(std::string_view bytes) override { write_to_pty(bytes); }
  void title(std::string_view text) override;
  void title_reset() override;
  void bell() override;
  void clipboard_store(vt::ClipboardKind kind, std::string_view text) override;
  std::optional<vt::Rgb> color_request(std::uint16_t index) override;
  std::optional<vt::TextAreaSize> text_area_size() override;

 private:
  SessionEventCallback callback_;
  mutable std::mutex sender_mutex_;
  std::optional<pty::Sender> loop_sender_;
  std::function<void(std::string_view)> writer_;
  mutable std::mutex size_mutex_;
  SessionSize size_;
  mutable std::mutex palette_mutex_;
  TerminalPalette palette_;
  std::atomic<bool> wakeup_pending_{false};
};

}  // namespace brisklane::terminal
