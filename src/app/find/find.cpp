/*
 * Searches the focused terminal pane for the find bar's query and records the outcome in the bar.
 * The `searched` flag links the two handlers: whichever comes first for a query starts afresh, and
 * later steps continue from there.
 */
#include "app/find/find.hpp"

#include "app/panes/operations.hpp"
#include "terminal/operations.hpp"
#include "terminal/search.hpp"
#include "terminal/session.hpp"

namespace brisklane::app {

FindOutcome find_in_focused_pane(App& app, std::string_view query, bool backward) {
  if (query.empty()) return FindOutcome::NoSearch;
  const TerminalPane* pane = focused_terminal(app);
  if (!pane) return FindOutcome::NoSearch;
  // Kept by value so that the refresh after the search does not depend on the pane pointer.
  const std::uint64_t id = pane->id;
  terminal::TerminalSession* session = pane_session(app, id);
  if (!session) return FindOutcome::NoSearch;
  const bool found = terminal::search_grid(*session, query, backward);
  refresh_pane_by_id(app, app, id);
  return found ? FindOutcome::Found : FindOutcome::NotFound;
}

void find_from_scratch(App& app) {
  if (!app.find_bar) return;
  if (const TerminalPane* pane = focused_terminal(app)) {
    if (terminal::TerminalSession* session = pane_session(app, pane->id))
      terminal::clear_selection(*session);
  }
  // Backward, as F3 searches: the nearest occurrence at or before the cursor.
  const FindOutcome outcome = find_in_focused_pane(app, app.find_bar->query, true);
  app.find_bar->outcome = outcome;
  app.find_bar->found = outcome == FindOutcome::Found;
  // Set even when no search was possible, so a late debounce does not try again.
  app.find_bar->searched = true;
}

Task handle_find_debounced(App& app, std::uint64_t generation) {
  // Drops a timer overtaken by a newer generation, such as 4 when the bar is at 5, and one whose
  // query was already searched through handle_find_next.
  if (!app.find_bar || app.find_bar->generation != generation || app.find_bar->searched)
    return Task::none();
  find_from_scratch(app);
  return Task::none();
}

Task handle_find_next(App& app, bool backwards) {
  if (!app.find_bar) return Task::none();
  // The first step ignores `backwards`, since a fresh search goes backward.
  if (!app.find_bar->searched) {
    find_from_scratch(app);
    return Task::none();
  }
  const FindOutcome outcome = find_in_focused_pane(app, app.find_bar->query, backwards);
  app.find_bar->outcome = outcome;
  app.find_bar->found = outcome == FindOutcome::Found;
  return Task::none();
}

}  // namespace brisklane::app
