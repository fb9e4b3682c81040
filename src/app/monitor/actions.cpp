/*
 * Gathers what a system sample needs and runs it as a background job, one at a time. `sampling` is
 * set before the job is handed out, and a failed job comes back as `TaskFailed`, whose handler
 * clears it. The sampler and the GPU source live in the monitor state and are passed on to each
 * job.
 */
#include "app/monitor/actions.hpp"

#include <fmt/format.h>

#include <memory>
#include <thread>
#include <utility>

#include "app/monitor/handlers.hpp"
#include "log/log.hpp"

namespace brisklane::app {
namespace {

constexpr std::string_view kTarget = "brisklane::app::monitor";

// Shutting the GPU library down may take as long as starting it: never on
// the main thread.
void release_gpu(MonitorSlice& self) {
  system::GpuTake take = system::take_gpu_source(*self.monitor.gpu_source);
  if (!take.source || !take.source->loaded()) return;
  // The explicit `reset` destroys the library on the new thread, even if this function's own
  // reference is dropped later.
  auto source = std::make_shared<std::optional<system::GpuSource>>(std::move(take.source));
  std::thread([source] { source->reset(); }).detach();
}

}  // namespace

std::vector<ProcessRow> pane_process_rows(const App& app) {
  std::vector<ProcessRow> rows;
  for (std::size_t t = 0; t < app.tabs.size(); ++t) {
    for (std::uint64_t id : app.tabs[t].panes.panes()) {
      auto it = app.terminals.find(id);
      // Panes without a session or a usable process id have no process tree to measure.
      if (it == app.terminals.end() || !it->second.session || !it->second.session->pid ||
          *it->second.session->pid == 0)
        continue;
      rows.push_back(ProcessRow{fmt::format("{} (tab {})", pane_title(it->second), t + 1),
                                *it->second.session->pid});
    }
  }
  return rows;
}

system::MonitorJobInput sample_job_input(const App& app) {
  system::MonitorJobInput input;
  for (const ProcessRow& row : pane_process_rows(app)) input.roots.push_back(row.pid);
  input.sampler = app.monitor.sampler;
  input.gpu_source = app.monitor.gpu_source;
  // Mission Control alone gets samples without a GPU reading.
  input.gpu_wanted = app.side_panel == SidePanel::Monitor;
  return input;
}

Task start_sample_job(MonitorSlice& self, const App& app) {
  if (app.side_panel != SidePanel::Monitor) {
    // Comes before the `sampling` test, so each tick with the panel closed tries again.
    release_gpu(self);
    if (!app.screen.shows(Page::MissionControl)) return Task::none();
  }
  if (self.monitor.sampling) return Task::none();
  self.monitor.sampling = true;
  return Task::job(
      [input = sample_job_input(app)]() -> Message {
        return msg::MonitorSampled{system::monitor_sample_job(input)};
      },
      [](const std::string& what) -> Message {
        log::error(kTarget, "a system sample failed: {}", what);
        return msg::TaskFailed{kMonitorSampleJob};
      });
}

}  // namespace brisklane::app
