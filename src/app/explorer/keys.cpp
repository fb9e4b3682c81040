#include "app/explorer/keys.hpp"

#include "app/explorer/actions.hpp"

#include <algorithm>

namespace brisklane::app {
namespace {

using N = ui::NamedKey;

}  // namespace

bool go_to_folder_open(const App& app) {
  return app.explorer.go_to_folder.has_value();
}

KeyResult go_to_folder_key(ExplorerSlice& self, const App&, const msg::KeyEvent& key) {
  if (key.key != N::Escape) return KeyResult::pass();
  self.explorer.go_to_folder.reset();
  return KeyResult::done(Task::unfocus_all());
}

bool explorer_has_keys(const App& app) {
  return app.side_panel == SidePanel::Explorer && app.screen.focus.explorer;
}

KeyResult explorer_owner_key(ExplorerSlice& self, const App&, const msg::KeyEvent& key) {
  if (key.key == N::Escape)
    return KeyResult::done(Task::now(msg::MoveKeys{KeyMove::ExplorerLetsGo}));
  if (auto move = explorer_key(key.key, key.modifiers))
    return KeyResult::done(
        apply_explorer_move(self, *move, explorer_page_rows(self.explorer.viewport_height)));
  return KeyResult::pass();
}

// Presses of Shift, Ctrl, Alt, AltGr or the logo key alone never reach here
// (the runtime reports no key event for them), so the explorer keeps the
// keys while a modifier is held; any real key goes on, to owners that see
// the explorer let go.
KeyResult explorer_release_key(ExplorerSlice&, const App&, const msg::KeyEvent&) {
  return KeyResult::pass(Task::now(msg::MoveKeys{KeyMove::ExplorerLetsGo}));
}

std::optional<ExplorerMove> explorer_key(N key, ui::Modifiers modifiers) {
  if (modifiers.shift || modifiers.ctrl || modifiers.alt) return std::nullopt;
  switch (key) {
    case N::Enter:
      return ExplorerMove::Enter;
    case N::Down:
      return ExplorerMove::Down;
    case N::Left:
      return ExplorerMove::Left;
    case N::Right:
      return ExplorerMove::Right;
    case N::Up:
      return ExplorerMove::Up;
    case N::End:
      return ExplorerMove::End;
    case N::Home:
      return ExplorerMove::Home;
    case N::PageDown:
      return ExplorerMove::PageDown;
    case N::PageUp:
      return ExplorerMove::PageUp;
    default:
      return std::nullopt;
  }
}

std::size_t explorer_page_rows(float viewport_height) {
  if (!(viewport_height >= kExplorerRowHeight)) return 1;  // also NaN
  const float rows = viewport_height / kExplorerRowHeight;
  if (rows >= 1e9f) return 1000000000;
  return std::max<std::size_t>(1, static_cast<std::size_t>(rows));
}

}  // namespace brisklane::app
