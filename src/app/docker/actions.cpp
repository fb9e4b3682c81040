/*
 * Runs Docker listings and container starts and stops as jobs, and opens container shells and logs
 * as terminal tabs. Commands carry a key derived from the container's id, which is looked up in
 * the current list each time, so one for a vanished container ends in a notice. The flags in the
 * docker record decide whether a refresh starts a job, and the result functions clear them. A
 * finished start or stop leads to a new listing.
 */
#include "app/docker/actions.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "app/docker/handlers.hpp"
#include "app/panes/operations.hpp"
#include "docker/docker.hpp"
#include "log/log.hpp"

namespace brisklane::app {
namespace {

constexpr std::string_view kTarget = "brisklane::app::docker";
constexpr std::string_view kGone = "Docker: that container is no longer in the list.";

// The pointer leads into the container list and is good only until the next listing replaces or
// clears it.
const Container* find_container(const App& app, std::uint64_t key) {
  for (const Container& c : app.docker.containers)
    if (container_key(c.id) == key) return &c;
  return nullptr;
}

}  // namespace

Task docker_refresh_task(App& app, bool requested) {
  if (!app.docker_program) return Task::none();
  if (app.docker.listing_busy) {
    // The listing under way answers the user instead of a second one.
    app.docker.listing_for_user = app.docker.listing_for_user || requested;
    return Task::none();
  }
  // A listing 2 seconds old is still fresh and is skipped; at 3 seconds a new one starts. A user's
  // request skips this test.
  if (!requested && app.docker.listed_at) {
    const auto now = std::chrono::steady_clock::now();
    if (now < *app.docker.listed_at || now - *app.docker.listed_at < kDockerListingFresh)
      return Task::none();
  }
  app.docker.listing_busy = true;
  app.docker.listing_for_user = requested;
  return Task::job(
      [program = *app.docker_program, requested]() -> Message {
        return msg::ContainersListed{
            ContainerListing{docker::list_containers_job(program), requested}};
      },
      [](const std::string& what) -> Message {
        log::error(kTarget, "the container listing failed: {}", what);
        return msg::TaskFailed{kDockerListJob};
      });
}

// Must run for each listing that arrives, since it clears the busy flag that holds back further
// ones.
Task docker_list_result(App& app, ContainerListing listing) {
  // The job captured `requested` when it started; the flag adds a request made since. It has to be
  // read before it is cleared below.
  listing.requested = listing.requested || app.docker.listing_for_user;
  app.docker.listing_busy = false;
  app.docker.listing_for_user = false;
  // Set for failures too, so opening the palette again at once does not repeat a failing listing.
  app.docker.listed_at = std::chrono::steady_clock::now();
  app.docker.listings += 1;
  if (!listing.containers.ok()) {
    const std::string error = listing.containers.error();
    log::info(kTarget, "docker: {}", error);
    if (listing.requested) app.notice = "Docker: " + error;
    // The old rows are dropped, so their keys no longer find a container.
    app.docker.containers.clear();
    return Task::none();
  }
  std::vector<Container> containers = std::move(listing.containers).value();
  if (listing.requested) {
    const auto running = std::count_if(containers.begin(), containers.end(),
                                       [](const Container& c) { return c.state == "running"; });
    app.notice =
        fmt::format("Docker: {} container{}, {} running. Their actions are in the command palette.",
                    containers.size(), containers.size() == 1 ? "" : "s", running);
  }
  app.docker.containers = std::move(containers);
  return Task::none();
}

Task docker_action_result(App& app, ContainerAction action) {
  app.docker.action_busy = false;
  app.notice = action.error ? "Docker: " + *action.error : "Docker: " + action.text + ".";
  // Without a last listing time the freshness test passes, so the unrequested refresh can run
  // right after the action. Being unrequested, it leaves the action's notice in place.
  app.docker.listed_at.reset();
  return docker_refresh_task(app, false);
}

// Sets action_busy and returns at once; the flag stays set until the job's result or failure
// message arrives.
Task docker_start_stop(App& app, std::uint64_t key, bool start) {
  const Container* found = find_container(app, key);
  if (!found || !app.docker_program) {
    app.notice = std::string(kGone);
    return Task::none();
  }
  app.notice = fmt::format("Docker: {} {}\u2026", start ? "starting" : "stopping", found->name);
  app.docker.action_busy = true;
  std::string text = (start ? "started " : "stopped ") + found->name;
  // The job takes copies of the program, id and text, because the list that `found` points into
  // may be replaced while it runs.
  return Task::job(
      [program = *app.docker_program, id = found->id, start, text]() -> Message {
        base::Status done = docker::docker_job(program, id, start);
        ContainerAction action{text, std::nullopt};
        if (!done.ok()) action.error = done.error();
        return msg::ContainerActionDone{std::move(action)};
      },
      [](const std::string& what) -> Message {
        log::error(kTarget, "a container start or stop failed: {}", what);
        return msg::TaskFailed{kDockerActionJob};
      });
}

// Runs the docker program itself in a new terminal pane, with arguments for a shell or for the
// logs. When those arguments cannot be built, the error becomes a notice and no tab opens.
Task docker_terminal(App& app, std::uint64_t key, bool shell) {
  const Container* found = find_container(app, key);
  if (!found || !app.docker_program) {
    app.notice = std::string(kGone);
    return Task::none();
  }
  auto args = shell ? docker::container_shell_command(found->id)
                    : docker::container_logs_command(found->id);
  if (!args.ok()) {
    app.notice = "Docker: " + args.error();
    return Task::none();
  }
  ShellProfile profile;
  profile.name = (shell ? "Docker: " : "Logs: ") + found->name;
  profile.program = app.docker_program->string();
  profile.args = std::move(args).value();
  profile.kind = terminal::program_kind(profile.program);
  push_tab(app, new_terminal_pane(app, profile, app.start_folder, AgentKind::None));
  return Task::none();
}

}  // namespace brisklane::app
