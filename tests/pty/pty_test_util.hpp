#pragma once
// Runs programs in a real pseudo-terminal for tests: collects the output,
// waits for text or the exit, with generous time limits that only guard
// against a hang.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "pty/event_loop.hpp"

namespace brisklane::pty::testing {

class Session {
 public:
  // Starts `options` with a loop on a joinable thread; `error` is set on failure.
  explicit Session(const StartOptions& options, LoopOptions loop_options = {}) {
    auto console = start_pseudo_console(options);
    if (!console) {
      error = console.fault();
      return;
    }
    auto state = state_;
    auto loop = EventLoop::create(std::move(console).value(),
                                  make_function_sink(
                                      [state](std::span<const char> bytes) {
                                        std::lock_guard l(state->mutex);
                                        state->output.append(bytes.data(), bytes.size());
                                        state->cv.notify_all();
                                      },
                                      [state](int code) {
                                        std::lock_guard l(state->mutex);
                                        state->exits += 1;
                                        state->code = code;
                                        state->cv.notify_all();
                                      }),
                                  loop_options);
    if (!loop) {
      error = loop.fault();
      return;
    }
    pid = loop.value()->pid();
    sender = loop.value()->sender();
    thread_ = std::thread([l = std::move(loop).value()] { l->run(); });
  }
  ~Session() {
    sender.shutdown();
    join();
  }

  void join() {
    if (thread_.joinable()) thread_.join();
  }

  // Waits until the output holds `text`; false after `limit`.
  bool wait_for(const std::string& text, std::chrono::seconds limit = std::chrono::seconds(20)) {
    std::unique_lock l(state_->mutex);
    return state_->cv.wait_for(l, limit,
                               [&] { return state_->output.find(text) != std::string::npos; });
  }
  // Waits for the exit code; empty after `limit`.
  std::optional<int> wait_exit(std::chrono::seconds limit = std::chrono::seconds(30)) {
    std::unique_lock l(state_->mutex);
    state_->cv.wait_for(l, limit, [&] { return state_->code.has_value(); });
    return state_->code;
  }
  std::string output() const {
    std::lock_guard l(state_->mutex);
    return state_->output;
  }
  int exit_count() const {
    std::lock_guard l(state_->mutex);
    return state_->exits;
  }

  std::optional<base::Error> error;
  std::optional<std::int32_t> pid;
  Sender sender;

 private:
  struct State {
    mutable std::mutex mutex;
    std::condition_variable cv;
    std::string output;
    std::optional<int> code;
    int exits = 0;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
  std::thread thread_;
};

inline StartOptions sh(std::string script) {
  StartOptions o;
  o.program = "/bin/sh";
  o.args = {"-c", std::move(script)};
  return o;
}

}  // namespace brisklane::pty::testing
