#pragma once
// How busy the machine is, and what each terminal's process tree costs. A
// sampler keeps the counters of its previous sample, so that CPU figures
// cover the time between two samples.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "system/gpu.hpp"
#include "system/processes.hpp"

namespace brisklane::system {

// The totals of one root process and everything below it.
struct ProcessTreeUsage {
  std::vector<std::string> names;    // descendants' distinct names, in walk order
  std::optional<float> cpu_percent;  // share of the whole machine; none in a first sample
  std::uint64_t memory_bytes = 0;    // resident memory of the root and all found below it
  std::uint64_t process_count = 0;
  friend bool operator==(const ProcessTreeUsage&, const ProcessTreeUsage&) = default;
};

struct SystemSample {
  GpuReading gpu;
  std::optional<float> cpu_percent;  // none in a first sample
  std::unordered_map<std::uint32_t, ProcessTreeUsage> process_trees;
  std::uint64_t memory_used = 0;
  std::uint64_t memory_total = 0;
  std::uint64_t logical_cpus = 1;
};

using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;

class SystemSampler {
 public:
  struct Options {
    std::filesystem::path proc_root = "/proc";
    SteadyClock clock;            // steady_clock::now when empty
    long ticks_per_second = 0;    // the system's clock tick when 0
    std::uint64_t page_size = 0;  // the system's page size when 0
  };
  SystemSampler();
  explicit SystemSampler(Options options);

  // True until the first sample; a sample taken then has no CPU figures.
  bool first_sample = true;

 private:
  friend SystemSample system_sample(SystemSampler&, std::span<const std::uint32_t>);

  struct Ticks {
    std::uint64_t start_time = 0;
    std::uint64_t ticks = 0;
  };
  Options options_;
  std::optional<std::chrono::steady_clock::time_point> last_refresh_;
  bool refreshing_ = false;  // still set when a refresh was cut short
  std::uint64_t machine_busy_ = 0;
  std::uint64_t machine_total_ = 0;
  std::unordered_map<std::int32_t, Ticks> ticks_;  // by pid, for the previous sample
  std::vector<ProcessEntry> table_;                // reused between samples
};

// One sample of the machine with the trees of `roots`; a root that names no
// process is left out. The caller holds the sampler for the whole call.
SystemSample system_sample(SystemSampler& sampler, std::span<const std::uint32_t> roots);

// Parsers of the machine-wide files, for the sampler and its tests.
struct CpuTimes {
  std::uint64_t busy = 0;
  std::uint64_t total = 0;
  std::uint64_t logical_cpus = 0;  // "cpuN" lines: the online processors
};
std::optional<CpuTimes> parse_cpu_times(std::string_view proc_stat);
struct MemoryFigures {
  std::uint64_t total = 0;
  std::uint64_t available = 0;
};
std::optional<MemoryFigures> parse_meminfo(std::string_view meminfo);
// Resident pages from a /proc/PID/statm text.
std::optional<std::uint64_t> parse_statm_resident(std::string_view statm);

}  // namespace brisklane::system
