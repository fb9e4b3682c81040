/*
 * Splits each concern in two: the enabled functions answer from the app alone, while the run
 * functions may change the prompts slice and return the tasks that follow from it.
 */
#pragma once
// The Prompt Studio's commands.

#include <string>

#include "app/app.hpp"
#include "app/command.hpp"
#include "app/message.hpp"

namespace brisklane::app {

namespace enabled {
bool prompts_folder_named(const App& app, const Command& c);
bool prompt_renderable(const App& app, const Command& c);
bool prompt_insertable(const App& app, const Command& c);
bool studio_open(const App& app, const Command& c);
}  // namespace enabled

namespace run {
Task prompt_studio(PromptsSlice& self, const App& app, const Command& c);
Task prompt_studio_dock(PromptsSlice& self, const App& app, const Command& c);
// Leaves the slice as it is and gives an empty task when no folder can be derived.
Task open_prompts_folder(PromptsSlice& self, const App& app, const Command& c);
Task insert_prompt(PromptsSlice& self, const App& app, const Command& c);
Task copy_prompt(PromptsSlice& self, const App& app, const Command& c);
Task reload_prompts(PromptsSlice& self, const App& app, const Command& c);
}  // namespace run

}  // namespace brisklane::app
