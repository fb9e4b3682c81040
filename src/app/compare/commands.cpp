/*
 * Checks whether the compare page's commands can be used and carries them out. The checks work
 * from the chosen pair and the page's own text, trimmed so that blank input counts as empty. The
 * run functions leave the work to the compare actions and return a task for whatever still has to
 * happen.
 */
#include "app/compare/commands.hpp"

#include "app/compare/actions.hpp"
#include "app/panes/operations.hpp"
#include "base/utf8.hpp"

namespace brisklane::app {

namespace enabled {

bool comparison_ready(const App& app, const Command&) {
  return app.screen.shows(Page::Compare) && compare_pair(app).has_value();
}

bool compare_tests_ready(const App& app, const Command&) {
  return compare_pair(app) && !base::trim_unicode_space(app.compare.test_command).empty();
}

bool compare_prompt_ready(const App& app, const Command&) {
  if (!compare_pair(app) || base::trim_unicode_space(app.compare.prompt.text).empty()) return false;
  const auto [a, b] = compare_agent_panes(app);
  // An agent on one side is enough.
  return !a.empty() || !b.empty();
}

}  // namespace enabled

namespace run {

// Opening asks the git panel for a fresh list of worktrees (the git slice
// follows this command).
Task compare_worktrees(App& app, const Command&) {
  // When toggle returns false, no comparison starts.
  if (!app.screen.toggle(Page::Compare)) {
    refresh_active_tab(app, app);
    return Task::none();
  }
  return start_compare_job(app);
}

Task compare_swap(App& app, const Command&) {
  return app::compare_swap(app);
}

Task compare_open_tests(App& app, const Command&) {
  return open_test_terminals(app);
}

Task compare_insert_prompt(App& app, const Command&) {
  insert_prompt_into_both(app);
  return Task::none();
}

}  // namespace run

}  // namespace brisklane::app
