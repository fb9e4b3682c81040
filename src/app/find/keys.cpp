/*
 * Decides which keys the open find bar takes and turns them into messages; the rest are passed on.
 */
#include "app/find/keys.hpp"

#include "app/panes/operations.hpp"
#include "terminal/operations.hpp"

namespace brisklane::app {
namespace {

using N = ui::NamedKey;

}  // namespace

// The viewer's own find bar has the keys while the viewer has them.
bool find_bar_has_keys(const App& app) {
  return app.find_bar && !(app.viewer.shown && app.screen.focus.viewer);
}

KeyResult find_bar_key(FindSlice&, const App& app, const msg::KeyEvent& key) {
  if (key.key == N::Escape) return KeyResult::send(msg::CloseFind{});
  // Plain F3 sends backwards = true, towards older output; Shift+F3 sends false.
  if (key.key == N::F3) return KeyResult::send(msg::FindNext{.backwards = !key.modifiers.shift});
  if (is_plain_ctrl_c(key)) {
    if (const TerminalPane* pane = focused_terminal(app)) {
      if (terminal::TerminalSession* session = pane_session(app, pane->id)) {
        const std::optional<std::string> text = terminal::selection_text(*session);
        // Ctrl+C is taken only when there is text to copy; otherwise it falls through to pass().
        if (text && !text->empty()) return KeyResult::done(copy_selection(app));
      }
    }
  }
  return KeyResult::pass();
}

}  // namespace brisklane::app
