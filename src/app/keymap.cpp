/*
 * Builds the table that turns key chords into commands, and answers lookups on it. A chord written
 * as text is split at its plus signs and reduced to one normal form, so that differently written
 * chords compare equal. The user's entries are then laid over the built-in bindings, with a
 * message for each entry that can't be used. The table is an ordered list and every lookup takes
 * the first match, so position decides which command runs and which chord is displayed for a
 * command.
 */
#include "app/keymap.hpp"

#include <algorithm>
#include <array>

#include "app/command_table.hpp"
#include "app/palette/fuzzy.hpp"
#include "app/registry.hpp"
#include "base/ascii.hpp"
#include "base/utf8.hpp"

namespace brisklane::app {

namespace {

using K = CommandKind;

// Returns at least one piece, even for empty text, so parse_chord can index the last piece without
// a check. Empty pieces are kept because they are how a literal plus key shows up: "ctrl++" gives
// "ctrl", "" and "".
std::vector<std::string_view> split_plus(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (true) {
    const std::size_t plus = text.find('+', start);
    if (plus == std::string_view::npos) {
      pieces.push_back(base::trim_unicode_space(text.substr(start)));
      break;
    }
    pieces.push_back(base::trim_unicode_space(text.substr(start, plus - start)));
    start = plus + 1;
  }
  return pieces;
}

// Expects lowercased text and returns the key without modifiers; parse_chord fills those in
// afterwards. No result means only that this isn't a named key, so the caller still tries it as a
// single character. A bare "f" is too short for the function key branch and ends up as the letter.
std::optional<KeyChord> named_key(std::string_view lower) {
  struct Name {
    std::string_view name;
    ChordKey key;
  };
  static constexpr std::array<Name, 13> kNames = {{
      {"tab", ChordKey::Tab},
      {"enter", ChordKey::Enter},
      {"return", ChordKey::Enter},
      {"ins", ChordKey::Insert},
      {"insert", ChordKey::Insert},
      {"pgup", ChordKey::PageUp},
      {"pageup", ChordKey::PageUp},
      {"pgdn", ChordKey::PageDown},
      {"pagedown", ChordKey::PageDown},
      {"left", ChordKey::Left},
      {"right", ChordKey::Right},
      {"up", ChordKey::Up},
      {"down", ChordKey::Down},
  }};
  for (const Name& n : kNames) {
    if (lower == n.name) return KeyChord::named(n.key, false, false, false);
  }
  // F1..F12, leading zeros allowed; the number must fit a byte.
  if (lower.size() >= 2 && lower[0] == 'f') {
    unsigned value = 0;
    for (char c : lower.substr(1)) {
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + static_cast<unsigned>(c - '0');
      // Checked after each digit, so the value never exceeds 2559 before the test and a long run
      // of digits can't overflow. "f01" gives F1, while "f0" and "f13" pass here but fail the
      // range test below.
      if (value > 255) return std::nullopt;
    }
    if (value >= 1 && value <= 12) {
      return KeyChord::function(static_cast<std::uint8_t>(value), false, false, false);
    }
  }
  return std::nullopt;
}

bool is_bindable(const Command& command) {
  const auto list = bindable_commands();
  return std::find(list.begin(), list.end(), command) != list.end();
}

// Letter case in the id doesn't matter. A command that exists but isn't in the bindable list gives
// the same empty result as an unknown id.
std::optional<Command> bindable_from_text(std::string_view trimmed) {
  auto command = command_from_id(base::ascii_lower(trimmed));
  if (!command || !is_bindable(*command)) return std::nullopt;
  return command;
}

}  // namespace

KeyChord KeyChord::named(ChordKey key, bool ctrl, bool shift, bool alt) {
  KeyChord c;
  c.key = key;
  c.ctrl = ctrl;
  c.shift = shift;
  c.alt = alt;
  return c;
}

KeyChord KeyChord::function(std::uint8_t number, bool ctrl, bool shift, bool alt) {
  KeyChord c = named(ChordKey::Function, ctrl, shift, alt);
  c.function_number = number;
  return c;
}

// Folds the character on the way in. Both default and user chords are built here, so "Ctrl+T" and
// "ctrl+t" become the same chord; setting the character field directly would bypass that.
KeyChord KeyChord::of_character(char32_t ch, bool ctrl, bool shift, bool alt) {
  KeyChord c = named(ChordKey::Character, ctrl, shift, alt);
  c.character = chord_character(ch);
  return c;
}

// The character and the function number count only for their own kind of key; for the others they
// carry no meaning and are ignored.
bool operator==(const KeyChord& a, const KeyChord& b) {
  if (a.ctrl != b.ctrl || a.shift != b.shift || a.alt != b.alt || a.key != b.key) return false;
  if (a.key == ChordKey::Character) return a.character == b.character;
  if (a.key == ChordKey::Function) return a.function_number == b.function_number;
  return true;
}

// Below U+00C0 only the letters A to Z change. Above it, a lowercase form of more than one code
// point can't fit in a single character, so the character is kept as it was.
char32_t chord_character(char32_t c) {
  if (c < 0xC0) return (c >= U'A' && c <= U'Z') ? c - U'A' + U'a' : c;
  const std::u32string lower = full_lower(c);
  return lower.size() == 1 ? lower[0] : c;
}

// Each chord occurs once, but a command may have several. Their order matters: shortcut_label
// shows the first, so ZoomIn appears as Ctrl+= and Paste as Ctrl+Shift+V rather than Shift+Insert.
KeyMap default_key_bindings() {
  auto ch = [](char32_t c, bool ctrl, bool shift, bool alt) {
    return KeyChord::of_character(c, ctrl, shift, alt);
  };
  auto named = [](ChordKey k, bool ctrl, bool shift, bool alt) {
    return KeyChord::named(k, ctrl, shift, alt);
  };
  // Ctrl+C and Ctrl+V stay the program's (interrupt, quoted insert, visual
  // block); copy and paste live on the shifted chords and Shift+Insert.
  KeyMap map = {
      {ch('p', true, true, false), Command(K::CommandPalette)},
      {ch('t', true, true, false), Command(K::NewTab)},
      {ch('w', true, true, false), Command(K::ClosePane)},
      {ch('e', true, true, false), Command(K::ToggleExplorer)},
      {ch(',', true, false, false), Command(K::OpenSettings)},
      {ch('a', true, true, false), Command(K::ToggleAiPanel)},
      {ch('d', true, true, false), Command(K::MissionControl)},
      {ch('i', true, true, false), Command(K::PromptStudio)},
      {ch('g', true, true, false), Command(K::ToggleGitPanel)},
      {ch('h', true, true, false), Command(K::GitDashboard)},
      {ch('k', true, true, false), Command(K::CompareWorktrees)},
      {ch('o', true, true, false), Command(K::ToggleViewer)},
      {ch('f', true, true, false), Command(K::FindInTerminal)},
      {ch('m', true, true, false), Command(K::ToggleMonitor)},
      {named(ChordKey::Tab, true, false, false), Command(K::NextTab)},
      {named(ChordKey::Tab, true, true, false), Command(K::PreviousTab)},
      {ch('=', false, true, true), Command(K::SplitRight)},
      {ch('+', false, true, true), Command(K::SplitRight)},
      {ch('-', false, true, true), Command(K::SplitDown)},
      {ch('_', false, true, true), Command(K::SplitDown)},
      {named(ChordKey::Enter, true, true, false), Command(K::TogglePaneZoom)},
      {named(ChordKey::Left, false, false, true), Command::focus_pane(PaneDirection::Left)},
      {named(ChordKey::Right, false, false, true), Command::focus_pane(PaneDirection::Right)},
      {named(ChordKey::Up, false, false, true), Command::focus_pane(PaneDirection::Up)},
      {named(ChordKey::Down, false, false, true), Command::focus_pane(PaneDirection::Down)},
      {named(ChordKey::PageUp, false, true, false), Command(K::ScrollPageUp)},
      {named(ChordKey::PageDown, false, true, false), Command(K::ScrollPageDown)},
      {named(ChordKey::Up, true, true, false), Command(K::PreviousCommand)},
      {named(ChordKey::Down, true, true, false), Command(K::NextCommand)},
      {ch('c', true, true, false), Command(K::Copy)},
      {ch('v', true, true, false), Command(K::Paste)},
      {named(ChordKey::Insert, false, true, false), Command(K::Paste)},
      {ch('=', true, false, false), Command(K::ZoomIn)},
      {ch('+', true, false, false), Command(K::ZoomIn)},
      {ch('-', true, false, false), Command(K::ZoomOut)},
      {ch('0', true, false, false), Command(K::ZoomReset)},
  };
  // Digits count from one and the command arguments from zero: Ctrl+Shift+1 opens shell 0 and
  // Alt+9 selects tab 8.
  for (std::size_t n = 1; n <= 9; ++n) {
    const auto digit = static_cast<char32_t>(U'0' + n);
    map.push_back({ch(digit, true, true, false), Command::new_tab_with_shell(n - 1)});
    map.push_back({ch(digit, false, false, true), Command::select_tab(n - 1)});
  }
  return map;
}

// The last piece is the key and all before it are modifiers, in any order; repeating one has no
// effect. On failure the chord is empty and the error quotes the text as given.
ChordParse parse_chord(std::string_view text) {
  const std::vector<std::string_view> pieces = split_plus(text);
  std::string_view key_piece;
  std::size_t modifier_count = 0;
  const std::size_t n = pieces.size();
  // Two empty pieces at the end mean the key is the plus sign itself. "ctrl+shift++" splits into
  // four pieces, leaving two modifiers; a lone "+" leaves none. "ctrl+" has just one empty piece
  // and is reported as an unknown key.
  if (n >= 2 && pieces[n - 1].empty() && pieces[n - 2].empty()) {
    key_piece = "+";
    modifier_count = n - 2;
  } else {
    key_piece = pieces[n - 1];
    modifier_count = n - 1;
  }

  KeyChord chord;
  for (std::size_t i = 0; i < modifier_count; ++i) {
    const std::string mod = base::ascii_lower(pieces[i]);
    if (mod == "ctrl" || mod == "control") {
      chord.ctrl = true;
    } else if (mod == "shift") {
      chord.shift = true;
    } else if (mod == "alt") {
      chord.alt = true;
    } else {
      return {std::nullopt, "unknown modifier '" + mod + "' in '" + std::string(text) + "'"};
    }
  }

  const std::string lower = base::ascii_lower(key_piece);
  if (auto named = named_key(lower)) {
    named->ctrl = chord.ctrl;
    named->shift = chord.shift;
    named->alt = chord.alt;
    return {named, {}};
  }
  // Counts code points rather than bytes, so an accented letter is accepted as one key. Empty text
  // and longer words both fail the test.
  const std::u32string chars = base::decode_utf8(lower);
  if (chars.size() == 1) {
    return {KeyChord::of_character(chars[0], chord.ctrl, chord.shift, chord.alt), {}};
  }
  return {std::nullopt,
          "unknown key '" + std::string(key_piece) + "' in '" + std::string(text) + "'"};
}

// Entries apply in order, so a later one for the same chord replaces an earlier one. A bad entry
// adds a message and the rest still apply.
KeyMapBuild build_key_map(std::span<const std::pair<std::string, std::string>> keys) {
  KeyMapBuild out;
  out.bindings = default_key_bindings();
  for (const auto& [chord_text, command_text] : keys) {
    ChordParse parsed = parse_chord(chord_text);
    if (!parsed.chord) {
      out.messages.push_back("keys: " + parsed.error);
      continue;
    }
    const KeyChord chord = *parsed.chord;
    // Runs before the command is looked at. That is how "none" unbinds a chord, and it also means
    // an unknown command leaves the chord unbound instead of restoring its default. It keeps each
    // chord to one binding as well.
    std::erase_if(out.bindings, [&](const KeyBinding& b) { return b.chord == chord; });

    const std::string trimmed(base::trim_unicode_space(command_text));
    if (base::ascii_lower(trimmed) == "none") continue;
    const auto command = bindable_from_text(trimmed);
    if (!command) {
      out.messages.push_back("keys: unknown command '" + trimmed + "' for " +
                             key_chord_label(chord) + " (see Help \u2192 Keyboard Shortcuts)");
      continue;
    }
    // Goes to the front so that the user's chord becomes the one shown for the command. Other
    // chords of that command stay bound and keep working.
    out.bindings.insert(out.bindings.begin(), KeyBinding{chord, *command});
    // Programs in a terminal commonly read Ctrl with a character as a control code, so the user is
    // told that this binding now takes it.
    if (chord.ctrl && !chord.shift && !chord.alt && chord.key == ChordKey::Character) {
      out.messages.push_back("keys: " + key_chord_label(chord) + " now runs '" + trimmed +
                             "' and no longer reaches programs in the terminal");
    }
  }
  return out;
}

std::optional<Command> find_binding(const KeyMap& map, const KeyChord& chord) {
  for (const KeyBinding& b : map) {
    if (b.chord == chord) return b.command;
  }
  return std::nullopt;
}

// The outer loop runs over the map, so a binding's position outranks the order of the chords. If
// the second chord matches an earlier binding than the first chord does, the second one's command
// is returned.
std::optional<Command> find_binding_any(const KeyMap& map, std::span<const KeyChord> chords) {
  for (const KeyBinding& b : map) {
    for (const KeyChord& c : chords) {
      if (b.chord == c) return b.command;
    }
  }
  return std::nullopt;
}

// Modifiers come out in a fixed order however they were typed: "shift+ctrl+t" becomes
// "Ctrl+Shift+T". The text is for display and doesn't always parse back, since parse_chord would
// read an arrow symbol as a plain character.
std::string key_chord_label(const KeyChord& chord) {
  std::string out;
  if (chord.ctrl) out += "Ctrl+";
  if (chord.alt) out += "Alt+";
  if (chord.shift) out += "Shift+";
  switch (chord.key) {
    case ChordKey::Tab:
      out += "Tab";
      break;
    case ChordKey::Enter:
      out += "Enter";
      break;
    case ChordKey::Insert:
      out += "Insert";
      break;
    case ChordKey::PageUp:
      out += "PgUp";
      break;
    case ChordKey::PageDown:
      out += "PgDn";
      break;
    case ChordKey::Left:
      out += "\u2190";
      break;
    case ChordKey::Right:
      out += "\u2192";
      break;
    case ChordKey::Up:
      out += "\u2191";
      break;
    case ChordKey::Down:
      out += "\u2193";
      break;
    case ChordKey::Function:
      out += "F" + std::to_string(chord.function_number);
      break;
    case ChordKey::Character: {
      char32_t c = chord.character;
      // Undoes the folding for a to z only; other letters are shown in their stored lowercase
      // form.
      if (c >= U'a' && c <= U'z') c = c - U'a' + U'A';
      out += base::encode_utf8(std::u32string_view(&c, 1));
      break;
    }
  }
  return out;
}

std::optional<std::string> shortcut_label(const KeyMap& map, const Command& command) {
  for (const KeyBinding& b : map) {
    if (b.command == command) return key_chord_label(b.chord);
  }
  return std::nullopt;
}

// For the shell commands 0 and 8 the defaults give "Ctrl+Shift+1…Ctrl+Shift+9". If only one end
// has a chord, that one is shown alone.
std::optional<std::string> shortcut_range_label(const KeyMap& map, const Command& first,
                                                const Command& last) {
  auto a = shortcut_label(map, first);
  auto b = shortcut_label(map, last);
  if (a && b) return *a + "\u2026" + *b;
  if (a) return a;
  // Holds the last command's label, or nothing when neither end is bound.
  return b;
}

}  // namespace brisklane::app
