#include "app/monitor/handlers.hpp"

#include <utility>

#include "app/monitor/actions.hpp"

namespace brisklane::app {

Task MonitorHandlers::operator()(msg::MonitorSampled& m) {
  // Mission Control's per-pane history is recorded from the sample here,
  // before the panel stores it, once Mission Control lands.
  system::monitor_push_sample(app.monitor, std::move(m.sample));
  return Task::none();
}

Task MonitorHandlers::operator()(const msg::Tick&) {
  // Samples while the panel or Mission Control shows them; otherwise it
  // only lets the GPU library go once no job holds it.
  return start_sample_job(app);
}

Task MonitorHandlers::operator()(const msg::TaskFailed& m) {
  if (m.job == kMonitorSampleJob) app.monitor.sampling = false;
  return Task::none();
}

}  // namespace brisklane::app
