/*
 * Maps an SDL key press to one KeyEvent through a chain of tests in which the first match wins.
 * Pure modifiers are dropped, then come named keys, keypad moves, keypad characters and the
 * layout's own characters, and whatever remains becomes Other. The result is finally checked
 * against the focused text input to decide whether that input captures it. No state is kept
 * between calls.
 */
#include "ui/keys.hpp"

#include <SDL.h>

#include <string>

#include "base/utf8.hpp"

namespace brisklane::ui::keys {
namespace {

// Enter, Tab and Backspace fold their keypad twins into one name, so callers cannot tell them
// apart.
std::optional<NamedKey> named(SDL_Keycode k) {
  switch (k) {
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER:
      return NamedKey::Enter;
    case SDLK_ESCAPE:
      return NamedKey::Escape;
    case SDLK_TAB:
    case SDLK_KP_TAB:
      return NamedKey::Tab;
    case SDLK_BACKSPACE:
    case SDLK_KP_BACKSPACE:
      return NamedKey::Backspace;
    case SDLK_DELETE:
      return NamedKey::Delete;
    case SDLK_INSERT:
      return NamedKey::Insert;
    case SDLK_UP:
      return NamedKey::Up;
    case SDLK_DOWN:
      return NamedKey::Down;
    case SDLK_LEFT:
      return NamedKey::Left;
    case SDLK_RIGHT:
      return NamedKey::Right;
    case SDLK_HOME:
      return NamedKey::Home;
    case SDLK_END:
      return NamedKey::End;
    case SDLK_PAGEUP:
      return NamedKey::PageUp;
    case SDLK_PAGEDOWN:
      return NamedKey::PageDown;
    case SDLK_SPACE:
      return NamedKey::Space;
    default:
      break;
  }
  // SDL numbers F1 to F12 consecutively, and NamedKey must do the same: SDLK_F5 becomes F1 + 4.
  // F13 and up lie outside this run and end as Other in from_sdl.
  if (k >= SDLK_F1 && k <= SDLK_F12)
    return static_cast<NamedKey>(static_cast<int>(NamedKey::F1) + (k - SDLK_F1));
  return std::nullopt;
}

// Keypad keys with Num Lock off move, as the keys printed beside their digits.
std::optional<NamedKey> keypad_move(SDL_Keycode k) {
  switch (k) {
    case SDLK_KP_8:
      return NamedKey::Up;
    case SDLK_KP_2:
      return NamedKey::Down;
    case SDLK_KP_4:
      return NamedKey::Left;
    case SDLK_KP_6:
      return NamedKey::Right;
    case SDLK_KP_7:
      return NamedKey::Home;
    case SDLK_KP_1:
      return NamedKey::End;
    case SDLK_KP_9:
      return NamedKey::PageUp;
    case SDLK_KP_3:
      return NamedKey::PageDown;
    case SDLK_KP_0:
      return NamedKey::Insert;
    case SDLK_KP_PERIOD:
      return NamedKey::Delete;
    default:
      return std::nullopt;
  }
}

// Keypad keys that type a character.
char keypad_char(SDL_Keycode k) {
  // SDL places keypad 0 after 9, so only 1 to 9 can be computed, as in KP_7 giving '1' + 6; 0 is a
  // case of its own below.
  if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return static_cast<char>('1' + (k - SDLK_KP_1));
  switch (k) {
    case SDLK_KP_0:
      return '0';
    case SDLK_KP_PERIOD:
      return '.';
    case SDLK_KP_DIVIDE:
      return '/';
    case SDLK_KP_MULTIPLY:
      return '*';
    case SDLK_KP_MINUS:
      return '-';
    case SDLK_KP_PLUS:
      return '+';
    case SDLK_KP_EQUALS:
      return '=';
    default:
      // Zero means no character, which from_sdl tests as false.
      return 0;
  }
}

// Lock keys count as modifiers here, so pressing Caps Lock or Num Lock yields no event.
bool modifier_only(SDL_Keycode k) {
  switch (k) {
    case SDLK_LCTRL:
    case SDLK_RCTRL:
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
    case SDLK_LALT:
    case SDLK_RALT:
    case SDLK_LGUI:
    case SDLK_RGUI:
    case SDLK_MODE:
    case SDLK_CAPSLOCK:
    case SDLK_NUMLOCKCLEAR:
    case SDLK_SCROLLLOCK:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool text_input_takes(const KeyEvent& key, TextFocus focus) {
  if (focus == TextFocus::None) return false;
  // Function keys must be ruled out before the switch, whose default claims the key for the input.
  if (function_key_number(key.key)) return false;
  switch (key.key) {
    case NamedKey::Tab:
      return false;
    case NamedKey::Up:
    case NamedKey::Down:
    case NamedKey::PageUp:
    case NamedKey::PageDown:
      // A one-line input has no line to move to, so these keys go to the application. Left, Right,
      // Home and End fall to the default and stay with the input.
      return focus == TextFocus::MultiLine;
    default:
      return true;
  }
}

// Shift and AltGr are not tested, since they take part in typing ordinary characters.
bool only_types(const KeyEvent& key) {
  const Modifiers& m = key.modifiers;
  return key.text && !key.text->empty() && !m.ctrl && !m.alt && !m.logo;
}

std::optional<KeyEvent> from_sdl(const SDL_Event& event, TextFocus focus) {
  const SDL_Keysym& sym = event.key.keysym;
  if (modifier_only(sym.sym)) return std::nullopt;
  KeyEvent k;
  const Uint16 mod = sym.mod;
  k.modifiers.ctrl = (mod & KMOD_CTRL) != 0;
  k.modifiers.shift = (mod & KMOD_SHIFT) != 0;
  k.modifiers.alt = (mod & KMOD_ALT) != 0;
  k.modifiers.logo = (mod & KMOD_GUI) != 0;
  k.modifiers.altgr = (mod & KMOD_MODE) != 0;
  k.repeat = event.key.repeat != 0;
  std::optional<NamedKey> n = named(sym.sym);
  // Reached only with Num Lock off; operators such as keypad plus are not moves and go on to
  // keypad_char in either state.
  if (!n && (mod & KMOD_NUM) == 0) n = keypad_move(sym.sym);
  if (n) {
    k.key = *n;
    // Built, not assigned from a literal: GCC 12 with the sanitizers warns
    // falsely (-Wrestrict) on the inlined copy.
    if (*n == NamedKey::Space) k.character = std::string(1, ' ');
  } else if (const char c = keypad_char(sym.sym)) {
    k.key = NamedKey::Character;
    k.character = std::string(1, c);
  } else if (sym.sym >= 0x20 && sym.sym != 0x7F && (sym.sym & SDLK_SCANCODE_MASK) == 0) {
    // For character keys SDL's key code is the layout's unshifted character.
    k.key = NamedKey::Character;
    // Shift does not change the character: Shift with A gives "a" and the shift flag. A code such
    // as 0xE9 becomes two UTF-8 bytes.
    k.character = base::encode_utf8(static_cast<char32_t>(sym.sym));
  } else {
    k.key = NamedKey::Other;
  }
  // Must come last, because text_input_takes reads the key chosen above.
  k.captured = text_input_takes(k, focus);
  return k;
}

}  // namespace brisklane::ui::keys
