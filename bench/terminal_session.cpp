// 32 MB of `cat` through a whole session (reader loop, output hook, emulator
// under the fair lock, event proxy) against the bare pseudo-terminal reader
// that discards the bytes. The ratio of the two is the session's overhead.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "pty_cat.hpp"
#include "terminal/session.hpp"
#include "terminal/snapshot.hpp"

namespace brisklane::bench {
namespace {

// CPU time of this process (every thread, the reader included), in ms; the
// machine's load does not inflate it the way it inflates wall time.
double process_cpu_ms() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
  return ms(u.ru_utime) + ms(u.ru_stime);
}

// Page faults of this process so far; each costs tens of microseconds in a
// virtual machine, on whichever thread touched the fresh page.
double process_page_faults() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return double(u.ru_minflt) + double(u.ru_majflt);
}

// Reports the process CPU time and page faults per iteration beside the
// wall time.
class CpuCounter {
 public:
  explicit CpuCounter(benchmark::State& state)
      : state_(state), start_(process_cpu_ms()), faults_(process_page_faults()) {}
  ~CpuCounter() {
    if (state_.iterations() == 0) return;
    const double n = double(state_.iterations());
    state_.counters["process_cpu_ms"] = (process_cpu_ms() - start_) / n;
    state_.counters["page_faults"] = (process_page_faults() - faults_) / n;
  }

 private:
  benchmark::State& state_;
  double start_;
  double faults_;
};

// The file's own size per iteration: a file given in BRISKLANE_BENCH_CAT_FILE
// is not the generated 32 MB.
void set_bytes_processed(benchmark::State& state, const std::string& file) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  if (!ec) state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(size));
}

class BareSink final : public pty::OutputSink {
 public:
  bool on_output(std::span<const char>, bool) override { return true; }
};

void BM_CatBareReader(benchmark::State& state) {
  const std::string& file = pty_cat_file();
  CpuCounter cpu(state);
  for (auto _ : state) {
    if (!cat_through_pty(file, std::make_unique<BareSink>())) {
      state.SkipWithError("cannot start cat in a pseudo-terminal");
      return;
    }
  }
  set_bytes_processed(state, file);
}
BENCHMARK(BM_CatBareReader)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// The emulator alone on the reader thread: no hook, no lock, no events.
class EmulatorSink final : public pty::OutputSink {
 public:
  bool on_output(std::span<const char> b, bool) override {
    term_.advance(std::string_view(b.data(), b.size()));
    return true;
  }

 private:
  vt::Terminal term_;
};

void BM_CatEmulatorOnly(benchmark::State& state) {
  const std::string& file = pty_cat_file();
  CpuCounter cpu(state);
  for (auto _ : state) {
    if (!cat_through_pty(file, std::make_unique<EmulatorSink>())) {
      state.SkipWithError("cannot start cat in a pseudo-terminal");
      return;
    }
  }
  set_bytes_processed(state, file);
}
BENCHMARK(BM_CatEmulatorOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// Waits for the session's exit; with `snapshots`, takes a snapshot on every
// wake-up the way a visible pane does.
struct ExitWaiter {
  std::mutex mutex;
  std::condition_variable cv;
  bool exited = false;
  bool woken = false;

  terminal::SessionEventCallback callback() {
    return [this](terminal::SessionEvent e) {
      std::lock_guard lock(mutex);
      if (std::holds_alternative<terminal::SessionEvent::Exit>(e.event)) exited = true;
      if (std::holds_alternative<terminal::SessionEvent::Wakeup>(e.event)) woken = true;
      cv.notify_all();
    };
  }
};

void cat_session(benchmark::State& state, bool snapshots) {
  const std::string& file = pty_cat_file();
  CpuCounter cpu(state);
  std::int64_t taken = 0;
  for (auto _ : state) {
    ExitWaiter waiter;
    terminal::SessionOptions options;
    options.profile = terminal::shell_profile_new("cat", "/bin/cat", {file});
    options.shell_integration = false;
    auto started = terminal::spawn_session(options, waiter.callback());
    if (!started.ok()) {
      state.SkipWithError("cannot start a session");
      return;
    }
    terminal::TerminalSession session = std::move(started).value();
    std::optional<terminal::TerminalSnapshot> last;
    std::unique_lock lock(waiter.mutex);
    while (!waiter.exited) {
      waiter.cv.wait(lock, [&] { return waiter.exited || (snapshots && waiter.woken); });
      if (snapshots && waiter.woken && !waiter.exited) {
        waiter.woken = false;
        lock.unlock();
        auto r = terminal::take_snapshot(session, terminal::default_terminal_palette(),
                                         last ? &*last : nullptr);
        if (r.snapshot) last = std::move(r.snapshot);
        ++taken;
        lock.lock();
      }
    }
  }
  set_bytes_processed(state, file);
  // Each one copies the screen under the terminal's lock, holding the parser.
  if (snapshots && state.iterations() > 0)
    state.counters["snapshots"] = double(taken) / double(state.iterations());
}

void BM_CatSession(benchmark::State& state) {
  cat_session(state, false);
}
BENCHMARK(BM_CatSession)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_CatSessionWithSnapshots(benchmark::State& state) {
  cat_session(state, true);
}
BENCHMARK(BM_CatSessionWithSnapshots)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace
}  // namespace brisklane::bench
