/*
 * Pairs checks, which tell whether something on the compare page can be done now, with functions
 * that do it and return the follow-up work as a Task. The checks take the app as const, so asking
 * changes nothing.
 */
#pragma once
// The compare page's commands.

#include <string>

#include "app/app.hpp"
#include "app/command.hpp"
#include "app/message.hpp"

namespace brisklane::app {

namespace enabled {
bool comparison_ready(const App& app, const Command& c);
bool compare_tests_ready(const App& app, const Command& c);
bool compare_prompt_ready(const App& app, const Command& c);
}  // namespace enabled

namespace run {
Task compare_worktrees(CompareSlice& self, const App& app, const Command& c);
Task compare_swap(CompareSlice& self, const App& app, const Command& c);
Task compare_open_tests(CompareSlice& self, const App& app, const Command& c);
Task compare_insert_prompt(CompareSlice& self, const App& app, const Command& c);
}  // namespace run

}  // namespace brisklane::app
