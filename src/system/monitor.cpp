/*
 * Takes one system sample and folds it into the monitor's state and history rings. The job locks
 * the sampler and the GPU source one after the other, never both at once, while the push takes no
 * lock itself. Taking the GPU source out competes with the job for the second lock and gives up
 * when it is held.
 */
#include "system/monitor.hpp"

namespace brisklane::system {
namespace {

void push(std::deque<float>& ring, float value) {
  ring.push_back(value);
  while (ring.size() > kHistoryLength) ring.pop_front();
}

}  // namespace

SystemSample monitor_sample_job(MonitorJobInput input) {
  SystemSample sample;
  {
    std::lock_guard lock(input.sampler->mutex);
    sample = system_sample(input.sampler->sampler, input.roots);
  }
  std::optional<GpuSource> dropped;
  {
    std::lock_guard lock(input.gpu_source->mutex);
    GpuSourceCell& cell = *input.gpu_source;
    if (input.gpu_wanted) {
      if (!cell.source) cell.source = gpu_probe(cell.library);
      sample.gpu = gpu_sample(*cell.source);
    } else {
      dropped = std::move(cell.source);
      // A moved-from optional still holds a value; the reset is what marks the cell as not probed.
      cell.source.reset();
    }
  }
  // Unloaded here, outside the lock.
  dropped.reset();
  return sample;
}

void monitor_push_sample(MonitorState& state, SystemSample sample) {
  if (sample.cpu_percent) push(state.cpu_history, *sample.cpu_percent);
  if (sample.memory_total != 0)
    push(state.memory_history, float(sample.memory_used) / float(sample.memory_total) * 100.0f);
  if (sample.gpu.kind == GpuReading::Kind::Gpus) {
    if (!sample.gpu.gpus.empty() && sample.gpu.gpus.front().utilization)
      push(state.gpu_history, float(*sample.gpu.gpus.front().utilization));
  } else {
    state.gpu_history.clear();
  }
  // Moved last, since the pushes above read from the sample.
  state.latest = std::move(sample);
  state.sampling = false;
}

GpuTake take_gpu_source(GpuSourceCell& cell) {
  std::unique_lock lock(cell.mutex, std::try_to_lock);
  if (!lock.owns_lock()) return {true, std::nullopt};
  GpuTake take;
  take.source = std::move(cell.source);
  cell.source.reset();
  return take;
}

}  // namespace brisklane::system
