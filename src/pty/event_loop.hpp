#pragma once
// The reader loop of one pseudo-terminal. It runs on a thread of its own,
// hands every byte the program writes to an `OutputSink`, writes queued input
// without ever blocking, and reports the program's exit once. Any thread
// talks to it through a `Sender`.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.hpp"
#include "pty/pseudo_console.hpp"

namespace brisklane::pty {

// Receives the program's output on the reader thread. The loop reads in
// steps: within a step it keeps reading into its buffer and offering the bytes
// not yet taken; the step ends when nothing more is ready or `max_step_bytes`
// have been taken, and the loop then looks at its requests and the child
// before it starts the next one.
//
// A sink that parses into a terminal behind a fair lock takes the lease on
// the first offer of a step, tries the data lock while `must_take` is false
// (declining when the terminal is busy), waits for it when `must_take` is
// true, and lets both go in `on_step_end`; a waiting main thread then gets the
// terminal between two steps.
class OutputSink {
 public:
  virtual ~OutputSink() = default;

  // Offers every byte read and not yet taken. Answer true when they were
  // taken. With `must_take` false the sink may decline (say, its terminal is
  // busy): the loop goes on reading and offers them again with what follows.
  // With `must_take` true (the buffer is full, or nothing more is ready) the
  // bytes count as taken whatever the answer.
  virtual bool on_output(std::span<const char> bytes, bool must_take) = 0;

  // The step is over: release whatever was held for it.
  virtual void on_step_end() {}

  // The program has ended and its last output has been offered (or the loop
  // failed and ended the program). Called once; not called when the loop
  // ends on a shutdown request.
  virtual void on_exit(int /*exit_code*/) {}
};

// A sink over two functions: every offer is taken at once.
std::unique_ptr<OutputSink> make_function_sink(std::function<void(std::span<const char>)> on_output,
                                               std::function<void(int)> on_exit = {});

struct LoopOptions {
  // Keep reading the program's last output after it has ended.
  bool drain_on_exit = true;
  // Size of the read buffer; at least 64 KiB is used.
  std::size_t read_buffer_size = std::size_t(1) << 20;
  // A step ends once this many bytes have been taken, so a waiting thread
  // gets the terminal between steps.
  std::size_t max_step_bytes = 65535;
  // Upper bound of the drain, for a descendant that keeps writing after the
  // program itself has ended.
  std::size_t max_drain_bytes = std::size_t(16) << 20;
  // Without an exit handle, how often the loop asks whether the child ended.
  std::chrono::milliseconds exit_poll_interval{50};
  // How long a hung-up program may take to end before its group is killed.
  std::chrono::milliseconds shutdown_grace{2000};
};

namespace detail {
struct Channel;
}

// Queues requests for the loop from any thread. Every call answers false
// once the loop has ended (the request is then dropped).
class Sender {
 public:
  Sender() = default;

  bool send_input(std::string bytes);
  bool resize(WindowSize size);
  bool shutdown();
  // True once the loop has ended, or for a default-made sender.
  bool closed() const;

 private:
  friend class EventLoop;
  explicit Sender(std::shared_ptr<detail::Channel> channel) : channel_(std::move(channel)) {}
  std::shared_ptr<detail::Channel> channel_;
};

class EventLoop {
 public:
  // Fails when the loop's wake-up descriptor cannot be made.
  static base::Result<std::unique_ptr<EventLoop>> create(std::unique_ptr<PseudoConsole> console,
                                                         std::unique_ptr<OutputSink> sink,
                                                         LoopOptions options = {});

  // Runs on a new detached thread with the given name; the loop owns itself
  // from then on. Fails when the thread cannot be started (the child is then
  // hung up and reaped).
  static base::Result<void> start_detached(std::unique_ptr<EventLoop> loop,
                                           std::string_view thread_name = "PTY reader");

  ~EventLoop();
  EventLoop(const EventLoop&) = delete;
  EventLoop& operator=(const EventLoop&) = delete;

  Sender sender() const { return Sender(channel_); }
  std::optional<std::int32_t> pid() const { return pid_; }
  std::optional<std::int32_t> process_group() const { return process_group_; }

  // Runs until the program has ended (after `on_exit`) or a shutdown request
  // came; the terminal is closed and the child reaped before it returns.
  void run();

 private:
  EventLoop(std::unique_ptr<PseudoConsole> console, std::unique_ptr<OutputSink> sink,
            LoopOptions options, std::shared_ptr<detail::Channel> channel);

  enum class StepEnd { budget, drained, closed };
  StepEnd read_step();
  void drain();
  void flush_input();
  bool handle_requests();  // false on shutdown
  void finish_exit(int code);
  void fail();

  std::unique_ptr<PseudoConsole> console_;
  std::unique_ptr<OutputSink> sink_;
  LoopOptions options_;
  std::shared_ptr<detail::Channel> channel_;
  std::optional<std::int32_t> pid_;
  std::optional<std::int32_t> process_group_;

  // Not cleared: a page is touched only when output first fills it.
  std::unique_ptr<char[]> buffer_;
  std::size_t buffer_size_ = 0;
  std::size_t filled_ = 0;
  std::size_t last_step_taken_ = 0;
  bool output_closed_ = false;
  std::deque<std::string> pending_input_;
  std::size_t pending_offset_ = 0;  // bytes of the front entry already written
};

}  // namespace brisklane::pty
