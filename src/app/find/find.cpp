#include "app/find/find.hpp"

#include "app/panes/operations.hpp"
#include "terminal/operations.hpp"
#include "terminal/search.hpp"
#include "terminal/session.hpp"

namespace brisklane::app {
namespace {

// One search step for the bar's query, its outcome kept in the bar; the
// searched pane is drawn again.
Task search_step(FindBar& bar, const App& app, bool backward) {
  bar.outcome = find_in_focused_pane(app, bar.query, backward);
  bar.found = bar.outcome == FindOutcome::Found;
  const TerminalPane* pane = focused_terminal(app);
  if (bar.outcome == FindOutcome::NoSearch || !pane) return Task::none();
  return Task::now(msg::RefreshPanes{pane->id});
}

}  // namespace

FindOutcome find_in_focused_pane(const App& app, std::string_view query, bool backward) {
  if (query.empty()) return FindOutcome::NoSearch;
  const TerminalPane* pane = focused_terminal(app);
  if (!pane) return FindOutcome::NoSearch;
  terminal::TerminalSession* session = pane_session(app, pane->id);
  if (!session) return FindOutcome::NoSearch;
  return terminal::search_grid(*session, query, backward) ? FindOutcome::Found
                                                          : FindOutcome::NotFound;
}

Task find_from_scratch(FindSlice& self, const App& app) {
  if (!self.find_bar) return Task::none();
  if (const TerminalPane* pane = focused_terminal(app)) {
    if (terminal::TerminalSession* session = pane_session(app, pane->id))
      terminal::clear_selection(*session);
  }
  // Backward, as F3 searches: the nearest occurrence at or before the cursor.
  Task task = search_step(*self.find_bar, app, true);
  self.find_bar->searched = true;
  return task;
}

Task handle_find_debounced(FindSlice& self, const App& app, std::uint64_t generation) {
  if (!self.find_bar || self.find_bar->generation != generation || self.find_bar->searched)
    return Task::none();
  return find_from_scratch(self, app);
}

Task handle_find_next(FindSlice& self, const App& app, bool backwards) {
  if (!self.find_bar) return Task::none();
  if (!self.find_bar->searched) return find_from_scratch(self, app);
  return search_step(*self.find_bar, app, backwards);
}

}  // namespace brisklane::app
