#pragma once
// The system monitor side panel: the last sample, the graphs' histories and
// what the sampling job keeps between runs.

#include <cstdint>
#include <string>

#include "system/monitor.hpp"

namespace brisklane::app {

using system::MonitorState;
using system::SystemSample;

// One terminal whose shell runs: "TITLE (tab N)" and the shell's process.
struct ProcessRow {
  std::string label;
  std::uint32_t pid = 0;
  friend bool operator==(const ProcessRow&, const ProcessRow&) = default;
};

struct MonitorSlice {
  MonitorState monitor;
};

}  // namespace brisklane::app
