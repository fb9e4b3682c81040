// Transport baseline: 32 MB through a real pseudo-terminal into a reader
// that discards the bytes. Consumers of the output are measured against it.

#include <benchmark/benchmark.h>

#include "pty_cat.hpp"
#include "vt/fair_lock.hpp"

namespace brisklane::bench {
namespace {

// Counts and discards.
class BareSink final : public pty::OutputSink {
 public:
  explicit BareSink(std::size_t& bytes) : bytes_(bytes) {}
  bool on_output(std::span<const char> b, bool) override {
    bytes_ += b.size();
    return true;
  }

 private:
  std::size_t& bytes_;
};

// Discards under the terminal lock the way the reader thread takes it: the
// lease for a step, the data lock inside it.
class LockingSink final : public pty::OutputSink {
 public:
  explicit LockingSink(vt::FairMutex<std::size_t>& term) : term_(term) {}
  bool on_output(std::span<const char> b, bool must_take) override {
    if (!lease_.held()) lease_ = term_.lease();
    if (!guard_) {
      guard_ = must_take ? std::optional(term_.lock_unfair()) : term_.try_lock_unfair();
      if (!guard_) return false;
    }
    **guard_ += b.size();
    return true;
  }
  void on_step_end() override {
    guard_.reset();
    lease_.release();
  }

 private:
  vt::FairMutex<std::size_t>& term_;
  vt::FairMutex<std::size_t>::Lease lease_;
  std::optional<vt::FairMutex<std::size_t>::Guard> guard_;
};

void BM_PtyCatBare(benchmark::State& state) {
  const std::string& file = pty_cat_file();
  std::size_t total = 0;
  for (auto _ : state) {
    std::size_t bytes = 0;
    if (!cat_through_pty(file, std::make_unique<BareSink>(bytes))) {
      state.SkipWithError("cannot start cat in a pseudo-terminal");
      return;
    }
    total += bytes;
  }
  state.SetBytesProcessed(std::int64_t(total));
}
BENCHMARK(BM_PtyCatBare)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_PtyCatFairLock(benchmark::State& state) {
  const std::string& file = pty_cat_file();
  vt::FairMutex<std::size_t> term(0);
  for (auto _ : state) {
    if (!cat_through_pty(file, std::make_unique<LockingSink>(term))) {
      state.SkipWithError("cannot start cat in a pseudo-terminal");
      return;
    }
  }
  state.SetBytesProcessed(std::int64_t(*term.lock()));
}
BENCHMARK(BM_PtyCatFairLock)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
}  // namespace brisklane::bench
