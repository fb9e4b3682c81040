/*
 * Declares docker's commands as free functions in three groups: checks on whether a command
 * applies, actions that return a Task, and the label text.
 */
#pragma once
// Docker's commands.

#include <string>

#include "app/app.hpp"
#include "app/command.hpp"
#include "app/message.hpp"

namespace brisklane::app {

namespace enabled {
bool docker_known(const App& app, const Command& c);
// Running and stopped are both false when the key finds no container.
bool container_running(const App& app, const Command& c);
bool container_exists(const App& app, const Command& c);
bool container_stopped(const App& app, const Command& c);
}  // namespace enabled

namespace run {
Task docker_refresh(DockerSlice& self, const App& app, const Command& c);
Task docker_terminal(DockerSlice& self, const App& app, const Command& c);
Task docker_start_stop(DockerSlice& self, const App& app, const Command& c);
}  // namespace run

namespace labels {
std::string container_label(const App& app, const Command& c);
}  // namespace labels

}  // namespace brisklane::app
