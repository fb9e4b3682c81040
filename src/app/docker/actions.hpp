#pragma once
// Docker's jobs and terminals. Each waits for the Docker wrapper and starts nothing yet.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "app/app.hpp"
#include "app/message.hpp"

namespace brisklane::app {

// Docker.
Task docker_refresh_task(App& app, bool force);

Task docker_terminal(App& app, std::uint64_t container, bool shell);

Task docker_start_stop(App& app, std::uint64_t container, bool start);

}  // namespace brisklane::app
