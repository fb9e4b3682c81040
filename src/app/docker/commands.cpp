/*
 * Connects docker's palette commands to the docker actions. The checks and the label look the
 * container up by the command's key on every call, so they follow the latest listing, and the run
 * functions derive shell or logs, start or stop, from the command's kind.
 */
#include "app/docker/commands.hpp"

#include "app/docker/actions.hpp"

namespace brisklane::app {

namespace enabled {

bool docker_known(const App& app, const Command&) {
  return app.docker_program.has_value();
}

bool container_running(const App& app, const Command& c) {
  const Container* found = find_container(app, c.key());
  return found && found->state == "running";
}

bool container_exists(const App& app, const Command& c) {
  return find_container(app, c.key()) != nullptr;
}

// A state other than "running" counts as stopped, but an unlisted container counts as neither.
bool container_stopped(const App& app, const Command& c) {
  const Container* found = find_container(app, c.key());
  return found && found->state != "running";
}

}  // namespace enabled

namespace run {

Task docker_refresh(DockerSlice& self, const App& app, const Command&) {
  return docker_refresh_task(self, app, true);
}

Task docker_terminal(DockerSlice&, const App& app, const Command& c) {
  // The app:: prefix is needed: the plain name would find this namespace's own function.
  return app::docker_terminal(app, c.key(), c.kind == CommandKind::DockerShell);
}

Task docker_start_stop(DockerSlice& self, const App& app, const Command& c) {
  return app::docker_start_stop(self, app, c.key(), c.kind == CommandKind::DockerStart);
}

}  // namespace run

namespace labels {

std::string container_label(const App& app, const Command& c) {
  const Container* found = find_container(app, c.key());
  if (!found) return {};
  // Kinds not named here read "Stop", for example "Stop web (img, Up 2 hours)".
  std::string_view verb = c.kind == CommandKind::DockerShell   ? "Open Shell in"
                          : c.kind == CommandKind::DockerLogs  ? "Follow Logs of"
                          : c.kind == CommandKind::DockerStart ? "Start"
                                                               : "Stop";
  return std::string(verb) + " " + found->name + " (" + found->image + ", " + found->status + ")";
}

}  // namespace labels

}  // namespace brisklane::app
