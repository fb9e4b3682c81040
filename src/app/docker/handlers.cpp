#include "app/docker/handlers.hpp"

#include <utility>

#include "app/docker/actions.hpp"

namespace brisklane::app {

Task DockerHandlers::operator()(msg::ContainersListed& m) {
  return docker_list_result(self, app, std::move(m.listing));
}

Task DockerHandlers::operator()(msg::ContainerActionDone& m) {
  return docker_action_result(self, app, std::move(m.result));
}

Task DockerHandlers::operator()(const msg::TaskFailed& m) {
  // A listing that ended without a value frees the flag, so the next
  // palette opening lists again.
  if (m.job == kDockerListJob) self.docker.listing_busy = self.docker.listing_for_user = false;
  if (m.job == kDockerActionJob) self.docker.action_busy = false;
  return Task::none();
}

Task DockerHandlers::operator()(const CommandRan& m) {
  // The palette lists container commands: an opening palette asks for them.
  if (m.command.kind == CommandKind::CommandPalette && app.palette)
    return docker_refresh_task(self, app, false);
  return Task::none();
}

}  // namespace brisklane::app
