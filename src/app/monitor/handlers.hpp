#pragma once
// The system monitor panel. Its samples wait for the sampler.

#include <string_view>

#include "app/app.hpp"
#include "app/message.hpp"

namespace brisklane::app {

inline constexpr std::string_view kMonitorSampleJob = "monitor-sample";

struct MonitorHandlers {
  App& app;
  Task operator()(msg::MonitorSampled&);
  Task operator()(const msg::TaskFailed& m);
};

}  // namespace brisklane::app
