#pragma once
// The event loop for an application of message type M: boot, update, view,
// subscriptions and title, plugged in as functions. It owns the main thread
// until the window closes. Messages come from the view, from window events,
// from timers, and from any thread through post(); the loop sleeps until
// one of them arrives and draws only when something changed.

#include <pthread.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "base/result.hpp"
#include "log/log.hpp"
#include "ui/element.hpp"
#include "ui/events.hpp"
#include "ui/subscription.hpp"
#include "ui/task.hpp"
#include "ui/window.hpp"
#include "ui/x11_selection.hpp"

namespace brisklane::ui {

template <class State, class M>
struct Application {
  std::function<std::pair<State, Task<M>>()> boot;
  std::function<Task<M>(State&, M)> update;
  std::function<Element<M>(const State&)> view;
  std::function<Subscriptions<M>(const State&)> subscription;
  std::function<std::string(const State&)> title;
  std::function<std::optional<M>(const WindowEvent&)> on_window_event;
  std::function<Theme(const State&)> theme;  // optional
};

// The main-thread inbox: filled from any thread, drained by the loop.
template <class M>
class Inbox {
 public:
  explicit Inbox(std::function<void()> wake) : wake_(std::move(wake)) {}
  void post(M message) {
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(message));
    }
    wake_();
  }
  std::deque<M> drain() {
    std::lock_guard lock(mutex_);
    return std::exchange(queue_, {});
  }
  const std::function<void()>& wake() const { return wake_; }

 private:
  std::mutex mutex_;
  std::deque<M> queue_;
  std::function<void()> wake_;
};

namespace detail {
template <class M>
std::weak_ptr<Inbox<M>>& current_inbox() {
  static std::weak_ptr<Inbox<M>> inbox;
  return inbox;
}
inline std::function<void()>& current_waker() {
  static std::function<void()> wake;
  return wake;
}

// Starts `body` on a new detached thread with a 2 MiB stack (Linux commits
// stacks lazily); false with the system's text in `error` when no thread
// could be made.
inline bool start_detached_thread(std::function<void()> body, std::string& error) {
  auto owned = std::make_unique<std::function<void()>>(std::move(body));
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, std::size_t{2} << 20);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_t thread;
  const int rc = pthread_create(
      &thread, &attr,
      [](void* p) -> void* {
        std::unique_ptr<std::function<void()>> f(static_cast<std::function<void()>*>(p));
        (*f)();
        return nullptr;
      },
      owned.get());
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    error = std::system_category().message(rc);
    return false;
  }
  owned.release();
  return true;
}

// How job threads are started; tests swap it to make creation fail.
using ThreadStarter = bool (*)(std::function<void()> body, std::string& error);
inline ThreadStarter& thread_starter() {
  static ThreadStarter starter = start_detached_thread;
  return starter;
}

// Runs a job on a detached thread; it delivers exactly one message, also
// when no thread can be made (its failure message then), so that whoever
// waits for it is never left waiting.
template <class M>
void start_job(typename Task<M>::Job job, std::shared_ptr<Inbox<M>> inbox) {
  auto shared = std::make_shared<typename Task<M>::Job>(std::move(job));
  auto fail = [shared](const std::string& what) -> std::optional<M> {
    try {
      return shared->on_failure(what);
    } catch (...) {
      log::error("brisklane::ui::task", "a job's failure handler failed: {}", what);
    }
    return std::nullopt;
  };
  std::string error;
  const bool started = thread_starter()(
      [shared, inbox, fail] {
        std::optional<M> out;
        try {
          out = shared->run();
        } catch (const std::exception& e) {
          out = fail(e.what());
        } catch (...) {
          out = fail("unknown error");
        }
        if (out) inbox->post(std::move(*out));
      },
      error);
  if (!started) {
    log::error("brisklane::ui::task", "failed to spawn thread: {}", error);
    if (auto out = fail(error)) inbox->post(std::move(*out));
  }
}
// Large selections come in chunks that SDL cannot receive: they are read on
// a thread of their own over a connection of their own, so the loop keeps
// running (and SDL keeps answering when the window itself holds the
// selection).
template <class M>
void read_selection(std::function<M(ClipboardText)> then, Selection which, std::string display,
                    std::shared_ptr<Inbox<M>> inbox) {
  std::thread([then = std::move(then), which, display = std::move(display),
               inbox = std::move(inbox)] {
    ClipboardText out;
    auto got = read_x11_selection(which, SelectionLimits{}, display);
    if (got)
      out.text = std::move(got.value());
    else
      out.error = got.error();
    try {
      inbox->post(then(std::move(out)));
    } catch (...) {
      log::error("brisklane::ui::task", "a clipboard read's handler failed");
    }
  }).detach();
}
}  // namespace detail

// Posts a message to the running loop of message type M from any thread.
// Returns false when no loop of that type runs.
template <class M>
bool post(M message) {
  if (auto inbox = detail::current_inbox<M>().lock()) {
    inbox->post(std::move(message));
    return true;
  }
  return false;
}

// A function that wakes the running loop from any thread so it redraws;
// it does nothing once the loop has ended.
inline std::function<void()> waker() {
  auto w = detail::current_waker();
  return w ? w : [] {};
}

// Keeps the timers the application asks for, by identity.
template <class M>
class TimerSet {
 public:
  using Clock = std::chrono::steady_clock;

  void update(const Subscriptions<M>& wanted, Clock::time_point now) {
    std::vector<Running> next;
    for (const Timer<M>& t : wanted) {
      if (t.period.count() <= 0) continue;
      bool seen = false;
      for (const auto& n : next) seen = seen || same_identity(n.timer, t);
      if (seen) continue;
      Clock::time_point due = now + t.period;
      for (const auto& r : running_)
        if (same_identity(r.timer, t)) due = r.due;
      next.push_back({t, due});
    }
    running_ = std::move(next);
  }

  // Messages of the timers due by `now`. A timer that fell behind fires once
  // and skips the ticks it missed.
  std::vector<M> fire(Clock::time_point now) {
    std::vector<M> out;
    for (auto& r : running_) {
      if (now < r.due) continue;
      out.push_back(r.timer.message);
      while (r.due <= now) r.due += r.timer.period;
    }
    return out;
  }

  std::optional<Clock::time_point> next_due() const {
    std::optional<Clock::time_point> best;
    for (const auto& r : running_)
      if (!best || r.due < *best) best = r.due;
    return best;
  }
  std::size_t size() const { return running_.size(); }

 private:
  struct Running {
    Timer<M> timer;
    Clock::time_point due;
  };
  std::vector<Running> running_;
};

template <class State, class M>
base::Status run(const WindowSettings& settings, Application<State, M> app) {
  using Clock = std::chrono::steady_clock;
  Window window;
  if (auto opened = window.open(settings); !opened) return opened;
  auto inbox = std::make_shared<Inbox<M>>(window.waker());
  detail::current_inbox<M>() = inbox;
  detail::current_waker() = window.waker();
  struct Reset {
    ~Reset() {
      detail::current_inbox<M>().reset();
      detail::current_waker() = nullptr;
    }
  } reset;

  // Named, not a structured binding: clang 14 cannot capture one in a lambda.
  auto booted = app.boot();
  State& state = booted.first;
  Task<M>& first = booted.second;
  std::deque<M> queue;
  TimerSet<M> timers;
  std::vector<std::function<M(Screenshot)>> screenshot_waiters;
  bool close = false;
  int frames_due = 2;  // the toolkit shows state changes one frame late
  // Output floods wake the loop far more often than a screen can show: at
  // most one frame per display refresh.
  auto min_frame_interval = window.frame_interval();
  Clock::time_point last_frame{};  // the last frame shown
  // A frame that showed nothing new does not hold back the next one (the
  // echo of a key comes just after the key's own frame), but frames are still
  // not built back to back for messages that change nothing on screen. A
  // wake-up from another thread (output arrived) just after a frame that had
  // none (a key's frame, before its echo) is not held back at all.
  constexpr auto kUnshownFrameGap = std::chrono::milliseconds(2);
  Clock::time_point last_built{};
  bool woken_since_built = false;
  bool last_built_woken = false;
  auto echo_due = [&] { return woken_since_built && !last_built_woken; };
  auto earliest_frame = [&] {
    const auto paced = last_frame + min_frame_interval;
    return echo_due() ? paced : std::max(paced, last_built + kUnshownFrameGap);
  };

  auto execute = [&](Task<M>& task) {
    for (auto& op : task.ops()) {
      std::visit(
          [&](auto& o) {
            using T = std::decay_t<decltype(o)>;
            if constexpr (std::is_same_v<T, typename Task<M>::Send> ||
                          std::is_same_v<T, typename Task<M>::Now>) {
              queue.push_back(std::move(o.message));
            } else if constexpr (std::is_same_v<T, typename Task<M>::Job>) {
              detail::start_job<M>(std::move(o), inbox);
            } else if constexpr (std::is_same_v<T, typename Task<M>::Focus>) {
              window.ops().focus(o.id);
            } else if constexpr (std::is_same_v<T, typename Task<M>::FocusNext>) {
              window.ops().focus_next();
            } else if constexpr (std::is_same_v<T, typename Task<M>::FocusPrevious>) {
              window.ops().focus_previous();
            } else if constexpr (std::is_same_v<T, typename Task<M>::UnfocusAll>) {
              window.ops().unfocus_all();
            } else if constexpr (std::is_same_v<T, typename Task<M>::SelectAll>) {
              window.ops().select_all(o.id);
            } else if constexpr (std::is_same_v<T, typename Task<M>::SnapTo>) {
              if (o.relative)
                window.ops().snap_to(o.id, o.x, o.y, o.keep);
              else
                window.ops().reveal(o.id, o.keep);
            } else if constexpr (std::is_same_v<T, typename Task<M>::ReadClipboard>) {
              if (auto display = window.x11_display()) {
                detail::read_selection<M>(std::move(o.then), o.which, std::move(*display), inbox);
              } else {
                queue.push_back(o.then(ClipboardText{window.read_clipboard(o.which), {}}));
              }
            } else if constexpr (std::is_same_v<T, typename Task<M>::WriteClipboard>) {
              window.write_clipboard(o.text, o.which);
            } else if constexpr (std::is_same_v<T, typename Task<M>::RequestAttention>) {
              window.request_attention();
            } else if constexpr (std::is_same_v<T, typename Task<M>::TakeScreenshot>) {
              screenshot_waiters.push_back(std::move(o.then));
            } else if constexpr (std::is_same_v<T, typename Task<M>::CloseWindow>) {
              close = true;
            }
          },
          op);
    }
  };

  auto after_update = [&] {
    timers.update(app.subscription(state), Clock::now());
    window.set_title(app.title(state));
  };

  if (app.theme) window.set_theme(app.theme(state));
  execute(first);
  after_update();

  // Messages from other threads (mostly panes' new output, each a copy of a
  // screen under its terminal's lock) wait behind the user: while input is
  // to be answered they are left for after its frame, and taking them stops
  // as soon as a key or click arrives.
  std::deque<M> posted;
  // Window events that came while keys and text still trickle into a text
  // input, each with its place among them: a key the application handles
  // itself (↓ in the palette) neither overtakes what was typed before it
  // nor lets the toolkit take what came after it (Enter) first.
  struct Held {
    M message;
    std::uint64_t after;
  };
  std::deque<Held> held;
  auto release_held = [&] {
    while (!held.empty() && window.input_fed() >= held.front().after) {
      queue.push_back(std::move(held.front().message));
      held.pop_front();
    }
    window.hold_input_from(held.empty() ? std::nullopt
                                        : std::optional<std::uint64_t>(held.front().after));
  };
  while (!close) {
    release_held();
    // Messages first: they may change what is drawn and which timers run.
    for (auto& m : inbox->drain()) posted.push_back(std::move(m));
    for (auto& m : timers.fire(Clock::now())) queue.push_back(std::move(m));
    bool took_posted = false;
    if (queue.empty()) {
      while (!posted.empty() && !close && !window.user_input_waiting()) {
        M m = std::move(posted.front());
        posted.pop_front();
        Task<M> t = app.update(state, std::move(m));
        execute(t);
        took_posted = true;
      }
    }
    if (!queue.empty() || took_posted) {
      while (!queue.empty() && !close) {
        M m = std::move(queue.front());
        queue.pop_front();
        Task<M> t = app.update(state, std::move(m));
        execute(t);
      }
      after_update();
      if (app.theme) window.set_theme(app.theme(state));
      // One frame shows the new state; input events ask for a second one
      // because the toolkit reports hover and focus changes a frame late.
      frames_due = std::max(frames_due, 1);
      if (close) break;
    }

    const auto now = Clock::now();
    const bool frame_allowed = now >= earliest_frame();
    if ((frames_due > 0 && frame_allowed) || !screenshot_waiters.empty()) {
      min_frame_interval = window.frame_interval();
      window.begin_frame();
      const Size display = window.display_size();
      Element<M> root = app.view(state);
      const auto layout = root.layout({0, 0, display.width, display.height});
      std::vector<M> emitted;
      root.draw(layout, emitted, window.theme().text);
      const bool want_shot = !screenshot_waiters.empty();
      auto shot = window.end_frame(want_shot);
      // Pacing counts only frames shown: a key's own frame often shows
      // nothing, and the echo arriving just after it must not wait a whole
      // interval for it.
      last_built = now;
      last_built_woken = woken_since_built;
      woken_since_built = false;
      if (window.presented()) last_frame = now;
      --frames_due;
      if (window.discarded()) {
        frames_due = std::max(frames_due, 1);
        last_built = {};
      } else if (want_shot) {
        for (std::size_t i = 0; i < screenshot_waiters.size(); ++i) {
          const bool last = i + 1 == screenshot_waiters.size();
          Screenshot image = !shot ? Screenshot{} : last ? std::move(*shot) : *shot;
          queue.push_back(screenshot_waiters[i](std::move(image)));
        }
        screenshot_waiters.clear();
      }
      for (auto& m : emitted) queue.push_back(std::move(m));
      // Keys the toolkit takes one change a frame: the next frame is due,
      // and the loop must not sleep on them.
      if (window.input_pending()) frames_due = std::max(frames_due, 1);
    }

    std::optional<std::chrono::milliseconds> timeout;
    // Posted messages left behind input need no busy loop: that input is
    // read at once, or waits for a frame that comes in its time.
    if (!queue.empty() || (!posted.empty() && !window.user_input_waiting()) ||
        !screenshot_waiters.empty() ||
        (!held.empty() && window.input_fed() >= held.front().after)) {
      timeout = std::chrono::milliseconds(0);
    } else if (frames_due > 0) {
      timeout =
          std::max(std::chrono::milliseconds(0),
                   std::chrono::ceil<std::chrono::milliseconds>(earliest_frame() - Clock::now()));
    } else if (auto due = timers.next_due()) {
      const auto left = *due - Clock::now();
      // Round up so the loop does not wake just before the tick is due.
      timeout = std::max(std::chrono::milliseconds(0),
                         std::chrono::ceil<std::chrono::milliseconds>(left));
    }
    Window::Input in = window.wait(timeout);
    if (in.quit) break;
    for (std::size_t i = 0; i < in.events.size(); ++i)
      if (app.on_window_event)
        if (auto m = app.on_window_event(in.events[i])) {
          const std::uint64_t after = in.events_after[i];
          if (held.empty() && window.input_fed() >= after)
            queue.push_back(std::move(*m));
          else
            held.push_back({std::move(*m), after});
        }
    release_held();
    if (in.redraw) frames_due = std::max(frames_due, 2);
    if (in.woken) {
      frames_due = std::max(frames_due, 1);
      woken_since_built = true;
    }
  }
  return base::Status::success();
}

}  // namespace brisklane::ui
