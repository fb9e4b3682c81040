#include "app/docker/handlers.hpp"

#include "app/docker/actions.hpp"

namespace brisklane::app {

Task DockerHandlers::operator()(msg::ContainersListed&) {
  return Task::none();
}

Task DockerHandlers::operator()(msg::ContainerActionDone&) {
  return Task::none();
}

Task DockerHandlers::operator()(const msg::TaskFailed& m) {
  if (m.job == kDockerListJob) app.docker.listing_busy = false;
  if (m.job == kDockerActionJob) app.docker.action_busy = false;
  return Task::none();
}

Task DockerHandlers::operator()(const CommandRan& m) {
  // The palette lists container commands: an opening palette asks for them.
  if (m.command.kind == CommandKind::CommandPalette && app.palette)
    return docker_refresh_task(app, false);
  return Task::none();
}

}  // namespace brisklane::app
