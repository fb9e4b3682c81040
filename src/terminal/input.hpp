#pragma once
// Bytes sent to the program in a terminal for a key, a mouse event or a
// paste, chosen by the modes the program has set. Pure functions: no state,
// no session; callers write the result to the pseudo-terminal.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "terminal/modes.hpp"

namespace brisklane::terminal {

enum class KeyCode : std::uint8_t {
  Text,  // KeyInput::text holds the characters the key produced (UTF-8)
  Enter,
  Backspace,
  Tab,
  Escape,
  Up,
  Down,
  Left,
  Right,
  Home,
  End,
  PageUp,
  PageDown,
  Insert,
  Delete,
  Function,  // KeyInput::function holds the number (F1 = 1)
};

// A key for the terminal. Built by the keyboard routing from the window's
// key event.
struct KeyInput {
  KeyCode key = KeyCode::Text;
  std::string text;           // for KeyCode::Text
  std::uint8_t function = 0;  // for KeyCode::Function
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  // The text came from a layout's third level (AltGr, the mode key). It is a
  // typed character, not a chord: sent as text even when the window also
  // reported Ctrl or Alt, never ESC-prefixed nor turned into a control byte.
  bool altgr = false;

  static KeyInput typed(std::string text, bool shift = false) {
    KeyInput k;
    k.text = std::move(text);
    k.shift = shift;
    return k;
  }
  static KeyInput named(KeyCode code, bool shift = false, bool ctrl = false, bool alt = false) {
    KeyInput k;
    k.key = code;
    k.shift = shift;
    k.ctrl = ctrl;
    k.alt = alt;
    return k;
  }
  static KeyInput fkey(std::uint8_t number, bool shift = false, bool ctrl = false,
                       bool alt = false) {
    KeyInput k = named(KeyCode::Function, shift, ctrl, alt);
    k.function = number;
    return k;
  }

  friend bool operator==(const KeyInput&, const KeyInput&) = default;
};

// The modifier parameter of CSI sequences: 1 + Shift + 2·Alt + 4·Ctrl.
std::uint32_t modifier_parameter(bool shift, bool alt, bool ctrl);

// Bytes for a key. None: the key sends nothing.
std::optional<std::string> encode_key(const KeyInput& key, bool app_cursor,
                                      std::uint8_t kitty_flags);

// ESC [ code ; m ; text u  (the kitty keyboard form). `text` is UTF-8.
std::string encode_key_csi_u(std::uint8_t kitty_flags, std::uint32_t modifier, char32_t code,
                             std::optional<std::string_view> text);

// The xterm form, used without kitty flags and for keys the kitty form
// leaves to it.
std::optional<std::string> encode_key_legacy(const KeyInput& key, bool app_cursor);

// Control byte for Ctrl with one character, when that character has one.
std::optional<char> control_byte(char32_t c);

// Index into the report codes below, as the pane widget names buttons.
enum class MouseButton : std::uint8_t {
  Left = 0,       // code 0
  Middle = 1,     // code 1
  Right = 2,      // code 2
  WheelUp = 3,    // code 64
  WheelDown = 4,  // code 65
  Motion = 5,     // code 32
};

struct MouseModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

// A mouse report at a 0-based cell. None when the X10 form cannot carry the
// position (column or line 223 or more) or the button is unknown.
std::optional<std::string> encode_mouse_report(MouseButton button, bool pressed,
                                               std::uint32_t column, std::uint32_t line,
                                               MouseModifiers mods, bool sgr);

// The bytes of a paste. Bracketed: wrapped in ESC[200~ … ESC[201~ with every
// ESC and CSI removed from the text so it cannot close the bracket early.
// Not bracketed: control characters removed, trailing line ends removed,
// line ends turned into CR. Invalid UTF-8 becomes U+FFFD.
std::string prepare_paste(std::string_view text, bool bracketed);

// Whether pasting `text` would run a command line in a program that did not
// ask for bracketed paste: a line end before the end of the text.
bool paste_would_run_lines(std::string_view text, bool bracketed);

}  // namespace brisklane::terminal
