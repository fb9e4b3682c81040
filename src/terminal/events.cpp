/*
 * Carries session events to the application and answers the emulator's queries. The proxy wraps
 * each report in an event and passes it to its callback; a callback made by the channel adds the
 * pane id and generation, queues the event and wakes the application, which then drains the queue.
 * Size and palette queries are answered on the spot from copies taken under their own locks.
 */
#include "terminal/events.hpp"

namespace brisklane::terminal {

std::shared_ptr<SessionEventChannel> SessionEventChannel::create(std::function<void()> wake) {
  // The private constructor rules out make_shared; shared ownership is needed because sender()
  // relies on weak_from_this().
  return std::shared_ptr<SessionEventChannel>(new SessionEventChannel(std::move(wake)));
}

SessionEventCallback SessionEventChannel::sender(std::uint64_t pane_id, std::uint64_t generation) {
  std::weak_ptr<SessionEventChannel> weak = weak_from_this();
  return [weak, pane_id, generation](SessionEvent event) {
    if (auto channel = weak.lock()) channel->push(PaneEvent{pane_id, generation, std::move(event)});
  };
}

bool SessionEventChannel::push(PaneEvent event) {
  {
    std::lock_guard lock(mutex_);
    // Checked under the same lock that close() takes, so nothing can enter the queue after close()
    // has emptied it.
    if (closed_) return false;
    queue_.push_back(std::move(event));
  }
  // Only the push that flips the flag from false calls the wake, and it does so after releasing
  // the mutex, so the callback may itself call drain() without deadlock.
  if (!wake_pending_.exchange(true) && wake_) wake_();
  return true;
}

std::vector<PaneEvent> SessionEventChannel::drain() {
  // Re-arm first: an event queued after the take below wakes again.
  wake_pending_.store(false);
  std::deque<PaneEvent> taken;
  {
    std::lock_guard lock(mutex_);
    taken.swap(queue_);
  }
  return {std::make_move_iterator(taken.begin()), std::make_move_iterator(taken.end())};
}

void SessionEventChannel::close() {
  // Declared before the lock so that it is destroyed after it: the dropped events are freed with
  // the mutex already released.
  std::deque<PaneEvent> dropped;
  std::lock_guard lock(mutex_);
  closed_ = true;
  dropped.swap(queue_);
}

bool SessionEventChannel::closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

SessionEventProxy::SessionEventProxy(SessionEventCallback callback, SessionSize size,
                                     TerminalPalette palette)
    : callback_(std::move(callback)), size_(size), palette_(palette) {}

void SessionEventProxy::set_loop_sender(pty::Sender sender) {
  std::lock_guard lock(sender_mutex_);
  if (!loop_sender_) loop_sender_ = std::move(sender);
}

void SessionEventProxy::write_to_pty(std::string_view bytes) {
  if (bytes.empty()) return;
  // Copied out so that neither the writer nor the send runs under the lock; a writer may thus call
  // back into set_pty_writer(). A write already past this point still uses the old target.
  std::optional<pty::Sender> sender;
  std::function<void(std::string_view)> writer;
  {
    std::lock_guard lock(sender_mutex_);
    sender = loop_sender_;
    writer = writer_;
  }
  // A set writer takes precedence over the loop, even when a loop sender exists.
  if (writer) {
    writer(bytes);
    return;
  }
  if (sender) sender->send_input(std::string(bytes));
}

void SessionEventProxy::set_pty_writer(std::function<void(std::string_view)> writer) {
  std::lock_guard lock(sender_mutex_);
  writer_ = std::move(writer);
}

void SessionEventProxy::send(SessionEvent event) {
  if (callback_) callback_(std::move(event));
}

SessionSize SessionEventProxy::size() const {
  std::lock_guard lock(size_mutex_);
  return size_;
}

void SessionEventProxy::set_size(SessionSize size) {
  std::lock_guard lock(size_mutex_);
  size_ = size;
}

TerminalPalette SessionEventProxy::palette() const {
  std::lock_guard lock(palette_mutex_);
  return palette_;
}

void SessionEventProxy::set_palette(const TerminalPalette& palette) {
  std::lock_guard lock(palette_mutex_);
  palette_ = palette;
}

void SessionEventProxy::wakeup() {
  // The exchange lets one caller through until clear_wakeup_pending() resets the flag, even with
  // several threads reporting at once.
  if (!wakeup_pending_.exchange(true)) send(SessionEvent{SessionEvent::Wakeup{}});
}

void SessionEventProxy::child_exited(int exit_code) {
  send(SessionEvent{SessionEvent::Exit{exit_code}});
}

void SessionEventProxy::title(std::string_view text) {
  send(SessionEvent{SessionEvent::Title{std::string(text)}});
}

void SessionEventProxy::title_reset() {
  send(SessionEvent{SessionEvent::TitleReset{}});
}

void SessionEventProxy::bell() {
  send(SessionEvent{SessionEvent::Bell{}});
}

// The clipboard kind is not passed on, so the receiver cannot tell which one was meant.
void SessionEventProxy::clipboard_store(vt::ClipboardKind, std::string_view text) {
  send(SessionEvent{SessionEvent::ClipboardStore{std::string(text)}});
}

std::optional<vt::Rgb> SessionEventProxy::color_request(std::uint16_t index) {
  const TerminalPalette colors = palette();
  return palette_color(colors, index);
}

std::optional<vt::TextAreaSize> SessionEventProxy::text_area_size() {
  const SessionSize s = size();
  return vt::TextAreaSize{s.columns, s.lines, s.cell_width, s.cell_height};
}

}  // namespace brisklane::terminal
