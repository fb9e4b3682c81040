#include "app/monitor/handlers.hpp"

namespace brisklane::app {

Task MonitorHandlers::operator()(msg::MonitorSampled&) {
  return Task::none();
}

Task MonitorHandlers::operator()(const msg::TaskFailed& m) {
  if (m.job == kMonitorSampleJob) app.monitor.sample_busy = false;
  return Task::none();
}

}  // namespace brisklane::app
