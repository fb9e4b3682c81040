// The reader loop over poll(2): the terminal, an eventfd for requests from
// other threads, and the child's pidfd (or a timer where there is none).

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <thread>

#include "log/log.hpp"
#include "pty/event_loop.hpp"

namespace brisklane::pty {

namespace detail {

// Other threads put requests in a locked queue and wake the loop through an eventfd; one thread
// runs the loop and alone touches the terminal and the consumer. Each turn of run() polls, serves
// requests first, then writes waiting input, reads output, and last looks for the child's end.
// Output gathers in one buffer that is offered to the sink until it is taken. When the child ends,
// what is left in the terminal is read before the exit is reported. Once the channel is closed,
// senders get false.
struct ShutdownRequest {};
using Request = std::variant<std::string, WindowSize, ShutdownRequest>;

struct Channel {
  std::mutex mutex;
  std::deque<Request> queue;
  bool closed = false;
  // Set before the channel is shared and closed with its last owner, so a late push never writes
  // to a descriptor number that was reused.
  int wake_fd = -1;

  ~Channel() {
    if (wake_fd >= 0) ::close(wake_fd);
  }

  // True means queued, not carried out: a request still waiting when the channel closes is
  // dropped.
  bool push(Request request) {
    bool was_empty;
    {
      std::lock_guard lock(mutex);
      if (closed) return false;
      was_empty = queue.empty();
      queue.push_back(std::move(request));
    }
    // The loop empties the queue under the lock after it has read the
    // eventfd, so one wake per empty-to-filled change is enough.
    if (was_empty) {
      std::uint64_t one = 1;
      while (::write(wake_fd, &one, sizeof one) < 0 && errno == EINTR) {
      }
    }
    return true;
  }

  // One read resets the eventfd's counter, however many wakes it holds. It must come before the
  // queue is emptied: the other way round, a push in between would have its wake swallowed and its
  // request would wait for some later wake.
  std::deque<Request> take() {
    std::uint64_t count;
    while (::read(wake_fd, &count, sizeof count) < 0 && errno == EINTR) {
    }
    std::lock_guard lock(mutex);
    return std::exchange(queue, {});
  }

  void close() {
    std::lock_guard lock(mutex);
    closed = true;
    queue.clear();
  }
};

}  // namespace detail

namespace {

constexpr std::string_view kTarget = "brisklane::pty";

class FunctionSink final : public OutputSink {
 public:
  FunctionSink(std::function<void(std::span<const char>)> out, std::function<void(int)> exit)
      : out_(std::move(out)), exit_(std::move(exit)) {}
  // Takes every offer, even with no function set, so the loop never has to hold bytes back for
  // this sink.
  bool on_output(std::span<const char> bytes, bool) override {
    if (out_) out_(bytes);
    return true;
  }
  void on_exit(int code) override {
    if (exit_) exit_(code);
  }

 private:
  std::function<void(std::span<const char>)> out_;
  std::function<void(int)> exit_;
};

}  // namespace

std::unique_ptr<OutputSink> make_function_sink(std::function<void(std::span<const char>)> on_output,
                                               std::function<void(int)> on_exit) {
  return std::make_unique<FunctionSink>(std::move(on_output), std::move(on_exit));
}

bool Sender::send_input(std::string bytes) {
  if (!channel_) return false;
  // Nothing is queued for empty input; the answer still tells whether the loop accepts requests.
  if (bytes.empty()) return !closed();
  return channel_->push(std::move(bytes));
}

bool Sender::resize(WindowSize size) {
  return channel_ && channel_->push(size);
}

// Travels in the same queue as input and resizes, so requests queued earlier are handled first.
bool Sender::shutdown() {
  return channel_ && channel_->push(detail::ShutdownRequest{});
}

bool Sender::closed() const {
  if (!channel_) return true;
  std::lock_guard lock(channel_->mutex);
  return channel_->closed;
}

base::Result<std::unique_ptr<EventLoop>> EventLoop::create(std::unique_ptr<PseudoConsole> console,
                                                           std::unique_ptr<OutputSink> sink,
                                                           LoopOptions options) {
  if (!console) return base::Error{"no pseudo-terminal to read"};
  if (!sink) return base::Error{"no consumer for the terminal's output"};
  auto channel = std::make_shared<detail::Channel>();
  channel->wake_fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (channel->wake_fd < 0)
    return base::Error{"cannot create the loop's wake-up descriptor", errno};
  return std::unique_ptr<EventLoop>(
      new EventLoop(std::move(console), std::move(sink), options, std::move(channel)));
}

// The process ids come from the member console_, as the parameter is empty once moved from;
// console_ must therefore stay declared before them.
EventLoop::EventLoop(std::unique_ptr<PseudoConsole> console, std::unique_ptr<OutputSink> sink,
                     LoopOptions options, std::shared_ptr<detail::Channel> channel)
    : console_(std::move(console)),
      sink_(std::move(sink)),
      options_(options),
      channel_(std::move(channel)),
      pid_(console_->pid()),
      process_group_(console_->process_group()) {
  options_.read_buffer_size = std::max<std::size_t>(options_.read_buffer_size, 64 * 1024);
  options_.max_step_bytes = std::max<std::size_t>(options_.max_step_bytes, 1);
  buffer_ = std::make_unique_for_overwrite<char[]>(options_.read_buffer_size);
  buffer_size_ = options_.read_buffer_size;
}

EventLoop::~EventLoop() {
  channel_->close();
  // The console's own destructor hangs up and reaps a child still running.
}

base::Result<void> EventLoop::start_detached(std::unique_ptr<EventLoop> loop,
                                             std::string_view thread_name) {
  std::string name(thread_name.substr(0, 15));  // the kernel's limit for thread names
  try {
    // The thread's function owns the loop, which is destroyed on that thread after run() returns.
    // If the thread cannot start, the loop is destroyed here and its console with it.
    std::thread thread([loop = std::move(loop), name = std::move(name)]() {
      ::pthread_setname_np(::pthread_self(), name.c_str());
      loop->run();
    });
    thread.detach();
  } catch (const std::system_error& e) {
    return base::Error{"cannot start the reader thread", e.code().value()};
  }
  return {};
}

void EventLoop::run() {
  const int wake_fd = channel_->wake_fd;
  for (;;) {
    const int exit_fd = console_->exit_handle();
    short io_events = 0;
    if (!output_closed_) io_events |= POLLIN;
    if (!pending_input_.empty()) io_events |= POLLOUT;
    struct pollfd fds[3] = {
        {wake_fd, POLLIN, 0},
        {io_events ? console_->io_handle() : -1, io_events, 0},
        {exit_fd, POLLIN, 0},
    };
    // Without an exit descriptor the poll wakes on a timer to ask for the child's end; with one it
    // waits without limit.
    int timeout = exit_fd < 0 ? int(options_.exit_poll_interval.count()) : -1;
    int ready = ::poll(fds, 3, timeout);
    if (ready < 0) {
      if (errno == EINTR) continue;
      log::error(kTarget, "poll failed: {}", base::os_error_text(errno));
      return fail();
    }
    if ((fds[0].revents | fds[1].revents | fds[2].revents) & POLLNVAL) {
      log::error(kTarget, "a descriptor of the reader loop was closed under it");
      return fail();
    }
    if (fds[0].revents & POLLIN) {
      if (!handle_requests()) {
        // A requested shutdown ends the loop without calling on_exit, unlike a failure or the
        // child's own end.
        channel_->close();
        console_->close(options_.shutdown_grace);
        return;
      }
    }
    const short io = fds[1].revents;
    if (io & POLLOUT) flush_input();
    // A hangup also leads to a read: it fetches output still buffered and then finds the end of
    // the stream, which sets output_closed_.
    if (!output_closed_ && (io & (POLLIN | POLLHUP | POLLERR))) read_step();
    if (output_closed_ && (io & (POLLHUP | POLLERR)) && !pending_input_.empty()) {
      // Nobody is left to read the input.
      pending_input_.clear();
      pending_offset_ = 0;
    }
    if (exit_fd < 0 || (fds[2].revents & (POLLIN | POLLHUP))) {
      if (auto code = console_->try_wait()) {
        finish_exit(*code);
        return;
      }
    }
  }
}

// Closing the console comes before try_wait, so that the child has been reaped and its code is
// known; -1 stands in when there is none.
void EventLoop::fail() {
  // The loop cannot go on: end the program, and report its end like an exit
  // so that its owner does not wait for output that will never come.
  channel_->close();
  console_->close(options_.shutdown_grace);
  sink_->on_exit(console_->try_wait().value_or(-1));
}

// Reads until the terminal is empty, closed or the step's budget is used up. Each way out leaves
// the buffer empty, so no bytes wait for a later step.
EventLoop::StepEnd EventLoop::read_step() {
  std::size_t taken = 0;
  bool offered = false;
  StepEnd end = StepEnd::drained;
  for (;;) {
    bool read_ended = false;
    bool full = filled_ == buffer_size_;
    if (!full) {
      // Reads behind the bytes the sink has refused. If it refused 1000 bytes and 500 more arrive,
      // the next offer holds all 1500 from the start.
      IoResult r = console_->read({buffer_.get() + filled_, buffer_size_ - filled_});
      if (r.status == IoStatus::ok) {
        filled_ += r.bytes;
        full = filled_ == buffer_size_;
      } else if (r.status == IoStatus::would_block) {
        read_ended = true;
      } else {
        if (r.status == IoStatus::error)
          log::warn(kTarget, "reading the terminal failed: {}", base::os_error_text(r.os_error));
        output_closed_ = true;
        end = StepEnd::closed;
        read_ended = true;
      }
    }
    if (filled_ == 0) {
      if (read_ended) break;
      continue;
    }
    // The sink may refuse only while more can be read at once into free space; otherwise the bytes
    // count as taken whatever it answers.
    const bool must_take = read_ended || full;
    offered = true;
    if (sink_->on_output({buffer_.get(), filled_}, must_take) || must_take) {
      taken += filled_;
      filled_ = 0;
      if (read_ended) break;
      // Checked after a take, so a step can pass its budget: with a limit of 100000 and two takes
      // of 65536, it ends at 131072.
      if (taken >= options_.max_step_bytes) {
        end = StepEnd::budget;
        break;
      }
    }
  }
  last_step_taken_ = taken;
  if (offered) sink_->on_step_end();
  return end;
}

// The byte limit matters when programs left behind keep printing to the terminal, which would
// otherwise hold up the exit report. Only a step that stopped on its budget is followed by
// another.
void EventLoop::drain() {
  std::size_t total = 0;
  while (!output_closed_ && total < options_.max_drain_bytes) {
    StepEnd end = read_step();
    total += last_step_taken_;
    if (end != StepEnd::budget) break;
  }
}

bool EventLoop::handle_requests() {
  for (auto& request : channel_->take()) {
    if (auto* bytes = std::get_if<std::string>(&request)) {
      if (!bytes->empty()) pending_input_.push_back(std::move(*bytes));
    } else if (auto* size = std::get_if<WindowSize>(&request)) {
      if (auto r = console_->resize(*size); !r)
        log::debug(kTarget, "resize failed: {}", r.error_text());
    } else {
      // Returns before the flush: later requests of this batch are dropped, and input from earlier
      // ones is not written here.
      return false;
    }
  }
  flush_input();
  return true;
}

// Writes in order until the terminal takes no more; the rest waits for POLLOUT. For a 10-byte
// front of which 4 bytes go out, the offset becomes 4, the next write offers 6, and at 10 the
// string is removed and the offset returns to 0.
void EventLoop::flush_input() {
  while (!pending_input_.empty()) {
    const std::string& front = pending_input_.front();
    IoResult r = console_->write({front.data() + pending_offset_, front.size() - pending_offset_});
    if (r.status == IoStatus::ok) {
      pending_offset_ += r.bytes;
      if (pending_offset_ >= front.size()) {
        pending_input_.pop_front();
        pending_offset_ = 0;
      }
      continue;
    }
    if (r.status == IoStatus::would_block) return;
    if (r.status == IoStatus::error)
      log::warn(kTarget, "writing to the terminal failed: {}", base::os_error_text(r.os_error));
    // After a closed terminal or an error all waiting input is dropped, or run() would keep asking
    // for POLLOUT for it.
    pending_input_.clear();
    pending_offset_ = 0;
    return;
  }
}

// The order matters: the last output reaches the sink before on_exit, and senders are already
// refused when the owner hears of the exit.
void EventLoop::finish_exit(int code) {
  if (options_.drain_on_exit) drain();
  channel_->close();
  sink_->on_exit(code);
  console_->close(options_.shutdown_grace);
}

}  // namespace brisklane::pty
