/*
 * Checks the path from chord text to command: text is parsed into a chord, user key settings are
 * merged over the built-in bindings, and chords or key events are then looked up in the result. A
 * key map is an ordered list, so the tests check positions and sizes as well as lookups: user
 * bindings sit in front of the built-in ones, which decides both the command that runs and the
 * shortcut label shown. Most tests build a map, sometimes from pairs of chord text and command id,
 * and compare command ids, labels and messages with literal values. The built-in map has 54
 * entries, and the sizes expected after user changes are counted from that number.
 */
#include "app/keymap.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/keymap_ui.hpp"

namespace brisklane::app {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Parses text that a test expects to be valid. A parse error fails the calling test with the text
// and the parser's message, so a typo in a test table is reported where it happens.
KeyChord chord(std::string_view text) {
  ChordParse p = parse_chord(text);
  EXPECT_TRUE(p.chord.has_value()) << text << ": " << p.error;
  // EXPECT_TRUE does not stop the test, so the chord may be absent here. The default chord avoids
  // reading an empty optional.
  return p.chord.value_or(KeyChord{});
}

std::string bound_id(const KeyMap& map, std::string_view chord_text) {
  auto c = find_binding(map, chord(chord_text));
  return c ? command_id(*c) : "<none>";
}

// Pins the whole built-in map: chords, commands and their order. Adding, removing or moving a
// built-in binding means changing this table and the sizes that other tests derive from it.
TEST(DefaultKeyMap, EveryBindingInOrder) {
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Ctrl+Shift+P", "command_palette"},
      {"Ctrl+Shift+T", "new_tab"},
      {"Ctrl+Shift+W", "close_pane"},
      {"Ctrl+Shift+E", "toggle_explorer"},
      {"Ctrl+,", "open_settings"},
      {"Ctrl+Shift+A", "toggle_ai_panel"},
      {"Ctrl+Shift+D", "mission_control"},
      {"Ctrl+Shift+I", "prompt_studio"},
      {"Ctrl+Shift+G", "toggle_git_panel"},
      {"Ctrl+Shift+H", "git_dashboard"},
      {"Ctrl+Shift+K", "compare_worktrees"},
      {"Ctrl+Shift+O", "toggle_viewer"},
      {"Ctrl+Shift+F", "find_in_terminal"},
      {"Ctrl+Shift+M", "toggle_monitor"},
      {"Ctrl+Tab", "next_tab"},
      {"Ctrl+Shift+Tab", "previous_tab"},
      {"Alt+Shift+=", "split_right"},
      {"Alt+Shift++", "split_right"},
      {"Alt+Shift+-", "split_down"},
      {"Alt+Shift+_", "split_down"},
      {"Ctrl+Shift+Enter", "toggle_pane_zoom"},
      {"Alt+Left", "focus_pane_left"},
      {"Alt+Right", "focus_pane_right"},
      {"Alt+Up", "focus_pane_up"},
      {"Alt+Down", "focus_pane_down"},
      {"Shift+PageUp", "scroll_page_up"},
      {"Shift+PageDown", "scroll_page_down"},
      {"Ctrl+Shift+Up", "previous_command"},
      {"Ctrl+Shift+Down", "next_command"},
      {"Ctrl+Shift+C", "copy"},
      {"Ctrl+Shift+V", "paste"},
      {"Shift+Insert", "paste"},
      {"Ctrl+=", "zoom_in"},
      {"Ctrl++", "zoom_in"},
      {"Ctrl+-", "zoom_out"},
      {"Ctrl+0", "zoom_reset"},
  };
  Pairs all = expected;
  // The numbered bindings follow the 36 fixed ones in alternating pairs: index 36 is Ctrl+Shift+1,
  // 37 is Alt+1, and so on to 53 for Alt+9. Two separate runs of nine would fail the index
  // comparison below.
  for (int n = 1; n <= 9; ++n) {
    all.push_back({"Ctrl+Shift+" + std::to_string(n), "new_tab_with_shell_" + std::to_string(n)});
    all.push_back({"Alt+" + std::to_string(n), "select_tab_" + std::to_string(n)});
  }
  const KeyMap map = default_key_bindings();
  // Both sizes are asserted, not just expected, because the loop below uses one index for both
  // lists. 36 fixed entries plus 2 for each of 9 digits make 54.
  ASSERT_EQ(map.size(), 54u);
  ASSERT_EQ(all.size(), 54u);
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(map[i].chord, chord(all[i].first)) << i << " " << all[i].first;
    EXPECT_EQ(command_id(map[i].command), all[i].second) << i;
    // And the lookup finds it (no earlier binding shadows it).
    EXPECT_EQ(bound_id(map, all[i].first), all[i].second) << all[i].first;
  }
  // Compares each pair of bindings once. The lookup above would still pass if a chord were listed
  // twice for the same command, since the first entry gives the right id; this loop catches that
  // case too.
  for (std::size_t i = 0; i < map.size(); ++i) {
    for (std::size_t j = i + 1; j < map.size(); ++j) {
      EXPECT_FALSE(map[i].chord == map[j].chord) << i << " and " << j;
    }
  }
}

// Covers the spellings the parser takes: names in either case, spaces around the parts, aliases
// such as Control, Return and PgUp, and a repeated modifier, which counts once. A final '+' after
// a separator is the key itself, so "Ctrl++" is Ctrl with '+'. A lone "f" is the letter, while
// "f05" is function key 5.
TEST(ParseChord, AcceptedForms) {
  struct Case {
    const char* text;
    KeyChord chord;
  };
  const std::vector<Case> cases = {
      {"Ctrl+Shift+P", KeyChord::of_character('p', true, true, false)},
      {"ctrl + shift + p", KeyChord::of_character('p', true, true, false)},
      {"Control+Shift+Tab", KeyChord::named(ChordKey::Tab, true, true, false)},
      {"Shift+Shift+k", KeyChord::of_character('k', false, true, false)},
      {"Ctrl++", KeyChord::of_character('+', true, false, false)},
      {"Ctrl + +", KeyChord::of_character('+', true, false, false)},
      {"+", KeyChord::of_character('+', false, false, false)},
      {"F5", KeyChord::function(5, false, false, false)},
      {"f05", KeyChord::function(5, false, false, false)},
      {"Alt+F12", KeyChord::function(12, false, false, true)},
      {"f", KeyChord::of_character('f', false, false, false)},
      {"Return", KeyChord::named(ChordKey::Enter, false, false, false)},
      {"Ins", KeyChord::named(ChordKey::Insert, false, false, false)},
      {"PgUp", KeyChord::named(ChordKey::PageUp, false, false, false)},
      {"pagedown", KeyChord::named(ChordKey::PageDown, false, false, false)},
      {"Alt+LEFT", KeyChord::named(ChordKey::Left, false, false, true)},
      {"Ctrl+\xC3\x89", KeyChord::of_character(U'\u00E9', true, false, false)},  // É is é
  };
  for (const Case& c : cases) {
    ChordParse p = parse_chord(c.text);
    // Must stop the test on failure, because the next line dereferences the chord.
    ASSERT_TRUE(p.chord.has_value()) << c.text << ": " << p.error;
    EXPECT_EQ(*p.chord, c.chord) << c.text;
  }
  // The constructor lower-cases the character itself, so chords built in code and chords parsed
  // from text compare equal.
  EXPECT_EQ(KeyChord::of_character('K', true, false, false).character, U'k');
}

// Pins the exact error text. An unknown modifier is quoted in lower case but an unknown key as it
// was written: 'hyper' in 'Hyper+K', yet 'Escape' in 'Ctrl+Escape'. In "++" the last plus is the
// key and the part before the separator is an empty modifier, whereas "Ctrl+" has an empty key.
TEST(ParseChord, Errors) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"Hyper+K", "unknown modifier 'hyper' in 'Hyper+K'"},
      {"Win+K", "unknown modifier 'win' in 'Win+K'"},
      {"++", "unknown modifier '' in '++'"},
      {"Ctrl+", "unknown key '' in 'Ctrl+'"},
      {"Ctrl+ ", "unknown key '' in 'Ctrl+ '"},  // the space bar has no name
      {"", "unknown key '' in ''"},
      {"Ctrl+Escape", "unknown key 'Escape' in 'Ctrl+Escape'"},
      {"Home", "unknown key 'Home' in 'Home'"},
      {"F13", "unknown key 'F13' in 'F13'"},
      {"F0", "unknown key 'F0' in 'F0'"},
      {"f256", "unknown key 'f256' in 'f256'"},
      {"Ctrl+ab", "unknown key 'ab' in 'Ctrl+ab'"},
  };
  for (const auto& [text, error] : cases) {
    ChordParse p = parse_chord(text);
    EXPECT_FALSE(p.chord.has_value()) << text;
    EXPECT_EQ(p.error, error) << text;
  }
}

// Labels use one fixed modifier order, Ctrl, Alt, Shift, whatever order was typed, and one name
// per key, so Return reads Enter and f05 reads F5. ASCII letters are shown as capitals; the stored
// small é stays small.
TEST(KeyChordLabel, Forms) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"Ctrl+Shift+P", "Ctrl+Shift+P"},
      {"shift+alt+ctrl+x", "Ctrl+Alt+Shift+X"},
      {"Alt+Shift+=", "Alt+Shift+="},
      {"Ctrl+,", "Ctrl+,"},
      {"Alt+Left", "Alt+\u2190"},
      {"Alt+Right", "Alt+\u2192"},
      {"Alt+Up", "Alt+\u2191"},
      {"Alt+Down", "Alt+\u2193"},
      {"Shift+PageUp", "Shift+PgUp"},
      {"Shift+PgDn", "Shift+PgDn"},
      {"Shift+Insert", "Shift+Insert"},
      {"Ctrl+Return", "Ctrl+Enter"},
      {"Ctrl+Tab", "Ctrl+Tab"},
      {"f05", "F5"},
      {"Ctrl++", "Ctrl++"},
      {"Ctrl+\xC3\x89", "Ctrl+\xC3\xA9"},
  };
  for (const auto& [text, label] : cases) EXPECT_EQ(key_chord_label(chord(text)), label) << text;
}

// With no user settings the merge must return the built-in map unchanged and say nothing.
TEST(BuildKeyMap, EmptyTableGivesTheBuiltInMap) {
  KeyMapBuild b = build_key_map({});
  EXPECT_EQ(b.bindings, default_key_bindings());
  EXPECT_TRUE(b.messages.empty());
}

// The word none is a command value that removes a binding. It is accepted in any case and with
// spaces around it, and it is not reported as an unknown command.
TEST(BuildKeyMap, NoneUnbindsAChord) {
  const Pairs keys = {{"Ctrl+Shift+G", " NONE "}};
  KeyMapBuild b = build_key_map(keys);
  EXPECT_TRUE(b.messages.empty());
  // One built-in binding is gone and nothing takes its place: 54 - 1 = 53.
  EXPECT_EQ(b.bindings.size(), 53u);
  EXPECT_EQ(shortcut_label(b.bindings, Command(CommandKind::ToggleGitPanel)), std::nullopt);
  EXPECT_EQ(find_binding(b.bindings, chord("Ctrl+Shift+G")), std::nullopt);
}

// A chord with no built-in binding is added, not swapped in, so the map grows to 55. It goes to
// the front, where it takes precedence over built-in entries.
TEST(BuildKeyMap, UserBindingGoesInFront) {
  const Pairs keys = {{"F5", "restart_shell"}};
  KeyMapBuild b = build_key_map(keys);
  EXPECT_TRUE(b.messages.empty());
  ASSERT_EQ(b.bindings.size(), 55u);
  EXPECT_EQ(command_id(b.bindings.front().command), "restart_shell");
  EXPECT_EQ(shortcut_label(b.bindings, Command(CommandKind::RestartShell)), "F5");
}

// Terminal programs receive Ctrl with a letter as a control character, so binding such a chord
// takes it away from them and the user is told. The message quotes the command as the user wrote
// it, although the id is matched without regard to case.
TEST(BuildKeyMap, CtrlLetterBindingWarnsAndWinsTheLabel) {
  const Pairs keys = {{"Ctrl+K", "Command_Palette"}};
  KeyMapBuild b = build_key_map(keys);
  ASSERT_EQ(b.messages.size(), 1u);
  EXPECT_EQ(b.messages[0],
            "keys: Ctrl+K now runs 'Command_Palette' and no longer reaches programs in the "
            "terminal");
  EXPECT_EQ(bound_id(b.bindings, "Ctrl+K"), "command_palette");
  EXPECT_EQ(bound_id(b.bindings, "Ctrl+Shift+P"), "command_palette");
  // The command now has two chords, and the built-in one still works. The label comes from the
  // entry nearest the front, which is the user's.
  EXPECT_EQ(shortcut_label(b.bindings, Command(CommandKind::CommandPalette)), "Ctrl+K");
}

TEST(BuildKeyMap, CtrlVCanStillBeBoundToPaste) {
  const Pairs keys = {{"Ctrl+V", "paste"}};
  KeyMapBuild b = build_key_map(keys);
  EXPECT_EQ(bound_id(b.bindings, "Ctrl+V"), "paste");
  EXPECT_EQ(bound_id(b.bindings, "Ctrl+Shift+V"), "paste");
}

// The warning is limited to Ctrl plus a character with no other modifier. Each entry here misses
// that in one way: Alt is held, the key is a function key, or Shift is held. The last one also
// replaces a built-in binding without a message.
TEST(BuildKeyMap, NoWarningWithShiftOrAltOrANamedKey) {
  const Pairs keys = {{"Ctrl+Alt+K", "quit"}, {"Ctrl+F5", "quit"}, {"Ctrl+Shift+K", "quit"}};
  EXPECT_TRUE(build_key_map(keys).messages.empty());
}

// A valid chord with a command that cannot be bound still loses its built-in binding, so the key
// does nothing instead of running its old command. Numbered ids stop at 9, so
// new_tab_with_shell_10 is unknown as well.
TEST(BuildKeyMap, UnbindableCommandLeavesTheChordUnbound) {
  const Pairs keys = {{"Ctrl+Shift+P", "docker_shell"},
                      {"Ctrl+Alt+X", " Frobnicate "},
                      {"Ctrl+Alt+Y", "new_tab_with_shell_10"}};
  KeyMapBuild b = build_key_map(keys);
  ASSERT_EQ(b.messages.size(), 3u);
  EXPECT_EQ(b.messages[0],
            "keys: unknown command 'docker_shell' for Ctrl+Shift+P (see Help \u2192 Keyboard "
            "Shortcuts)");
  EXPECT_EQ(b.messages[1],
            "keys: unknown command 'Frobnicate' for Ctrl+Alt+X (see Help \u2192 Keyboard "
            "Shortcuts)");
  EXPECT_EQ(find_binding(b.bindings, chord("Ctrl+Shift+P")), std::nullopt);
  // Only Ctrl+Shift+P had a built-in binding to lose, and none of the three entries adds one: 54 -
  // 1 = 53.
  EXPECT_EQ(b.bindings.size(), 53u);
}

// When the chord itself cannot be parsed there is no binding to remove, so the entry yields only
// its message, in the order of the settings, and the map stays as built in.
TEST(BuildKeyMap, BadChordChangesNothing) {
  const Pairs keys = {{"Hyper+K", "quit"}, {"Ctrl+", "quit"}};
  KeyMapBuild b = build_key_map(keys);
  EXPECT_EQ(b.messages, (std::vector<std::string>{"keys: unknown modifier 'hyper' in 'Hyper+K'",
                                                  "keys: unknown key '' in 'Ctrl+'"}));
  EXPECT_EQ(b.bindings, default_key_bindings());
}

// Entries are matched by parsed chord, not by spelling: "Control+Shift+Tab" replaces the built-in
// "Ctrl+Shift+Tab". One binding leaves and one arrives, so the size stays 54.
TEST(BuildKeyMap, RespellingABuiltInChordReplacesIt) {
  const Pairs keys = {{"Control+Shift+Tab", "quit"}};
  KeyMapBuild b = build_key_map(keys);
  EXPECT_EQ(b.bindings.size(), 54u);
  EXPECT_EQ(bound_id(b.bindings, "Ctrl+Shift+Tab"), "quit");
  // That chord was the command's only one, so it now has no shortcut to show.
  EXPECT_EQ(shortcut_label(b.bindings, Command(CommandKind::PreviousTab)), std::nullopt);
}

TEST(BuildKeyMap, LaterSpellingOfOneChordWins) {
  // Byte order puts "Ctrl+K" before "ctrl+k".
  const Pairs keys = {{"Ctrl+K", "quit"}, {"ctrl+k", "about"}};
  KeyMapBuild b = build_key_map(keys);
  // Both spellings are the same chord, so the second entry replaces the first: 54 + 1 = 55, not
  // 56. The command of the first is left without a label.
  EXPECT_EQ(b.bindings.size(), 55u);
  EXPECT_EQ(bound_id(b.bindings, "Ctrl+K"), "about");
  EXPECT_EQ(shortcut_label(b.bindings, Command(CommandKind::Quit)), std::nullopt);
}

// Ids that carry a value, such as a theme, a tab number or an agent with its split flag, can be
// bound like plain ones, and labels are found only for the exact value.
TEST(BuildKeyMap, PayloadCommandsBind) {
  const Pairs keys = {{"Alt+Shift+T", "theme_high_contrast"},
                      {"Ctrl+Alt+1", "select_tab_1"},
                      {"Ctrl+Alt+C", "start_codex_split"}};
  KeyMapBuild b = build_key_map(keys);
  EXPECT_TRUE(b.messages.empty());
  EXPECT_EQ(bound_id(b.bindings, "Alt+Shift+T"), "theme_high_contrast");
  // Tab indexes start at 0 in code and at 1 in ids, so select_tab(0) is "select_tab_1". The
  // built-in Alt+1 is still bound, but the user's chord is in front and gives the label.
  EXPECT_EQ(shortcut_label(b.bindings, Command::select_tab(0)), "Ctrl+Alt+1");
  EXPECT_EQ(shortcut_label(b.bindings, Command::start_agent(kAgentCodex, true)), "Ctrl+Alt+C");
  // The same agent without the split flag is a different command, and nothing is bound to it.
  EXPECT_EQ(shortcut_label(b.bindings, Command::start_agent(kAgentCodex, false)), std::nullopt);
}

// A range label joins the shortcuts of two commands. If only one has a shortcut, that one is shown
// alone, whichever argument it is; if neither has, there is no label.
TEST(ShortcutRangeLabel, BothOneOrNone) {
  const KeyMap map = default_key_bindings();
  EXPECT_EQ(shortcut_range_label(map, Command::select_tab(0), Command::select_tab(8)),
            "Alt+1\u2026Alt+9");
  const Pairs keys = {{"Alt+9", "none"}};
  const KeyMap less = build_key_map(keys).bindings;
  EXPECT_EQ(shortcut_range_label(less, Command::select_tab(0), Command::select_tab(8)), "Alt+1");
  EXPECT_EQ(shortcut_range_label(less, Command::select_tab(8), Command::select_tab(0)), "Alt+1");
  EXPECT_EQ(shortcut_range_label(map, Command(CommandKind::About), Command(CommandKind::Quit)),
            std::nullopt);
}

// Key events as the runtime reports them on a US layout.
ui::KeyEvent key(ui::NamedKey named, std::string character, std::optional<std::string> text,
                 bool ctrl, bool shift, bool alt) {
  ui::KeyEvent e;
  e.key = named;
  e.character = std::move(character);
  e.text = std::move(text);
  e.modifiers.ctrl = ctrl;
  e.modifiers.shift = shift;
  e.modifiers.alt = alt;
  return e;
}

// Like bound_id, but starts from a key event, so it also covers the step that turns a pressed key
// into chords.
std::string looked_up(const KeyMap& map, const ui::KeyEvent& e) {
  auto c = lookup_key(map, e);
  return c ? command_id(*c) : "<none>";
}

TEST(LookupKey, PressedKeysOnAUsLayout) {
  using N = ui::NamedKey;
  const KeyMap map = default_key_bindings();
  struct Case {
    ui::KeyEvent event;
    const char* command;
  };
  const std::vector<Case> cases = {
      {key(N::Character, "p", std::nullopt, true, true, false), "command_palette"},
      // Ctrl with a capital letter finds the small letter's binding.
      {key(N::Character, "p", "P", true, true, false), "command_palette"},
      // Shifted digits are found by the key's unshifted character.
      {key(N::Character, "1", std::nullopt, true, true, false), "new_tab_with_shell_1"},
      {key(N::Character, "9", "(", true, true, false), "new_tab_with_shell_9"},
      {key(N::Character, "3", "3", false, false, true), "select_tab_3"},
      // The '=' key typing '+' with Shift: the unshifted '=' and the typed '+'.
      {key(N::Character, "=", "+", false, true, true), "split_right"},
      {key(N::Character, "-", "_", false, true, true), "split_down"},
      // The keypad plus types '+' without Shift.
      {key(N::Character, "+", "+", true, false, false), "zoom_in"},
      {key(N::Character, ",", std::nullopt, true, false, false), "open_settings"},
      {key(N::Tab, "", std::nullopt, true, true, false), "previous_tab"},
      {key(N::Enter, "", std::nullopt, true, true, false), "toggle_pane_zoom"},
      {key(N::Left, "", std::nullopt, false, false, true), "focus_pane_left"},
      {key(N::PageDown, "", std::nullopt, false, true, false), "scroll_page_down"},
      {key(N::Insert, "", std::nullopt, false, true, false), "paste"},
      // Keys the grammar cannot name never match.
      {key(N::Escape, "", std::nullopt, true, true, false), "<none>"},
      {key(N::Home, "", std::nullopt, false, false, true), "<none>"},
      {key(N::End, "", std::nullopt, false, true, false), "<none>"},
      {key(N::Space, " ", " ", true, true, false), "<none>"},
      {key(N::Character, "", std::nullopt, true, true, false), "<none>"},
      // Plain typing reaches the terminal.
      {key(N::Character, "v", "v", false, false, false), "<none>"},
      // Ctrl+C and Ctrl+V are the program's; the shifted chords copy and paste.
      {key(N::Character, "c", std::nullopt, true, false, false), "<none>"},
      {key(N::Character, "v", std::nullopt, true, false, false), "<none>"},
      {key(N::Character, "c", "C", true, true, false), "copy"},
      {key(N::Character, "v", "V", true, true, false), "paste"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(looked_up(map, c.event), c.command)
        << "character '" << c.event.character << "' text '" << c.event.text.value_or("<none>")
        << "'";
  }
}

// Function keys are matched by their named key and carry no character. A held logo key is ignored,
// so F1 with it still finds the plain F1 binding.
TEST(LookupKey, FunctionKeysAndTheLogoKey) {
  const Pairs keys = {{"Ctrl+F12", "quit"}, {"F1", "keyboard_shortcuts"}};
  const KeyMap map = build_key_map(keys).bindings;
  auto f12 = key(ui::NamedKey::F12, "", std::nullopt, true, false, false);
  EXPECT_EQ(looked_up(map, f12), "quit");
  auto f1 = key(ui::NamedKey::F1, "", std::nullopt, false, false, false);
  f1.modifiers.logo = true;  // never part of a chord
  EXPECT_EQ(looked_up(map, f1), "keyboard_shortcuts");
}

// One key press can stand for two chords, the typed character and the unshifted one. These maps
// bind just one of the two and leave the built-in binding of the other in place, so the result
// shows which binding wins.
TEST(LookupKey, TypedAndUnshiftedCharactersBothFindUserBindings) {
  // Bound by the typed '+': found although the key's own character is '='.
  const Pairs plus = {{"Alt+Shift++", "zoom_in"}};
  const KeyMap a = build_key_map(plus).bindings;
  EXPECT_EQ(looked_up(a, key(ui::NamedKey::Character, "=", "+", false, true, true)), "zoom_in");
  // Bound by the unshifted '=': the user binding in front wins over the
  // built-in Alt+Shift++ the typed character would find.
  const Pairs equals = {{"Alt+Shift+=", "zoom_out"}};
  const KeyMap b = build_key_map(equals).bindings;
  // The typed '+' comes first among the key's chords, yet the '=' binding wins. Position in the
  // map decides, not the order of the chords: trying '+' against the whole map first would give
  // split_right.
  EXPECT_EQ(looked_up(b, key(ui::NamedKey::Character, "=", "+", false, true, true)), "zoom_out");
  // A non-ASCII key: the unshifted character is lower-cased like the chord.
  const Pairs accent = {{"Ctrl+\xC3\x89", "about"}};
  const KeyMap c = build_key_map(accent).bindings;
  EXPECT_EQ(
      looked_up(c, key(ui::NamedKey::Character, "\xC3\xA9", std::nullopt, true, false, false)),
      "about");
}

// Shows the chords a key event yields: the typed character first, then the unshifted one, with
// duplicates dropped. Here 'A' is lower-cased to 'a', which equals the key's own character, so one
// chord remains.
TEST(ChordsFromKey, OneChordWhenTypedAndUnshiftedAgree) {
  auto chords = chords_from_key(key(ui::NamedKey::Character, "a", "A", true, true, false));
  EXPECT_EQ(chords.size(), 1u);
  chords = chords_from_key(key(ui::NamedKey::Character, "1", "!", false, true, true));
  // '!' and '1' differ, so both chords are kept. The size is asserted because the next lines index
  // both.
  ASSERT_EQ(chords.size(), 2u);
  EXPECT_EQ(chords[0].character, U'!');
  EXPECT_EQ(chords[1].character, U'1');
  // A control character as text is no key name.
  chords = chords_from_key(key(ui::NamedKey::Character, "a", "\x01", true, false, false));
  ASSERT_EQ(chords.size(), 1u);
  EXPECT_EQ(chords[0].character, U'a');
}

}  // namespace
}  // namespace brisklane::app
