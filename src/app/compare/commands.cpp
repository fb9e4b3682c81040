#include "app/compare/commands.hpp"

#include "app/compare/actions.hpp"
#include "app/terminals.hpp"

namespace brisklane::app {

namespace enabled {

// A comparison result names its A and B folders once the compare page
// records them.
bool comparison_ready(const App&, const Command&) {
  return false;
}

}  // namespace enabled

namespace run {

// Opening asks the git panel for a fresh list of worktrees (the git slice
// follows this command).
Task compare_worktrees(App& app, const Command&) {
  if (app.compare.open) {
    app.compare.open = false;
    refresh_active_tab(app);
    return Task::none();
  }
  app.compare.open = true;
  app.mission_open = false;
  app.git_dashboard.open = false;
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
