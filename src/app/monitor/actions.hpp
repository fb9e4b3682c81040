#pragma once
// The monitor's sampling job. It waits for the sampler and starts nothing yet.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "app/app.hpp"
#include "app/message.hpp"

namespace brisklane::app {

// Monitor, Mission Control.
Task start_sample_job(App& app);

}  // namespace brisklane::app
