#pragma once
// The monitor's figures over time: the last sample, three history rings for
// the graphs, and what the sampling job keeps between runs (the sampler and
// the GPU source, each behind its own lock).

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "system/gpu.hpp"
#include "system/sampler.hpp"

namespace brisklane::system {

inline constexpr std::size_t kHistoryLength = 90;  // three minutes at one sample per 2 s

struct SamplerCell {
  std::mutex mutex;
  SystemSampler sampler;
};

// The kept GPU source; absent means not probed.
struct GpuSourceCell {
  std::mutex mutex;
  std::optional<GpuSource> source;
  std::string library = std::string(kNvmlLibrary);
};

struct MonitorState {
  std::optional<SystemSample> latest;
  std::deque<float> cpu_history;     // machine CPU percent, oldest first
  std::deque<float> memory_history;  // memory in use, percent of installed
  std::deque<float> gpu_history;     // first GPU's utilization
  std::shared_ptr<SamplerCell> sampler = std::make_shared<SamplerCell>();
  std::shared_ptr<GpuSourceCell> gpu_source = std::make_shared<GpuSourceCell>();
  bool sampling = false;  // a sampling job runs
};

// What the sampling job takes with it to its thread.
struct MonitorJobInput {
  std::vector<std::uint32_t> roots;  // each terminal's shell, in row order
  std::shared_ptr<SamplerCell> sampler;
  std::shared_ptr<GpuSourceCell> gpu_source;
  bool gpu_wanted = false;  // the monitor panel is open
};

// One sample with its trees and, when wanted, its GPU reading. Blocks (the
// first probe of the GPU library may take seconds): for job threads only.
// Not wanted, a kept GPU source is dropped, which unloads the library.
SystemSample monitor_sample_job(MonitorJobInput input);

// Stores a sample and extends the histories; clears `sampling`.
void monitor_push_sample(MonitorState& state, SystemSample sample);

// The kept GPU source, taken out without waiting. `busy` when a job is in
// its GPU step: the caller tries again at its next tick instead of
// blocking. A taken source is to be dropped on a job thread: dropping
// shuts the library down, which can take as long as starting it.
struct GpuTake {
  bool busy = false;
  std::optional<GpuSource> source;
};
GpuTake take_gpu_source(GpuSourceCell& cell);

}  // namespace brisklane::system
