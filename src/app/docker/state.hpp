#pragma once
// Docker containers, listed for the command palette.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "docker/docker.hpp"

namespace brisklane::app {

using Container = docker::Container;

// A listing's result, and whether the user asked for it (only then is it
// shown as a notice).
struct ContainerListing {
  base::Result<std::vector<Container>> containers;
  bool requested = false;
};
// "started NAME" or "stopped NAME", and the failure when there was one.
struct ContainerAction {
  std::string text;
  std::optional<std::string> error;
};

struct DockerState {
  std::vector<Container> containers;  // in the listing's order
  bool listing_busy = false;
  // The user asked for the listing under way (also after it started on its
  // own), so its outcome is shown.
  bool listing_for_user = false;
  bool action_busy = false;  // a start or stop is under way
  // When the last listing arrived: opening the palette lists again only
  // after a while.
  std::optional<std::chrono::steady_clock::time_point> listed_at;
  // Counts the listings that arrived, so an open palette can tell that its
  // container rows are stale.
  std::uint64_t listings = 0;
};

struct DockerSlice {
  DockerState docker;
  std::optional<std::filesystem::path> docker_program;
};

}  // namespace brisklane::app
