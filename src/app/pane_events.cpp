/*
 * Copies the focused terminal's selection: the text is taken from the session, the selection is
 * cleared, the pane is refreshed, and the text leaves as a clipboard task. A missing pane, session
 * or selection ends this early with an empty task and changes nothing.
 */
#include "app/pane_events.hpp"

#include <utility>

#include "app/insert_text.hpp"
#include "terminal/operations.hpp"
#include "terminal/session.hpp"

namespace brisklane::app {

Task handle_session_message(App&, std::uint64_t, std::uint64_t, SessionEvent) {
  return Task::none();
}

Task handle_pane_action(App&, std::uint64_t, PaneAction) {
  return Task::none();
}

Task close_pane_by_id(App&, std::uint64_t) {
  return Task::none();
}

Task copy_selection(App& app) {
  TerminalPane* pane = focused_terminal(app);
  if (!pane) return Task::none();
  terminal::TerminalSession* session = pane_session(app, pane->id);
  if (!session) return Task::none();
  std::optional<std::string> text = terminal::selection_text(*session);
  if (!text) return Task::none();
  // Clearing comes after the text was read, or there would be nothing left to copy.
  session->term->lock()->clear_selection();
  refresh_pane_by_id(app, pane->id);
  return Task::write_clipboard(std::move(*text));
}

Task clipboard_request(App&, std::uint64_t, std::string) {
  return Task::none();
}

void refresh_pane_by_id(App& app, std::uint64_t pane_id) {
  auto it = app.terminals.find(pane_id);
  if (it != app.terminals.end()) it->second.needs_refresh = false;
}

Task restart_pane_by_id(App&, std::uint64_t) {
  return Task::none();
}

}  // namespace brisklane::app
