/*
 * Translates a window key event into key chords and finds the command bound to them. A named or
 * function key yields one chord, a character key up to two, and any other key none. lookup_key
 * hands them all to find_binding_any in one call, so the order of the map decides between two
 * matches, not the order of the chords.
 */
#include "app/keymap_ui.hpp"

#include <algorithm>

#include "app/palette/fuzzy.hpp"
#include "base/utf8.hpp"

namespace brisklane::app {

namespace {

// Only the first decoded code point counts; empty text gives none.
std::optional<char32_t> first_character(std::string_view text) {
  const std::u32string chars = base::decode_utf8(text);
  if (chars.empty()) return std::nullopt;
  const char32_t c = chars.front();
  // Control characters name no key a user can write in a chord.
  if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) return std::nullopt;
  return c;
}

}  // namespace

std::vector<KeyChord> chords_from_key(const ui::KeyEvent& event) {
  const bool ctrl = event.modifiers.ctrl;
  const bool shift = event.modifiers.shift;
  const bool alt = event.modifiers.alt;
  using N = ui::NamedKey;
  auto named = [&](ChordKey k) {
    return std::vector<KeyChord>{KeyChord::named(k, ctrl, shift, alt)};
  };
  // Function keys are settled before the switch, whose default would otherwise return no chord for
  // them.
  if (auto number = ui::function_key_number(event.key))
    return {KeyChord::function(*number, ctrl, shift, alt)};
  switch (event.key) {
    case N::Tab:
      return named(ChordKey::Tab);
    case N::Enter:
      return named(ChordKey::Enter);
    case N::Insert:
      return named(ChordKey::Insert);
    case N::PageUp:
      return named(ChordKey::PageUp);
    case N::PageDown:
      return named(ChordKey::PageDown);
    case N::Left:
      return named(ChordKey::Left);
    case N::Right:
      return named(ChordKey::Right);
    case N::Up:
      return named(ChordKey::Up);
    case N::Down:
      return named(ChordKey::Down);
    case N::Character: {
      std::vector<KeyChord> out;
      if (event.text) {
        if (auto c = first_character(*event.text)) {
          out.push_back(KeyChord::of_character(*c, ctrl, shift, alt));
        }
      }
      if (auto c = first_character(event.character)) {
        const KeyChord unshifted = KeyChord::of_character(*c, ctrl, shift, alt);
        // Shift+A types "A" while the key's character is "a"; of_character lower-cases both, so
        // the second chord equals the first and is dropped.
        if (std::find(out.begin(), out.end(), unshifted) == out.end()) out.push_back(unshifted);
      }
      return out;
    }
    default:
      return {};
  }
}

std::optional<Command> lookup_key(const KeyMap& map, const ui::KeyEvent& event) {
  const std::vector<KeyChord> chords = chords_from_key(event);
  return find_binding_any(map, chords);
}

}  // namespace brisklane::app
