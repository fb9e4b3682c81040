#pragma once
// The system monitor panel: its samples, and a fresh one every 2 s tick.

#include <string_view>

#include "app/app.hpp"
#include "app/message.hpp"
#include "app/slices.hpp"

namespace brisklane::app {

inline constexpr std::string_view kMonitorSampleJob = "monitor-sample";

struct MonitorHandlers {
  using Record = MonitorSlice;
  MonitorSlice& self;
  const App& app;
  Task operator()(const msg::MonitorSampled&);
  Task operator()(const msg::Tick&);
  Task operator()(const msg::TaskFailed& m);
  // The panel and Mission Control's cards show a sample as soon as they
  // open; a closed panel lets the GPU library go.
  Task operator()(const CommandRan& ran);
};

}  // namespace brisklane::app
