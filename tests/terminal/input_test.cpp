/*
 * Tests the bytes that the terminal sends to a program for keys, mouse actions and pasted text.
 * Key cases go through one checker that varies the cursor mode and the keyboard protocol flags:
 * first the legacy encoding, then the escape-code form, then the flags that choose between them.
 * The mouse tests cover the decimal and the single-byte report formats, and the paste tests cover
 * text with and without bracket markers. Byte strings are mostly compared in a printable form, so
 * that a failure shows control characters by name or number.
 */
#include "terminal/input.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace brisklane::terminal {
namespace {

using Bytes = std::optional<std::string>;
// Means that the input sends nothing at all, which is a different result from an empty string;
// show() keeps the two apart.
const Bytes kNothing = std::nullopt;

// Makes escapes readable in failure output.
std::string show(const Bytes& b) {
  if (!b) return "<nothing>";
  std::string out;
  // The unsigned type matters: with a signed char, bytes from 0x80 up would be negative and be
  // taken for control characters below 0x20.
  for (unsigned char c : *b) {
    if (c == 0x1b) {
      out += "ESC ";
    } else if (c < 0x20 || c >= 0x7f) {
      // Holds the longest result, such as "<C3> ", with its terminating zero. Bytes of multibyte
      // characters are printed this way too, one by one.
      char buf[8];
      std::snprintf(buf, sizeof buf, "<%02X> ", c);
      out += buf;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

// Overwrites all three modifiers and leaves the rest of the key, altgr included, as it was.
KeyInput with(KeyInput k, bool shift, bool ctrl, bool alt) {
  k.shift = shift;
  k.ctrl = ctrl;
  k.alt = alt;
  return k;
}
// The text is what the keyboard layout produced, so Shift does not change it here: Shift+A has to
// be written as text("A", true).
KeyInput text(std::string t, bool shift = false, bool ctrl = false, bool alt = false) {
  return with(KeyInput::typed(std::move(t)), shift, ctrl, alt);
}
KeyInput key(KeyCode c, bool shift = false, bool ctrl = false, bool alt = false) {
  return KeyInput::named(c, shift, ctrl, alt);
}

struct KeyCase {
  const char* name;
  KeyInput input;
  // Whether the program has switched the cursor keys to application mode.
  bool app_cursor;
  // Bit set of keyboard protocol flags; 0 selects the legacy encoding.
  std::uint8_t kitty;
  Bytes want;
};

// Both sides go through show(), so a mismatch prints readable escapes beside the name of the case.
void check_cases(const std::vector<KeyCase>& cases) {
  for (const auto& c : cases) {
    const Bytes got = encode_key(c.input, c.app_cursor, c.kitty);
    EXPECT_EQ(show(got), show(c.want)) << c.name;
  }
}

// The result is 1 plus 1 for Shift, 2 for Alt and 4 for Ctrl, so all three give 8. The arguments
// come in the order Shift, Alt, Ctrl, whereas the helpers above take Shift, Ctrl, Alt; mixing them
// up turns a 3 into a 5.
TEST(ModifierParameter, CombinesShiftAltCtrl) {
  EXPECT_EQ(modifier_parameter(false, false, false), 1u);
  EXPECT_EQ(modifier_parameter(true, false, false), 2u);
  EXPECT_EQ(modifier_parameter(false, true, false), 3u);
  EXPECT_EQ(modifier_parameter(false, false, true), 5u);
  EXPECT_EQ(modifier_parameter(true, true, true), 8u);
}

// Alt puts an ESC in front of the key's own byte. Ctrl changes Backspace from 7F to 08 and does
// nothing to Enter. Shift+Tab has a fixed sequence that wins over Alt and Ctrl.
TEST(EncodeKeyLegacy, EditingKeys) {
  check_cases({
      {"Enter", key(KeyCode::Enter), false, 0, "\r"},
      {"Ctrl+Enter", key(KeyCode::Enter, false, true), false, 0, "\r"},
      {"Alt+Enter", key(KeyCode::Enter, false, false, true), false, 0, "\x1b\r"},
      {"Backspace", key(KeyCode::Backspace), false, 0, "\x7f"},
      {"Ctrl+Backspace", key(KeyCode::Backspace, false, true), false, 0, "\x08"},
      {"Alt+Backspace", key(KeyCode::Backspace, false, false, true), false, 0, "\x1b\x7f"},
      {"Ctrl+Alt+Backspace", key(KeyCode::Backspace, false, true, true), false, 0, "\x1b\x08"},
      {"Tab", key(KeyCode::Tab), false, 0, "\t"},
      {"Alt+Tab", key(KeyCode::Tab, false, false, true), false, 0, "\x1b\t"},
      {"Shift+Tab", key(KeyCode::Tab, true), false, 0, "\x1b[Z"},
      {"Shift+Alt+Tab ignores Alt", key(KeyCode::Tab, true, false, true), false, 0, "\x1b[Z"},
      {"Shift+Ctrl+Tab ignores Ctrl", key(KeyCode::Tab, true, true), false, 0, "\x1b[Z"},
      {"Escape", key(KeyCode::Escape), false, 0, "\x1b"},
      {"Alt+Escape", key(KeyCode::Escape, false, false, true), false, 0, "\x1b\x1b"},
  });
}

// An unmodified key starts with ESC [ or, in application mode, with ESC O. Any modifier forces the
// long form with the modifier parameter and makes the mode irrelevant: Ctrl+Shift gives 1+4+1 = 6,
// hence "1;6A" for Up.
TEST(EncodeKeyLegacy, CursorKeys) {
  check_cases({
      {"Up", key(KeyCode::Up), false, 0, "\x1b[A"},
      {"Down", key(KeyCode::Down), false, 0, "\x1b[B"},
      {"Right", key(KeyCode::Right), false, 0, "\x1b[C"},
      {"Left", key(KeyCode::Left), false, 0, "\x1b[D"},
      {"Home", key(KeyCode::Home), false, 0, "\x1b[H"},
      {"End", key(KeyCode::End), false, 0, "\x1b[F"},
      {"app Up", key(KeyCode::Up), true, 0, "\x1bOA"},
      {"app Down", key(KeyCode::Down), true, 0, "\x1bOB"},
      {"app Right", key(KeyCode::Right), true, 0, "\x1bOC"},
      {"app Left", key(KeyCode::Left), true, 0, "\x1bOD"},
      {"app Home", key(KeyCode::Home), true, 0, "\x1bOH"},
      {"app End", key(KeyCode::End), true, 0, "\x1bOF"},
      {"Ctrl+Shift+Up", key(KeyCode::Up, true, true), false, 0, "\x1b[1;6A"},
      {"Alt+Home", key(KeyCode::Home, false, false, true), false, 0, "\x1b[1;3H"},
      {"modified key ignores app cursor", key(KeyCode::Left, false, true), true, 0, "\x1b[1;5D"},
      {"Shift+Alt+Ctrl+End", key(KeyCode::End, true, true, true), false, 0, "\x1b[1;8F"},
  });
}

// These keys are told apart by a number before the tilde. A modifier goes in as a second
// parameter, as in "3;5~" for Ctrl+Delete, and application mode has no influence.
TEST(EncodeKeyLegacy, TildeKeys) {
  check_cases({
      {"PageUp", key(KeyCode::PageUp), false, 0, "\x1b[5~"},
      {"PageDown", key(KeyCode::PageDown), false, 0, "\x1b[6~"},
      {"Insert", key(KeyCode::Insert), false, 0, "\x1b[2~"},
      {"Delete", key(KeyCode::Delete), false, 0, "\x1b[3~"},
      {"Shift+PageUp", key(KeyCode::PageUp, true), false, 0, "\x1b[5;2~"},
      {"Ctrl+Delete", key(KeyCode::Delete, false, true), true, 0, "\x1b[3;5~"},
  });
}

TEST(EncodeKeyLegacy, FunctionKeys) {
  // F1 to F4 end in a letter and the others in a tilde. The numbers of the second group skip 16
  // and 22, so they cannot be computed from the key number by adding a constant.
  const char* plain[] = {"\x1bOP",   "\x1bOQ",   "\x1bOR",   "\x1bOS",   "\x1b[15~", "\x1b[17~",
                         "\x1b[18~", "\x1b[19~", "\x1b[20~", "\x1b[21~", "\x1b[23~", "\x1b[24~"};
  // With a modifier F1 to F4 change from ESC O to the ESC [ form with a leading 1, while the tilde
  // keys just gain a parameter.
  const char* shifted[] = {"\x1b[1;2P",  "\x1b[1;2Q",  "\x1b[1;2R",  "\x1b[1;2S",
                           "\x1b[15;2~", "\x1b[17;2~", "\x1b[18;2~", "\x1b[19;2~",
                           "\x1b[20;2~", "\x1b[21;2~", "\x1b[23;2~", "\x1b[24;2~"};
  for (std::uint8_t n = 1; n <= 12; ++n) {
    EXPECT_EQ(show(encode_key(KeyInput::fkey(n), false, 0)), show(plain[n - 1])) << "F" << int(n);
    EXPECT_EQ(show(encode_key(KeyInput::fkey(n, true), false, 0)), show(shifted[n - 1]))
        << "Shift+F" << int(n);
  }
  EXPECT_EQ(show(encode_key(KeyInput::fkey(1), true, 0)), show("\x1bOP")) << "app cursor no effect";
  // Numbers outside 1 to 12 produce nothing, at both ends and at the largest value the type can
  // hold.
  EXPECT_EQ(encode_key(KeyInput::fkey(0), false, 0), kNothing);
  EXPECT_EQ(encode_key(KeyInput::fkey(13), false, 0), kNothing);
  EXPECT_EQ(encode_key(KeyInput::fkey(255, true), false, 0), kNothing);
}

// Ctrl acts on a single character that has a control byte; in other cases the text goes out
// unchanged, so Ctrl+1 sends "1". Alt then puts ESC in front of whatever resulted: Ctrl+Alt+C is
// ESC followed by 03.
TEST(EncodeKeyLegacy, Text) {
  // Some literals are split because a hex escape takes in all hex digits that follow, so "\x1b"
  // and "ab" must stay apart. The NUL for Ctrl+Space needs the string constructor with a length,
  // since a plain literal would end before it.
  check_cases({
      {"empty", text(""), false, 0, kNothing},
      {"letter", text("x"), false, 0, "x"},
      {"Alt+x", text("x", false, false, true), false, 0, "\x1bx"},
      {"Alt+several", text("ab", false, false, true), false, 0,
       "\x1b"
       "ab"},
      {"Ctrl+c", text("c", false, true), false, 0, "\x03"},
      {"Ctrl+space", text(" ", false, true), false, 0, std::string(1, '\0')},
      {"Ctrl+C", text("C", false, true), false, 0, "\x03"},
      {"Ctrl+Alt+c", text("c", false, true, true), false, 0, "\x1b\x03"},
      {"Ctrl+1 has no control byte", text("1", false, true), false, 0, "1"},
      {"Ctrl+Alt+1", text("1", false, true, true), false, 0,
       "\x1b"
       "1"},
      {"Ctrl+e-acute", text("\xc3\xa9", false, true), false, 0, "\xc3\xa9"},
      {"Ctrl with several characters", text("ab", false, true), false, 0, "ab"},
      {"multibyte text", text("\xe2\x82\xac"), false, 0, "\xe2\x82\xac"},
      {"invalid UTF-8 becomes U+FFFD", text("\x9b"), false, 0, "\xef\xbf\xbd"},
  });
}

// Letters give the same byte in either case: both A and a are 01. The digits 2 to 8 stand in for
// symbols on the same bytes, so 3 matches [ and 8 matches ?.
TEST(ControlByte, EveryRowOfTheTable) {
  struct Row {
    char32_t c;
    // Optional because the zero byte is a real result and must differ from having no control byte.
    std::optional<char> want;
  };
  const Row rows[] = {
      {U' ', '\x00'},       {U'2', '\x00'},       {U'@', '\x00'},
      {U'A', '\x01'},       {U'Z', '\x1a'},       {U'a', '\x01'},
      {U'z', '\x1a'},       {U'm', '\x0d'},       {U'3', '\x1b'},
      {U'[', '\x1b'},       {U'4', '\x1c'},       {U'\\', '\x1c'},
      {U'5', '\x1d'},       {U']', '\x1d'},       {U'6', '\x1e'},
      {U'^', '\x1e'},       {U'7', '\x1f'},       {U'-', '\x1f'},
      {U'_', '\x1f'},       {U'8', '\x7f'},       {U'?', '\x7f'},
      {U'1', std::nullopt}, {U'9', std::nullopt}, {U'0', std::nullopt},
      {U'/', std::nullopt}, {U'`', std::nullopt}, {U'\u00e9', std::nullopt},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(control_byte(r.c), r.want) << "U+" << std::hex << static_cast<unsigned>(r.c);
  }
}

// The arguments are the flags, the modifier parameter, the key code and the text. A modifier of 1
// means that none is held and is left out unless text follows it, because the text is the third
// field and needs the second in place.
TEST(EncodeKeyCsiU, Forms) {
  EXPECT_EQ(show(encode_key_csi_u(1, 5, U'a', std::nullopt)), show("\x1b[97;5u"));
  EXPECT_EQ(show(encode_key_csi_u(1, 1, 27, std::nullopt)), show("\x1b[27u"));
  EXPECT_EQ(show(encode_key_csi_u(1, 2, 13, std::nullopt)), show("\x1b[13;2u"));
  // Text is written only with flag 16; then the modifier is written even at 1.
  EXPECT_EQ(show(encode_key_csi_u(8, 1, U'a', "a")), show("\x1b[97u"));
  EXPECT_EQ(show(encode_key_csi_u(24, 1, U'a', "a")), show("\x1b[97;1;97u"));
  // Flag 16 without any text leaves the short form unchanged.
  EXPECT_EQ(show(encode_key_csi_u(16, 1, U'a', std::nullopt)), show("\x1b[97u"));
  EXPECT_EQ(show(encode_key_csi_u(24, 2, U'a', "A")), show("\x1b[97;2;65u"));
  // Text is written as decimal code points, not as UTF-8 bytes: four bytes here become 128512. The
  // next case joins two code points with a colon, 101 for the letter and 769 for the combining
  // accent.
  EXPECT_EQ(show(encode_key_csi_u(31, 3, 0x1F600, "\xf0\x9f\x98\x80")),
            show("\x1b[128512;3;128512u"));
  EXPECT_EQ(show(encode_key_csi_u(16, 1, U'e', "e\xcc\x81")), show("\x1b[101;1;101:769u"));
}

// The other flags refine the escape-code form but do not switch it on. Without bit 1 or bit 8 the
// keys keep their old bytes, and Shift+Enter stays a plain carriage return.
TEST(EncodeKeyKitty, FlagsWithoutDisambiguateOrAllKeysStayLegacy) {
  for (std::uint8_t flags : {0, 2, 4, 16, 2 | 4 | 16}) {
    EXPECT_EQ(show(encode_key(key(KeyCode::Escape), false, flags)), show("\x1b")) << int(flags);
    EXPECT_EQ(show(encode_key(text("c", false, true), false, flags)), show("\x03")) << int(flags);
    EXPECT_EQ(show(encode_key(key(KeyCode::Enter, true), false, flags)), show("\r")) << int(flags);
  }
}

// This flag changes just the keys whose old bytes are ambiguous. Escape gets a code even when
// alone; Enter, Tab and Backspace do when a modifier is held; typed text does when Ctrl or Alt is
// held. Shift alone leaves typed text as bytes, and the cursor and function keys keep their legacy
// sequences.
TEST(EncodeKeyKitty, DisambiguateOnly) {
  const std::uint8_t f = kKittyDisambiguate;
  // The code names the key in lower case, so Ctrl with "A" and with "a" both give 97; whether
  // Shift is held shows in the modifier, 5 without it and 6 with it. Text of several characters
  // has no single code and falls back to the legacy bytes.
  check_cases({
      {"e-acute is its bytes", text("\xc3\xa9"), false, f, "\xc3\xa9"},
      {"plain letter is its byte", text("a"), false, f, "a"},
      {"shifted letter is its byte", text("A", true), false, f, "A"},
      {"several characters", text("ab"), false, f, "ab"},
      {"empty text", text(""), false, f, kNothing},
      {"Escape", key(KeyCode::Escape), false, f, "\x1b[27u"},
      {"Shift+Escape", key(KeyCode::Escape, true), false, f, "\x1b[27;2u"},
      {"Up stays legacy", key(KeyCode::Up), false, f, "\x1b[A"},
      {"app Up stays legacy", key(KeyCode::Up), true, f, "\x1bOA"},
      {"Ctrl+Up stays legacy", key(KeyCode::Up, false, true), false, f, "\x1b[1;5A"},
      {"F5 stays legacy", KeyInput::fkey(5), false, f, "\x1b[15~"},
      {"Enter stays legacy", key(KeyCode::Enter), false, f, "\r"},
      {"Backspace stays legacy", key(KeyCode::Backspace), false, f, "\x7f"},
      {"Tab stays legacy", key(KeyCode::Tab), false, f, "\t"},
      {"Shift+Enter", key(KeyCode::Enter, true), false, f, "\x1b[13;2u"},
      {"Shift+Backspace", key(KeyCode::Backspace, true), false, f, "\x1b[127;2u"},
      {"Shift+Tab", key(KeyCode::Tab, true), false, f, "\x1b[9;2u"},
      {"Ctrl+Enter", key(KeyCode::Enter, false, true), false, f, "\x1b[13;5u"},
      {"Alt+Backspace", key(KeyCode::Backspace, false, false, true), false, f, "\x1b[127;3u"},
      {"Ctrl+Tab", key(KeyCode::Tab, false, true), false, f, "\x1b[9;5u"},
      {"Alt+Escape", key(KeyCode::Escape, false, false, true), false, f, "\x1b[27;3u"},
      {"Ctrl+a", text("a", false, true), false, f, "\x1b[97;5u"},
      {"Ctrl+A gives lower-case code", text("A", false, true), false, f, "\x1b[97;5u"},
      {"Ctrl+Shift+A", text("A", true, true), false, f, "\x1b[97;6u"},
      {"Alt+x", text("x", false, false, true), false, f, "\x1b[120;3u"},
      {"Ctrl+several falls back to legacy", text("ab", false, true), false, f, "ab"},
      {"Alt+several falls back to legacy", text("ab", false, false, true), false, f,
       "\x1b"
       "ab"},
      {"Ctrl+empty", text("", false, true), false, f, kNothing},
  });
}

// Here unmodified letters and editing keys are reported as codes too. Text of several characters
// is still sent as bytes, and Up keeps its legacy sequence.
TEST(EncodeKeyKitty, AllKeys) {
  const std::uint8_t f = kKittyReportAllKeys;
  check_cases({
      {"letter", text("a"), false, f, "\x1b[97u"},
      {"Shift letter", text("A", true), false, f, "\x1b[97;2u"},
      {"several characters are bytes", text("ab"), false, f, "ab"},
      {"Enter", key(KeyCode::Enter), false, f, "\x1b[13u"},
      {"Backspace", key(KeyCode::Backspace), false, f, "\x1b[127u"},
      {"Tab", key(KeyCode::Tab), false, f, "\x1b[9u"},
      {"Escape", key(KeyCode::Escape), false, f, "\x1b[27u"},
      {"Up stays legacy", key(KeyCode::Up), false, f, "\x1b[A"},
      {"Alt+x without flag 16 drops the text", text("x", false, false, true), false, f,
       "\x1b[120;3u"},
  });
}

// The key code and the text can differ: Shift+A reports key 97 and text 65. A chord with Ctrl
// carries no text, and neither do Enter and Escape. Flag 16 does not decide whether a code is
// used, so with 1+16 a plain letter is still its byte.
TEST(EncodeKeyKitty, AssociatedText) {
  check_cases({
      {"flags 8+16: a", text("a"), false, 8 | 16, "\x1b[97;1;97u"},
      {"flags 8+16: Shift A", text("A", true), false, 8 | 16, "\x1b[97;2;65u"},
      {"flags 8+16: Alt+x carries text", text("x", false, false, true), false, 8 | 16,
       "\x1b[120;3;120u"},
      {"flags 8+16: Ctrl+x has no text", text("x", false, true), false, 8 | 16, "\x1b[120;5u"},
      {"flags 8+16: Enter has no text", key(KeyCode::Enter), false, 8 | 16, "\x1b[13u"},
      {"flags 1+16: plain letter is bytes", text("a"), false, 1 | 16, "a"},
      {"flags 1+16: Alt+x carries text", text("x", false, false, true), false, 1 | 16,
       "\x1b[120;3;120u"},
      {"all flags: Alt+Shift+A", text("A", true, false, true), false, 31, "\x1b[97;4;65u"},
      {"all flags: Escape", key(KeyCode::Escape), false, 31, "\x1b[27u"},
  });
}

// AltGr characters arrive with the window's Ctrl/Alt state on some systems;
// they are typed text, not chords.
TEST(EncodeKey, AltGrTextIsSentAsText) {
  // The helper sets Ctrl and Alt as the window reports them; the altgr mark set afterwards tells
  // the encoder to disregard both for typed text.
  KeyInput at = text("@", false, true, true);
  at.altgr = true;
  KeyInput euro = text("\xe2\x82\xac", false, false, true);
  euro.altgr = true;
  KeyInput brace = text("{");
  brace.altgr = true;
  // Checked with the legacy encoding and with disambiguation, where Ctrl or Alt would otherwise
  // turn the text into a chord.
  for (std::uint8_t flags : {0, 1}) {
    EXPECT_EQ(show(encode_key(at, false, flags)), show("@")) << int(flags);
    EXPECT_EQ(show(encode_key(euro, false, flags)), show("\xe2\x82\xac")) << int(flags);
    EXPECT_EQ(show(encode_key(brace, false, flags)), show("{")) << int(flags);
  }
  // Without the flag the same input is a chord.
  EXPECT_EQ(show(encode_key(text("@", false, true, true), false, 0)),
            show(std::string("\x1b\x00", 2)));
  // With every key reported as an escape code, AltGr text is reported as its
  // character without Ctrl or Alt.
  EXPECT_EQ(show(encode_key(euro, false, 8 | 16)), show("\x1b[8364;1;8364u"));
  // AltGr held with a named key changes nothing.
  KeyInput up = key(KeyCode::Up, false, true);
  up.altgr = true;
  EXPECT_EQ(show(encode_key(up, false, 0)), show("\x1b[1;5A"));
}

// The first number is the button code plus 4 for Shift, 8 for Alt and 16 for Ctrl: Right with Ctrl
// is 2+16 = 18. Positions go in counted from 0 and are reported counted from 1. The final letter
// is M for a press and m for a release, which lets a release keep its button code.
TEST(EncodeMouseReport, Sgr) {
  const MouseModifiers none{};
  struct Case {
    MouseButton b;
    bool pressed;
    std::uint32_t col, line;
    MouseModifiers mods;
    const char* want;
  };
  const Case cases[] = {
      {MouseButton::Left, true, 0, 0, none, "\x1b[<0;1;1M"},
      {MouseButton::Middle, true, 4, 9, none, "\x1b[<1;5;10M"},
      {MouseButton::Right, false, 0, 0, {false, true, false}, "\x1b[<18;1;1m"},
      {MouseButton::WheelUp, true, 2, 3, none, "\x1b[<64;3;4M"},
      {MouseButton::WheelDown, true, 2, 3, none, "\x1b[<65;3;4M"},
      {MouseButton::Motion, true, 7, 1, none, "\x1b[<32;8;2M"},
      {MouseButton::Left, true, 0, 0, {true, false, false}, "\x1b[<4;1;1M"},
      {MouseButton::Left, true, 0, 0, {false, false, true}, "\x1b[<8;1;1M"},
      {MouseButton::Left, true, 0, 0, {true, true, true}, "\x1b[<28;1;1M"},
      {MouseButton::Left, true, 999, 499, none, "\x1b[<0;1000;500M"},
  };
  for (const auto& c : cases) {
    // The label skips the leading ESC byte so that the failure text stays printable.
    EXPECT_EQ(show(encode_mouse_report(c.b, c.pressed, c.col, c.line, c.mods, true)), show(c.want))
        << c.want + 1;
  }
}

TEST(EncodeMouseReport, X10) {
  const MouseModifiers none{};
  // Builds the six-byte report from values that already include the offset of 32. Positions also
  // count from 1, so column 5 is expected as 5+1+32 = 38.
  auto x10 = [](unsigned char code, unsigned char col, unsigned char line) {
    return std::string{
        '\x1b', '[', 'M', static_cast<char>(code), static_cast<char>(col), static_cast<char>(line)};
  };
  EXPECT_EQ(encode_mouse_report(MouseButton::Left, true, 0, 0, none, false), x10(32, 33, 33));
  // All modifiers add 4+8+16 = 28 to the button code 2, before the offset of 32.
  EXPECT_EQ(encode_mouse_report(MouseButton::Right, true, 5, 2, {true, true, true}, false),
            x10(2 + 28 + 32, 38, 35));
  EXPECT_EQ(encode_mouse_report(MouseButton::WheelDown, true, 1, 1, none, false),
            x10(65 + 32, 34, 34));
  EXPECT_EQ(encode_mouse_report(MouseButton::Motion, true, 1, 1, none, false), x10(64, 34, 34));
  // A release is "#" whatever the button and modifiers.
  EXPECT_EQ(encode_mouse_report(MouseButton::Right, false, 3, 4, {true, true, true}, false),
            x10('#', 36, 37));
  EXPECT_EQ(encode_mouse_report(MouseButton::Left, false, 0, 0, none, false), x10('#', 33, 33));
  // Coordinates are one byte each: 222 is the last position that fits.
  EXPECT_EQ(encode_mouse_report(MouseButton::Left, true, 222, 222, none, false), x10(32, 255, 255));
  // Position 223 would need the value 256, which no byte holds. The report is dropped, not clamped
  // to the edge, for the column and the line alike.
  EXPECT_EQ(encode_mouse_report(MouseButton::Left, true, 223, 0, none, false), std::nullopt);
  EXPECT_EQ(encode_mouse_report(MouseButton::Left, true, 0, 223, none, false), std::nullopt);
  // The decimal format has no such limit.
  EXPECT_TRUE(encode_mouse_report(MouseButton::Left, true, 223, 0, none, true).has_value());
  // A button value that the encoder does not know gives no report, even in the decimal format.
  EXPECT_EQ(encode_mouse_report(static_cast<MouseButton>(6), true, 0, 0, none, true), std::nullopt);
}

// The content goes between a start and an end marker and keeps its line feeds. ESC and U+009B are
// removed from it, because either could begin an end marker inside the text: what is left of
// "\x1b[201~" is the harmless-looking text "[201~". A lone 9B byte is invalid UTF-8 and becomes
// U+FFFD. Empty input still gets both markers.
TEST(PreparePaste, Bracketed) {
  struct Case {
    const char* name;
    std::string in;
    std::string want;
  };
  const Case cases[] = {
      {"keeps line feeds", "a\nb\r\nc\n", "\x1b[200~a\nb\r\nc\n\x1b[201~"},
      {"drops ESC", "x\x1b[31my", "\x1b[200~x[31my\x1b[201~"},
      {"cannot close the bracket early", "ls\x1b[201~; rm -rf ~\n",
       "\x1b[200~ls[201~; rm -rf ~\n\x1b[201~"},
      {"drops CSI U+009B",
       "a\xc2\x9b"
       "201~b",
       "\x1b[200~a201~b\x1b[201~"},
      {"a raw 0x9B byte is not passed through",
       "a\x9b"
       "201~",
       "\x1b[200~a\xef\xbf\xbd"
       "201~\x1b[201~"},
      {"keeps other text", "tab\there \xe2\x82\xac", "\x1b[200~tab\there \xe2\x82\xac\x1b[201~"},
      {"empty", "", "\x1b[200~\x1b[201~"},
  };
  for (const auto& c : cases) EXPECT_EQ(show(prepare_paste(c.in, true)), show(c.want)) << c.name;
}

// Without markers a line end acts like Enter, so LF and CR LF each become one CR, while LF CR
// counts as two line ends. Control characters other than tab are dropped. Line ends at the very
// end are removed after that step, not before: in "a\n\x03" the line feed becomes the last
// character once 03 is gone, and the result is "a".
TEST(PreparePaste, NotBracketed) {
  struct Case {
    const char* name;
    std::string in;
    std::string want;
  };
  const Case cases[] = {
      {"trailing CR LF removed", "ls\r\n", "ls"},
      {"LF becomes CR", "echo a\necho b", "echo a\recho b"},
      {"CR LF becomes one CR", "a\r\nb\r\n\r\n", "a\rb"},
      {"lone CR kept", "a\rb", "a\rb"},
      {"LF CR is two line ends", "a\n\rb", "a\r\rb"},
      {"controls dropped, tab kept", "a\x01\tb\x1b[0m\x7f", "a\tb[0m"},
      {"C1 controls dropped",
       "a\xc2\x85\xc2\x9b"
       "b",
       "ab"},
      {"trailing line ends after dropped controls", "a\n\x03", "a"},
      {"non-ASCII kept", "caf\xc3\xa9 \xe2\x82\xac", "caf\xc3\xa9 \xe2\x82\xac"},
      {"only line ends", "\r\n\n", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(show(prepare_paste(c.in, false)), show(c.want)) << c.name;
}

// True when a line end is left inside the text after those at its end are removed: "ls\r\n" has
// none left, but "a\rb\n" still has the first. With bracketed paste the same two-line text gives
// false, since line feeds inside the markers are pasted content.
TEST(PasteWouldRunLines, Cases) {
  EXPECT_FALSE(paste_would_run_lines("ls\r\n", false));
  EXPECT_TRUE(paste_would_run_lines("echo a\necho b", false));
  EXPECT_TRUE(paste_would_run_lines("a\rb\n", false));
  EXPECT_FALSE(paste_would_run_lines("plain", false));
  EXPECT_FALSE(paste_would_run_lines("", false));
  EXPECT_FALSE(paste_would_run_lines("\n\n", false));
  EXPECT_FALSE(paste_would_run_lines("echo a\necho b", true));
}

}  // namespace
}  // namespace brisklane::terminal
