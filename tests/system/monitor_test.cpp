#include "system/monitor.hpp"

#include <gtest/gtest.h>

namespace brisklane::system {
namespace {

SystemSample sample(std::optional<float> cpu, std::uint64_t used, std::uint64_t total,
                    GpuReading gpu = GpuReading::not_sampled()) {
  SystemSample s;
  s.cpu_percent = cpu;
  s.memory_used = used;
  s.memory_total = total;
  s.gpu = std::move(gpu);
  return s;
}

GpuSample busy(std::optional<std::uint32_t> util) {
  GpuSample g;
  g.name = "G";
  g.utilization = util;
  return g;
}

TEST(MonitorHistory, EachSeriesOnItsOwn) {
  MonitorState state;
  state.sampling = true;
  // A first sample: memory, no CPU.
  monitor_push_sample(state, sample(std::nullopt, 1, 4));
  EXPECT_TRUE(state.cpu_history.empty());
  EXPECT_EQ(state.memory_history, std::deque<float>{25.0f});
  EXPECT_FALSE(state.sampling);
  ASSERT_TRUE(state.latest);

  // No installed memory known: nothing for the memory graph.
  monitor_push_sample(state, sample(10.0f, 0, 0, GpuReading::of({busy(40)})));
  EXPECT_EQ(state.cpu_history, std::deque<float>{10.0f});
  EXPECT_EQ(state.memory_history.size(), 1u);
  EXPECT_EQ(state.gpu_history, std::deque<float>{40.0f});
  EXPECT_EQ(state.latest->cpu_percent, 10.0f);

  // The first GPU without a figure leaves the graph as it is, whatever the second says.
  monitor_push_sample(state, sample(20.0f, 1, 2, GpuReading::of({busy({}), busy(90)})));
  EXPECT_EQ(state.gpu_history, std::deque<float>{40.0f});
  // A failed or unwanted reading empties it.
  monitor_push_sample(state, sample(20.0f, 1, 2, GpuReading::of({busy(50)})));
  EXPECT_EQ(state.gpu_history.size(), 2u);
  monitor_push_sample(state, sample(20.0f, 1, 2, GpuReading::failed("why")));
  EXPECT_TRUE(state.gpu_history.empty());
  monitor_push_sample(state, sample(20.0f, 1, 2, GpuReading::of({busy(50)})));
  monitor_push_sample(state, sample(20.0f, 1, 2));
  EXPECT_TRUE(state.gpu_history.empty());
  EXPECT_EQ(state.latest->gpu.kind, GpuReading::Kind::NotSampled);
}

TEST(MonitorHistory, RingsKeepTheNewestNinety) {
  MonitorState state;
  for (int i = 0; i < 91; ++i)
    monitor_push_sample(state, sample(float(i), 1, 1, GpuReading::of({busy(std::uint32_t(i))})));
  for (const auto* ring : {&state.cpu_history, &state.gpu_history}) {
    ASSERT_EQ(ring->size(), 90u);
    EXPECT_EQ(ring->front(), 1.0f);  // the oldest of the 91 is gone
    EXPECT_EQ(ring->back(), 90.0f);
  }
  EXPECT_EQ(state.memory_history.size(), 90u);
}

}  // namespace
}  // namespace brisklane::system
