// The monitor's work on the main thread in one tick, for 20 terminals: the
// rows naming each shell, the sampling job's inputs (the job itself is not
// started) and storing the sample that comes back. The reference is the job
// it hands to its thread, a whole system sample for the same 20 shells, run
// in blocks before and after in the same benchmark; `vs_sample` is the ratio.
// The process table holds at least 500 processes, as for the sampler's own
// benchmark.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <utility>

#include "app/app.hpp"
#include "app/monitor/actions.hpp"
#include "app/panes/operations.hpp"
#include "app/update.hpp"
#include "proc_table.hpp"
#include "terminal/session.hpp"

namespace {

using namespace brisklane;
using Clock = std::chrono::steady_clock;

constexpr int kPanes = 20;

// Twenty tabs, each a real bash in a pseudo-terminal.
app::App app_with_shells() {
  app::App a;
  const terminal::ShellProfile bash =
      terminal::shell_profile_new("bash", "/bin/bash", {"--norc", "--noprofile"});
  for (int i = 0; i < kPanes; ++i) {
    const std::uint64_t id = app::new_terminal_pane(a, a, bash, std::nullopt, app::AgentKind::None);
    app::handle_now(a, app::push_tab(a, a, id));
    terminal::SessionOptions options;
    options.profile = bash;
    options.env["HISTFILE"] = "/dev/null";
    options.size.columns = 120;
    options.size.lines = 40;
    auto started =
        terminal::spawn_session(std::move(options), [](const terminal::SessionEvent&) {});
    if (started.ok()) a.terminals.at(id).session.emplace(std::move(started).value());
  }
  return a;
}

void BM_MonitorMainThread(benchmark::State& state) {
  bench_proc::sleepers();
  app::App a = app_with_shells();
  // Two samples first: the second has CPU figures, as every later one does.
  system::monitor_sample_job(app::sample_job_input(a));
  const system::SystemSample sample = system::monitor_sample_job(app::sample_job_input(a));

  auto sample_block = [&] {
    const auto t0 = Clock::now();
    for (int i = 0; i < 5; ++i)
      benchmark::DoNotOptimize(system::monitor_sample_job(app::sample_job_input(a)));
    return std::chrono::duration<double>(Clock::now() - t0).count() / 5;
  };
  const double sample_before = sample_block();

  const auto t0 = Clock::now();
  for (auto _ : state) {
    benchmark::DoNotOptimize(app::pane_process_rows(a));
    benchmark::DoNotOptimize(app::sample_job_input(a));
    app::update(a, app::msg::MonitorSampled{sample});
  }
  const double tick_s =
      std::chrono::duration<double>(Clock::now() - t0).count() / double(state.iterations());
  const double sample_s = (sample_before + sample_block()) / 2;
  state.counters["vs_sample"] = sample_s > 0 ? tick_s / sample_s : 0;
  state.counters["rows"] = double(app::pane_process_rows(a).size());
}
BENCHMARK(BM_MonitorMainThread)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
