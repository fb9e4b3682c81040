/*
 * Turns key events into changes of the open palette or a submit message. Closing is tested first,
 * then captured events and Enter, then movement and last text, so an event takes the first branch
 * that fits. Changes to the selection or query also return a task that scrolls the selected row
 * into view.
 */
#include "app/palette/keys.hpp"

#include <cstdint>

#include "app/palette/commands.hpp"
#include "app/palette/palette.hpp"

namespace brisklane::app {
namespace {

using N = ui::NamedKey;

constexpr std::int64_t kPalettePage = 8;

}  // namespace

bool palette_open(const App& app) {
  return app.palette.has_value();
}

KeyResult palette_key(PaletteSlice& self, const App& app, const msg::KeyEvent& key) {
  if (!self.palette) return KeyResult::done();
  const N k = key.key;
  const ui::Modifiers& mods = key.modifiers;
  if (k == N::Escape || bound_to(app, key, CommandKind::CommandPalette)) {
    self.palette.reset();
    return KeyResult::done();
  }
  if (key.captured) return KeyResult::done();
  if (k == N::Enter) return KeyResult::send(msg::PaletteSubmit{});
  std::optional<std::int64_t> step;
  switch (k) {
    case N::Tab:
      // Ctrl+Tab sets no step and ends at the Tab test below, so it neither moves nor types.
      if (!mods.ctrl) step = mods.shift ? -1 : 1;
      break;
    case N::Down:
      step = 1;
      break;
    case N::Up:
      step = -1;
      break;
    case N::PageDown:
      step = kPalettePage;
      break;
    case N::PageUp:
      step = -kPalettePage;
      break;
    default:
      break;
  }
  if (step) {
    palette_move_selection(*self.palette, *step);
    return KeyResult::done(reveal_palette_selection(*self.palette));
  }
  if (k == N::Tab) return KeyResult::done();
  if (!mods.ctrl && !mods.alt && usable_text(key.text)) {
    // Going through palette_set_query filters the rows anew and puts the selection back on the
    // first.
    palette_set_query(*self.palette, self.palette->query + *key.text);
    return KeyResult::done(reveal_palette_selection(*self.palette));
  }
  return KeyResult::done();
}

}  // namespace brisklane::app
