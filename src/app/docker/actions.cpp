#include "app/docker/actions.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "app/docker/handlers.hpp"
#include "docker/docker.hpp"
#include "log/log.hpp"
#include "terminal/shell.hpp"

namespace brisklane::app {
namespace {

constexpr std::string_view kTarget = "brisklane::app::docker";
constexpr std::string_view kGone = "Docker: that container is no longer in the list.";

Task notice(std::string text) {
  return Task::now(msg::ShowNotice{std::move(text)});
}

}  // namespace

const Container* find_container(const DockerSlice& docker, std::uint64_t key) {
  for (const Container& c : docker.docker.containers)
    if (container_key(c.id) == key) return &c;
  return nullptr;
}

Task docker_refresh_task(DockerSlice& self, const App&, bool requested) {
  DockerState& docker = self.docker;
  if (!self.docker_program) return Task::none();
  if (docker.listing_busy) {
    // The listing under way answers the user instead of a second one.
    docker.listing_for_user = docker.listing_for_user || requested;
    return Task::none();
  }
  if (!requested && docker.listed_at) {
    const auto now = std::chrono::steady_clock::now();
    if (now < *docker.listed_at || now - *docker.listed_at < kDockerListingFresh)
      return Task::none();
  }
  docker.listing_busy = true;
  docker.listing_for_user = requested;
  return Task::job(
      [program = *self.docker_program, requested]() -> Message {
        return msg::ContainersListed{
            ContainerListing{docker::list_containers_job(program), requested}};
      },
      [](const std::string& what) -> Message {
        log::error(kTarget, "the container listing failed: {}", what);
        return msg::TaskFailed{kDockerListJob};
      });
}

Task docker_list_result(DockerSlice& self, const App&, ContainerListing listing) {
  DockerState& docker = self.docker;
  listing.requested = listing.requested || docker.listing_for_user;
  docker.listing_busy = false;
  docker.listing_for_user = false;
  docker.listed_at = std::chrono::steady_clock::now();
  docker.listings += 1;
  if (!listing.containers.ok()) {
    const std::string error = listing.containers.error();
    log::info(kTarget, "docker: {}", error);
    docker.containers.clear();
    return listing.requested ? notice("Docker: " + error) : Task::none();
  }
  docker.containers = std::move(listing.containers).value();
  if (!listing.requested) return Task::none();
  const auto running = std::count_if(docker.containers.begin(), docker.containers.end(),
                                     [](const Container& c) { return c.state == "running"; });
  return notice(
      fmt::format("Docker: {} container{}, {} running. Their actions are in the command palette.",
                  docker.containers.size(), docker.containers.size() == 1 ? "" : "s", running));
}

Task docker_action_result(DockerSlice& self, const App& app, ContainerAction action) {
  self.docker.action_busy = false;
  self.docker.listed_at.reset();
  Task task = notice(action.error ? "Docker: " + *action.error : "Docker: " + action.text + ".");
  return task.append(docker_refresh_task(self, app, false));
}

Task docker_start_stop(DockerSlice& self, const App&, std::uint64_t key, bool start) {
  const Container* found = find_container(self, key);
  if (!found || !self.docker_program) return notice(std::string(kGone));
  self.docker.action_busy = true;
  std::string text = (start ? "started " : "stopped ") + found->name;
  Task task =
      notice(fmt::format("Docker: {} {}\u2026", start ? "starting" : "stopping", found->name));
  return task.append(Task::job(
      [program = *self.docker_program, id = found->id, start, text]() -> Message {
        base::Status done = docker::docker_job(program, id, start);
        ContainerAction action{text, std::nullopt};
        if (!done.ok()) action.error = done.error();
        return msg::ContainerActionDone{std::move(action)};
      },
      [](const std::string& what) -> Message {
        log::error(kTarget, "a container start or stop failed: {}", what);
        return msg::TaskFailed{kDockerActionJob};
      }));
}

Task docker_terminal(const App& app, std::uint64_t key, bool shell) {
  const Container* found = find_container(app, key);
  if (!found || !app.docker_program) return notice(std::string(kGone));
  auto args = shell ? docker::container_shell_command(found->id)
                    : docker::container_logs_command(found->id);
  if (!args.ok()) return notice("Docker: " + args.error());
  ShellProfile profile;
  profile.name = (shell ? "Docker: " : "Logs: ") + found->name;
  profile.program = app.docker_program->string();
  profile.args = std::move(args).value();
  profile.kind = terminal::program_kind(profile.program);
  return Task::now(msg::OpenTab{std::move(profile), app.start_folder, AgentKind::None});
}

}  // namespace brisklane::app
