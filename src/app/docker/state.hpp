#pragma once
// Docker containers, listed for the command palette.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"

namespace brisklane::app {

// The least of the Docker records until the wrapper is built.
struct Container {
  std::string id;
  std::string name;
  std::string image;
  std::string state;
  std::string status;
  std::string ports;
};
struct ContainerListing {
  base::Result<std::vector<Container>> containers;
  bool requested = false;
};
struct ContainerAction {
  std::string text;
  std::optional<std::string> error;
};

struct DockerState {
  std::vector<Container> containers;
  bool listing_busy = false;
  bool action_busy = false;
};

struct DockerSlice {
  DockerState docker;
  std::optional<std::filesystem::path> docker_program;
};

}  // namespace brisklane::app
