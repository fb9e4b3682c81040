// The cost of one system sample against the bare reads it cannot avoid:
// /proc/stat, /proc/meminfo and every /proc/PID/stat, read into a buffer and
// not parsed. Both run with at least 500 processes in the table.
// BM_SystemSample reads bare before and after its samples in the same run;
// `vs_bare` is the ratio of the two.

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "proc_table.hpp"
#include "system/sampler.hpp"

namespace {

using bench_proc::process_count;
using bench_proc::Sleepers;
using bench_proc::sleepers;

std::size_t read_into(int dir_fd, const char* leaf, std::vector<char>& buffer) {
  const int fd = ::openat(dir_fd, leaf, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  std::size_t total = 0;
  while (true) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n <= 0) break;
    total += std::size_t(n);
  }
  ::close(fd);
  return total;
}

std::size_t bare_proc_read(std::vector<char>& buffer) {
  DIR* dir = ::opendir("/proc");
  if (!dir) return 0;
  const int dir_fd = ::dirfd(dir);
  std::size_t total = read_into(dir_fd, "stat", buffer) + read_into(dir_fd, "meminfo", buffer);
  char leaf[300];
  while (const dirent* d = ::readdir(dir)) {
    if (d->d_name[0] < '0' || d->d_name[0] > '9') continue;
    std::snprintf(leaf, sizeof leaf, "%s/stat", d->d_name);
    total += read_into(dir_fd, leaf, buffer);
  }
  ::closedir(dir);
  return total;
}

void BM_BareProcRead(benchmark::State& state) {
  sleepers();
  std::vector<char> buffer(64 * 1024);
  for (auto _ : state) benchmark::DoNotOptimize(bare_proc_read(buffer));
  state.counters["processes"] = double(process_count());
}
BENCHMARK(BM_BareProcRead)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SystemSample(benchmark::State& state) {
  const Sleepers& s = sleepers();
  // Ten roots, as ten idle terminals.
  std::vector<std::uint32_t> roots;
  for (std::size_t i = 0; i < 10 && i < s.pids.size(); ++i)
    roots.push_back(std::uint32_t(s.pids[i]));
  brisklane::system::SystemSampler sampler;
  brisklane::system::system_sample(sampler, roots);  // steady state: a previous sample exists
  std::vector<char> buffer(64 * 1024);
  using Clock = std::chrono::steady_clock;
  // The reference: bare reads in blocks before and after the samples (one
  // interleaved with each sample would slow both down).
  auto bare_block = [&] {
    const auto t0 = Clock::now();
    for (int i = 0; i < 10; ++i) benchmark::DoNotOptimize(bare_proc_read(buffer));
    return std::chrono::duration<double>(Clock::now() - t0).count() / 10;
  };
  const double bare_before = bare_block();
  const auto t0 = Clock::now();
  for (auto _ : state) benchmark::DoNotOptimize(brisklane::system::system_sample(sampler, roots));
  const double sample_s =
      std::chrono::duration<double>(Clock::now() - t0).count() / double(state.iterations());
  const double bare_s = (bare_before + bare_block()) / 2;
  state.counters["vs_bare"] = bare_s > 0 ? sample_s / bare_s : 0;
  state.counters["processes"] = double(process_count());
}
BENCHMARK(BM_SystemSample)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
