#pragma once
// The system monitor side panel.

#include <optional>

namespace brisklane::app {

// The least of a sample until the sampler is built.
struct SystemSample {
  float cpu_percent = 0;
};

struct MonitorState {
  std::optional<SystemSample> last_sample;
  bool sample_busy = false;
};

struct MonitorSlice {
  MonitorState monitor;
};

}  // namespace brisklane::app
