#include "app/monitor/handlers.hpp"

#include <utility>

#include "app/monitor/actions.hpp"

namespace brisklane::app {

Task MonitorHandlers::operator()(const msg::MonitorSampled& m) {
  system::monitor_push_sample(self.monitor, m.sample);
  return Task::none();
}

Task MonitorHandlers::operator()(const msg::Tick&) {
  // Samples while the panel or Mission Control shows them; otherwise it
  // only lets the GPU library go once no job holds it.
  return start_sample_job(self, app);
}

Task MonitorHandlers::operator()(const CommandRan& ran) {
  if (ran.command.kind == CommandKind::ToggleMonitor) return start_sample_job(self, app);
  if (ran.command.kind != CommandKind::MissionControl || !app.screen.shows(Page::MissionControl))
    return Task::none();
  return start_sample_job(self, app);
}

Task MonitorHandlers::operator()(const msg::TaskFailed& m) {
  if (m.job == kMonitorSampleJob) self.monitor.sampling = false;
  return Task::none();
}

}  // namespace brisklane::app
