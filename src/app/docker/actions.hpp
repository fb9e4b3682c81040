#pragma once
// Docker's listing, start and stop jobs, and the terminal tabs of a container.
// Each changes only the docker record; notices and tabs are asked for.

#include <chrono>
#include <cstdint>

#include "app/app.hpp"
#include "app/message.hpp"

namespace brisklane::app {

// A palette opening lists again only this long after the last listing.
inline constexpr std::chrono::seconds kDockerListingFresh{3};

// The listed container with that key, or none.
const Container* find_container(const DockerSlice& docker, std::uint64_t key);

// Starts a listing unless there is no docker, one is running, or (not asked
// by the user) the last one is fresh.
Task docker_refresh_task(DockerSlice& self, const App& app, bool requested);

// Takes a listing's result: the container list, a notice when asked for.
Task docker_list_result(DockerSlice& self, const App& app, ContainerListing listing);

// Takes a start or stop's result and lists again.
Task docker_action_result(DockerSlice& self, const App& app, ContainerAction action);

// A tab with a shell in the container (`shell`) or following its log.
Task docker_terminal(const App& app, std::uint64_t container, bool shell);

Task docker_start_stop(DockerSlice& self, const App& app, std::uint64_t container, bool start);

}  // namespace brisklane::app
