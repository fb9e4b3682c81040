#pragma once
// Key chords, the built-in key map, the [keys] table on top of it, and the
// labels menus, the palette and the shortcuts overlay show for a command.
// Free of any toolkit type: keymap_ui.hpp turns a window key event into chords.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/command.hpp"

namespace brisklane::app {

enum class ChordKey : std::uint8_t {
  Character = 0,
  Tab = 1,
  Enter = 2,
  Insert = 3,
  PageUp = 4,
  PageDown = 5,
  Left = 6,
  Right = 7,
  Up = 8,
  Down = 9,
  Function = 10,
};

struct KeyChord {
  ChordKey key = ChordKey::Character;
  std::uint8_t function_number = 0;  // 1..12, Function keys only
  char32_t character = 0;            // Character keys only, always lower case
  bool ctrl = false;
  bool shift = false;
  bool alt = false;

  static KeyChord named(ChordKey key, bool ctrl, bool shift, bool alt);
  static KeyChord function(std::uint8_t number, bool ctrl, bool shift, bool alt);
  // Lower-cases `c` the way a pressed key's character is (chord_character).
  static KeyChord of_character(char32_t c, bool ctrl, bool shift, bool alt);

  friend bool operator==(const KeyChord& a, const KeyChord& b);
};

struct KeyBinding {
  KeyChord chord;
  Command command;
  friend bool operator==(const KeyBinding&, const KeyBinding&) = default;
};

using KeyMap = std::vector<KeyBinding>;

// The 54 built-in bindings, in their fixed order.
KeyMap default_key_bindings();

struct KeyMapBuild {
  KeyMap bindings;
  std::vector<std::string> messages;  // each starts with "keys: "
};

// The built-in map with the [keys] pairs (chord text, command text) applied
// on top, in the order given; a bad pair is reported and skipped.
KeyMapBuild build_key_map(std::span<const std::pair<std::string, std::string>> keys);

// Parses chord text such as "Ctrl+Shift+P", "ctrl + ," or "Ctrl++". On
// failure the error is "unknown modifier '…' in '…'" or "unknown key '…' in '…'".
struct ChordParse {
  std::optional<KeyChord> chord;
  std::string error;
};
ChordParse parse_chord(std::string_view text);

// The lower-case form a chord keeps: ASCII capitals below U+00C0, the
// single-character Unicode lower-case mapping from U+00C0 up.
char32_t chord_character(char32_t c);

// The command of the first binding with an equal chord.
std::optional<Command> find_binding(const KeyMap& map, const KeyChord& chord);
// The command of the first binding whose chord equals any of `chords`: a
// pressed key is looked up by its typed character and by the layout's
// unshifted one, and the earlier binding wins.
std::optional<Command> find_binding_any(const KeyMap& map, std::span<const KeyChord> chords);

// "Ctrl+Alt+Shift+K", "Alt+←", "F5", "Ctrl+,".
std::string key_chord_label(const KeyChord& chord);
// The label of the first binding of `command` (payload included).
std::optional<std::string> shortcut_label(const KeyMap& map, const Command& command);
// "Alt+1…Alt+9" when both are bound, the one label when one is, else none.
std::optional<std::string> shortcut_range_label(const KeyMap& map, const Command& first,
                                                const Command& last);

}  // namespace brisklane::app
