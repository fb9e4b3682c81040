/*
 * Routes docker results, failed jobs and the palette command to changes of the docker record.
 */
#pragma once
// Docker containers for the palette: listings and start/stop results.

#include <string_view>

#include "app/app.hpp"
#include "app/message.hpp"
#include "app/slices.hpp"

namespace brisklane::app {

// Failed jobs are told apart by these names, which decide the busy flags to clear.
inline constexpr std::string_view kDockerListJob = "docker-list";
inline constexpr std::string_view kDockerActionJob = "docker-action";

struct DockerHandlers {
  using Record = DockerSlice;
  DockerSlice& self;
  const App& app;
  Task operator()(msg::ContainersListed&);
  Task operator()(msg::ContainerActionDone&);
  Task operator()(const msg::TaskFailed& m);
  Task operator()(const CommandRan& m);
};

}  // namespace brisklane::app
