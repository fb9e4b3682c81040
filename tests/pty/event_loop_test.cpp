// The reader loop's contract with its sink, over a fake console: a socket
// pair stands for the terminal and an eventfd for the child's exit.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "pty/event_loop.hpp"

namespace brisklane::pty {
namespace {

class FakeConsole final : public PseudoConsole {
 public:
  // `far` is the test's end of the terminal.
  // Without an exit handle the loop must ask `try_wait` on a timer.
  bool has_exit_handle = true;

  explicit FakeConsole(int& far) {
    int sv[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
    near_ = sv[0];
    far = sv[1];
    ::fcntl(near_, F_SETFL, ::fcntl(near_, F_GETFL) | O_NONBLOCK);
    exit_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  }
  ~FakeConsole() override { close(std::chrono::milliseconds(0)); }

  // Makes the "child" end with `code`; returns the descriptor to signal it.
  struct Control {
    int exit_fd;
    std::atomic<int>* code;
    int io_fd;
    std::atomic<bool>* io_broken;
    // Closes the terminal under the loop, as a fault elsewhere might.
    void break_io() {
      io_broken->store(true);
      ::close(io_fd);
    }
    void end(int c) {
      code->store(c);
      std::uint64_t one = 1;
      EXPECT_EQ(::write(exit_fd, &one, sizeof one), ssize_t(sizeof one));
    }
  };
  Control control() { return {exit_, &code_, near_, &io_broken_}; }

  std::optional<std::int32_t> pid() const override { return 4242; }
  std::optional<std::int32_t> process_group() const override { return 4242; }
  int io_handle() const override { return near_; }
  int exit_handle() const override { return has_exit_handle ? exit_ : -1; }
  IoResult read(std::span<char> into) override {
    ssize_t n = ::read(near_, into.data(), into.size());
    if (n > 0) return {IoStatus::ok, std::size_t(n)};
    if (n == 0) return {IoStatus::closed};
    if (errno == EAGAIN) return {IoStatus::would_block};
    return {IoStatus::error, 0, errno};
  }
  IoResult write(std::span<const char> bytes) override {
    ssize_t n = ::send(near_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n >= 0) return {IoStatus::ok, std::size_t(n)};
    if (errno == EAGAIN) return {IoStatus::would_block};
    return {IoStatus::closed};
  }
  base::Result<void> resize(WindowSize) override { return {}; }
  std::optional<int> try_wait() override {
    int c = code_.load();
    if (c < 0) return std::nullopt;
    return c;
  }
  void close(std::chrono::milliseconds) override {
    if (near_ >= 0 && !io_broken_) ::close(near_);
    if (exit_ >= 0) ::close(exit_);
    near_ = exit_ = -1;
  }

 private:
  int near_ = -1;
  int exit_ = -1;
  std::atomic<int> code_{-1};
  std::atomic<bool> io_broken_{false};
};

// Records everything the loop does to it; declines offers while `busy`.
class RecordingSink final : public OutputSink {
 public:
  bool on_output(std::span<const char> b, bool must_take) override {
    std::lock_guard l(m);
    std::string offer(b.data(), b.size());
    // Every offer starts with the bytes declined before.
    if (offer.compare(0, declined.size(), declined) != 0) offers_out_of_order += 1;
    if (!offer.empty() && busy && !must_take) {
      declined = offer;
      declines += 1;
      return false;
    }
    declined.clear();
    taken += offer;
    step_taken += offer.size();
    return true;
  }
  void on_step_end() override {
    std::lock_guard l(m);
    steps.push_back(step_taken);
    step_taken = 0;
  }
  void on_exit(int code) override {
    std::lock_guard l(m);
    exit_code = code;
    taken_at_exit = taken.size();
    exits += 1;
  }

  std::mutex m;
  bool busy = false;
  std::string taken, declined;
  std::vector<std::size_t> steps;
  std::size_t step_taken = 0;
  int declines = 0;
  int offers_out_of_order = 0;
  std::optional<int> exit_code;
  std::size_t taken_at_exit = 0;
  int exits = 0;
};

std::string pattern(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = char((i * 7919) >> 3);
  return s;
}

void write_all(int fd, const std::string& data) {
  std::size_t off = 0;
  while (off < data.size()) {
    ssize_t n = ::write(fd, data.data() + off, data.size() - off);
    ASSERT_GT(n, 0);
    off += std::size_t(n);
  }
}

struct Harness {
  int far = -1;
  RecordingSink* sink = nullptr;
  std::unique_ptr<EventLoop> loop;
  FakeConsole::Control control{};

  explicit Harness(bool busy, LoopOptions options = {}) {
    auto console = std::make_unique<FakeConsole>(far);
    control = console->control();
    auto s = std::make_unique<RecordingSink>();
    s->busy = busy;
    sink = s.get();
    auto r = EventLoop::create(std::move(console), std::move(s), options);
    EXPECT_TRUE(r);
    loop = std::move(r).value();
  }
  ~Harness() {
    if (far >= 0) ::close(far);
  }
};

// A busy sink declines offers; the loop keeps reading and offers the bytes
// again with what followed, without losing or repeating any, and it ends a
// step once the budget is spent.
TEST(EventLoop, DeclinedBytesAreOfferedAgainAndStepsAreBounded) {
  for (bool busy : {false, true}) {
    LoopOptions options;
    options.read_buffer_size = 64 * 1024;
    Harness h(busy, options);
    const std::string data = pattern(3 << 20);
    std::thread run([&] { h.loop->run(); });
    write_all(h.far, data);
    ::shutdown(h.far, SHUT_WR);
    // The exit comes after the output has been closed.
    for (;;) {
      {
        std::lock_guard l(h.sink->m);
        if (h.sink->taken.size() == data.size()) break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    h.control.end(0);
    run.join();

    std::lock_guard l(h.sink->m);
    EXPECT_TRUE(h.sink->taken == data) << "busy=" << busy;
    EXPECT_EQ(h.sink->offers_out_of_order, 0);
    if (busy) {
      EXPECT_GT(h.sink->declines, 0);
    }
    EXPECT_GE(h.sink->steps.size(), data.size() / (65535 + 64 * 1024));
    for (auto s : h.sink->steps) EXPECT_LT(s, 65535u + 64 * 1024) << "a step overran its budget";
    EXPECT_EQ(h.sink->exits, 1);
  }
}

// When the child ends, what is still in the terminal is read and taken
// before the exit is reported, even though the terminal stays open; without
// drain the exit ends the loop after the step in progress.
TEST(EventLoop, DrainsBeforeReportingTheExit) {
  for (bool drain : {true, false}) {
    LoopOptions options;
    options.read_buffer_size = 64 * 1024;  // the first step ends after one read
    options.drain_on_exit = drain;
    Harness h(false, options);
    const std::string data = pattern(100 * 1000);
    write_all(h.far, data);
    h.control.end(6);
    h.loop->run();
    std::lock_guard l(h.sink->m);
    EXPECT_EQ(h.sink->exit_code, 6);
    EXPECT_EQ(h.sink->exits, 1);
    if (drain) {
      EXPECT_EQ(h.sink->taken_at_exit, data.size());
      EXPECT_TRUE(h.sink->taken == data);
    } else {
      EXPECT_EQ(h.sink->taken_at_exit, 64u * 1024);
    }
  }
}

// Input from several threads and in many pieces arrives complete and in
// each sender's order while the other side reads slowly.
TEST(EventLoop, QueuedInputIsWrittenInOrderWithoutBlockingTheSender) {
  Harness h(false);
  auto sender = h.loop->sender();
  std::thread run([&] { h.loop->run(); });
  std::string expected;
  for (int i = 0; i < 200; ++i) {
    std::string piece = pattern(std::size_t(1000 + i * 97));
    piece[0] = char(i);
    expected += piece;
    ASSERT_TRUE(sender.send_input(piece));
    if (i % 50 == 0) {
      ASSERT_TRUE(sender.resize({100, 30, 8, 16}));
    }
  }
  std::string got;
  char buf[4096];
  while (got.size() < expected.size()) {
    ssize_t n = ::read(h.far, buf, sizeof buf);
    ASSERT_GT(n, 0);
    got.append(buf, std::size_t(n));
    if (got.size() % 7 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  EXPECT_TRUE(got == expected);
  ASSERT_TRUE(sender.shutdown());
  run.join();
  EXPECT_TRUE(sender.closed());
  EXPECT_FALSE(sender.send_input("x"));
  EXPECT_FALSE(sender.resize({}));
  std::lock_guard l(h.sink->m);
  EXPECT_EQ(h.sink->exits, 0);
}

TEST(EventLoop, WithoutAnExitHandleTheChildIsPolled) {
  int far = -1;
  auto console = std::make_unique<FakeConsole>(far);
  console->has_exit_handle = false;
  auto control = console->control();
  std::optional<int> code;
  LoopOptions options;
  options.exit_poll_interval = std::chrono::milliseconds(5);
  auto loop = EventLoop::create(std::move(console),
                                make_function_sink({}, [&](int c) { code = c; }), options);
  ASSERT_TRUE(loop);
  std::thread run([&] { loop.value()->run(); });
  control.end(3);
  run.join();
  EXPECT_EQ(code, 3);
  ::close(far);
}

// A sink may answer the program from the reader thread through a sender
// (replies to terminal queries do).
TEST(EventLoop, SinkCanReplyThroughTheSender) {
  int far = -1;
  auto console = std::make_unique<FakeConsole>(far);
  auto control = console->control();
  std::shared_ptr<Sender> reply = std::make_shared<Sender>();
  auto loop = EventLoop::create(
      std::move(console), make_function_sink([reply](std::span<const char> b) {
        if (std::string_view(b.data(), b.size()).find('?') != std::string_view::npos)
          reply->send_input(std::string("answer"));
      }));
  ASSERT_TRUE(loop);
  *reply = loop.value()->sender();
  std::thread run([&] { loop.value()->run(); });
  write_all(far, "query?");
  char buf[6];
  std::size_t got = 0;
  while (got < sizeof buf) {
    ssize_t n = ::read(far, buf + got, sizeof buf - got);
    ASSERT_GT(n, 0);
    got += std::size_t(n);
  }
  EXPECT_EQ(std::string(buf, sizeof buf), "answer");
  control.end(0);
  run.join();
  ::close(far);
}

// A loop that cannot go on ends the program and reports it as an exit.
TEST(EventLoop, FailureIsReportedAsAnExit) {
  Harness h(false);
  auto sender = h.loop->sender();
  std::thread run([&] { h.loop->run(); });
  h.control.break_io();
  sender.resize({});  // wake the loop so that it polls the closed descriptor
  run.join();
  EXPECT_TRUE(sender.closed());
  std::lock_guard l(h.sink->m);
  EXPECT_EQ(h.sink->exits, 1);
  EXPECT_EQ(h.sink->exit_code, -1);
}

TEST(EventLoop, DefaultSenderIsClosed) {
  Sender s;
  EXPECT_TRUE(s.closed());
  EXPECT_FALSE(s.send_input("x"));
  EXPECT_FALSE(s.shutdown());
}

}  // namespace
}  // namespace brisklane::pty
