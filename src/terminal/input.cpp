/*
 * Encodes keys, mouse events and pastes as the byte strings a terminal program reads. For keys,
 * encode_key picks between the kitty CSI u form and the older xterm form, and falls back to the
 * latter for keys that have no code of their own here. Both paths normalise the key through
 * as_sent and fold Shift, Alt and Ctrl into one number, where 1 means none is held. Pastes are
 * filtered by code point, not by byte, so multi-byte characters stay whole.
 */
#include "terminal/input.hpp"

#include <fmt/format.h>
#include <utf8proc.h>

#include <string>

#include "terminal/text_scan.hpp"

namespace brisklane::terminal {
namespace {

constexpr char kEsc = '\x1b';

// The CSI u code names the key, so a shifted letter is reported in lower case and Shift shows in
// the modifier.
char32_t lower(char32_t c) {
  return static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(c)));
}

// A character typed on the layout's third level is plain text whatever
// Ctrl/Alt state the window reported with it.
KeyInput as_sent(const KeyInput& in) {
  KeyInput k = in;
  // Shift is kept. Applying this twice changes nothing more, which matters because encode_key
  // hands its already normalised key to encode_key_legacy.
  if (k.altgr && k.key == KeyCode::Text && !k.text.empty()) {
    k.ctrl = false;
    k.alt = false;
  }
  return k;
}

std::uint32_t modifier_of(const KeyInput& k) {
  return modifier_parameter(k.shift, k.alt, k.ctrl);
}

std::optional<char32_t> cursor_letter(KeyCode k) {
  switch (k) {
    case KeyCode::Up:
      return U'A';
    case KeyCode::Down:
      return U'B';
    case KeyCode::Right:
      return U'C';
    case KeyCode::Left:
      return U'D';
    case KeyCode::Home:
      return U'H';
    case KeyCode::End:
      return U'F';
    default:
      return std::nullopt;
  }
}

std::optional<unsigned> tilde_number(KeyCode k) {
  switch (k) {
    case KeyCode::PageUp:
      return 5;
    case KeyCode::PageDown:
      return 6;
    case KeyCode::Insert:
      return 2;
    case KeyCode::Delete:
      return 3;
    default:
      return std::nullopt;
  }
}

// The modifier is written only when a key is held: Ctrl+Delete has m = 5 and gives ESC[3;5~, plain
// Delete gives ESC[3~.
std::string tilde_sequence(unsigned number, std::uint32_t m) {
  if (m >= 2) return fmt::format("\x1b[{};{}~", number, m);
  return fmt::format("\x1b[{}~", number);
}

std::string alt_prefixed(bool alt, std::string_view bytes) {
  std::string out;
  if (alt) out.push_back(kEsc);
  out.append(bytes);
  return out;
}

}  // namespace

std::uint32_t modifier_parameter(bool shift, bool alt, bool ctrl) {
  return 1u + (shift ? 1u : 0u) + (alt ? 2u : 0u) + (ctrl ? 4u : 0u);
}

std::optional<char> control_byte(char32_t c) {
  // NUL is a real result, so callers must test the optional and not the character.
  if (c == U' ' || c == U'2' || c == U'@') return '\x00';
  if (c >= U'A' && c <= U'Z') return static_cast<char>(c - 64);
  if (c >= U'a' && c <= U'z') return static_cast<char>(c - 96);
  switch (c) {
    case U'3':
    case U'[':
      return '\x1b';
    case U'4':
    case U'\\':
      return '\x1c';
    case U'5':
    case U']':
      return '\x1d';
    case U'6':
    case U'^':
      return '\x1e';
    case U'7':
    case U'-':
    case U'_':
      return '\x1f';
    case U'8':
    case U'?':
      return '\x7f';
    default:
      return std::nullopt;
  }
}

std::string encode_key_csi_u(std::uint8_t kitty_flags, std::uint32_t modifier, char32_t code,
                             std::optional<std::string_view> text) {
  const bool write_text = (kitty_flags & kKittyReportText) != 0 && text.has_value();
  std::string out = fmt::format("\x1b[{}", static_cast<std::uint32_t>(code));
  // The fields are positional, so a modifier of 1 is still written when text follows: "a" with
  // text reporting gives ESC[97;1;97u, while Ctrl+a gives ESC[97;5u.
  if (modifier >= 2 || write_text) out += fmt::format(";{}", modifier);
  if (write_text) {
    out.push_back(';');
    bool first = true;
    for (char32_t c : text::decode(*text)) {
      if (!first) out.push_back(':');
      first = false;
      out += fmt::format("{}", static_cast<std::uint32_t>(c));
    }
  }
  out.push_back('u');
  return out;
}

std::optional<std::string> encode_key_legacy(const KeyInput& in, bool app_cursor) {
  const KeyInput k = as_sent(in);
  const std::uint32_t m = modifier_of(k);
  switch (k.key) {
    case KeyCode::Enter:
      return alt_prefixed(k.alt, "\r");
    case KeyCode::Backspace:
      return alt_prefixed(k.alt, k.ctrl ? "\x08" : "\x7f");
    case KeyCode::Tab:
      // Shift decides first, so Alt adds no prefix to this sequence.
      if (k.shift) return std::string("\x1b[Z");
      return alt_prefixed(k.alt, "\t");
    case KeyCode::Escape:
      return alt_prefixed(k.alt, "\x1b");
    case KeyCode::Up:
    case KeyCode::Down:
    case KeyCode::Left:
    case KeyCode::Right:
    case KeyCode::Home:
    case KeyCode::End: {
      // The dereference relies on cursor_letter covering each key listed in this group; a key
      // added here needs a letter there.
      const char letter = static_cast<char>(*cursor_letter(k.key));
      // A modified key uses the CSI form even in application cursor mode: Ctrl+Up is ESC[1;5A,
      // while plain Up is ESC O A or ESC[A.
      if (m >= 2) return fmt::format("\x1b[1;{}{}", m, letter);
      return std::string(app_cursor ? "\x1bO" : "\x1b[") + letter;
    }
    case KeyCode::PageUp:
    case KeyCode::PageDown:
    case KeyCode::Insert:
    case KeyCode::Delete:
      return tilde_sequence(*tilde_number(k.key), m);
    case KeyCode::Function: {
      static constexpr char kSs3Letters[] = {'P', 'Q', 'R', 'S'};
      // Indexed by function number minus 5. The numbers have gaps at 16 and 22: F5 is 15, F6 is
      // 17, F11 is 23.
      static constexpr unsigned kTildeNumbers[] = {15, 17, 18, 19, 20, 21, 23, 24};
      if (k.function >= 1 && k.function <= 4) {
        const char letter = kSs3Letters[k.function - 1];
        if (m >= 2) return fmt::format("\x1b[1;{}{}", m, letter);
        return fmt::format("\x1bO{}", letter);
      }
      if (k.function >= 5 && k.function <= 12)
        return tilde_sequence(kTildeNumbers[k.function - 5], m);
      return std::nullopt;
    }
    case KeyCode::Text: {
      const std::u32string chars = text::decode(k.text);
      if (chars.empty()) return std::nullopt;
      if (k.ctrl && chars.size() == 1) {
        // Building the string by count keeps a NUL byte, which a C string would lose. A character
        // without a control byte falls through and is sent as plain text, with Ctrl ignored.
        if (auto b = control_byte(chars[0])) return alt_prefixed(k.alt, std::string(1, *b));
      }
      return alt_prefixed(k.alt, text::encode(chars));
    }
  }
  return std::nullopt;
}

std::optional<std::string> encode_key(const KeyInput& in, bool app_cursor,
                                      std::uint8_t kitty_flags) {
  // Text reporting alone does not switch forms; it only adds a field once one of these two flags
  // is set.
  if ((kitty_flags & (kKittyDisambiguate | kKittyReportAllKeys)) == 0) {
    return encode_key_legacy(in, app_cursor);
  }
  const KeyInput k = as_sent(in);
  const std::uint32_t m = modifier_of(k);
  const bool all_keys = (kitty_flags & kKittyReportAllKeys) != 0;

  auto named_code = [](KeyCode key) -> std::optional<char32_t> {
    switch (key) {
      case KeyCode::Enter:
        return 13;
      case KeyCode::Backspace:
        return 127;
      case KeyCode::Tab:
        return 9;
      case KeyCode::Escape:
        return 27;
      default:
        return std::nullopt;
    }
  };

  if (k.key == KeyCode::Text) {
    const std::u32string chars = text::decode(k.text);
    const std::string bytes = text::encode(chars);
    if (k.ctrl || k.alt) {
      // Several characters have no single key code, so a composed input goes out in the older
      // form.
      if (chars.size() != 1) return encode_key_legacy(k, app_cursor);
      // Ctrl+Shift+A gives code 97 with modifier 6. A chord with Ctrl carries no text; one with
      // Alt alone offers it.
      return encode_key_csi_u(kitty_flags, m, lower(chars[0]),
                              k.ctrl ? std::nullopt : std::optional<std::string_view>(bytes));
    }
    if (chars.empty()) return std::nullopt;
    if (chars.size() == 1 && all_keys) {
      return encode_key_csi_u(kitty_flags, m, lower(chars[0]), std::string_view(bytes));
    }
    return bytes;
  }

  const auto code = named_code(k.key);
  if (!code) return encode_key_legacy(k, app_cursor);
  // With disambiguation alone, unmodified Enter, Tab and Backspace keep their single bytes. Escape
  // is always coded, as ESC[27u, because a lone ESC byte also begins every escape sequence.
  if (k.ctrl || k.alt || k.key == KeyCode::Escape || all_keys || k.shift) {
    return encode_key_csi_u(kitty_flags, m, *code, std::nullopt);
  }
  return encode_key_legacy(k, app_cursor);
}

std::optional<std::string> encode_mouse_report(MouseButton button, bool pressed,
                                               std::uint32_t column, std::uint32_t line,
                                               MouseModifiers mods, bool sgr) {
  static constexpr std::uint32_t kCodes[] = {0, 1, 2, 64, 65, 32};
  const auto index = static_cast<std::size_t>(button);
  // Guards the table against a value cast from outside the enumerators.
  if (index >= std::size(kCodes)) return std::nullopt;
  const std::uint32_t code =
      kCodes[index] + (mods.shift ? 4u : 0u) + (mods.alt ? 8u : 0u) + (mods.ctrl ? 16u : 0u);
  if (sgr) {
    // Widening before adding 1 keeps the largest 32-bit coordinate from wrapping to 0. A release
    // keeps its button code and differs only in the final letter.
    return fmt::format("\x1b[<{};{};{}{}", code, std::uint64_t{column} + 1, std::uint64_t{line} + 1,
                       pressed ? 'M' : 'm');
  }
  // One byte per coordinate, offset by 33: positions past 222 do not fit.
  if (column >= 223 || line >= 223) return std::nullopt;
  std::string out = "\x1b[M";
  // In this form a release is the fixed value 35, which names neither the button nor the
  // modifiers.
  out.push_back(static_cast<char>(pressed ? code + 32 : 35));
  out.push_back(static_cast<char>(column + 33));
  out.push_back(static_cast<char>(line + 33));
  return out;
}

// Calls f(code point, its bytes) for each character of `s`; an ill-formed
// sequence is reported as U+FFFD with the replacement's bytes.
template <class F>
void for_each_char(std::string_view s, F&& f) {
  static constexpr std::string_view kReplacement = "\xef\xbf\xbd";
  std::size_t i = 0;
  while (i < s.size()) {
    if (const auto d = text::decode_one(s, i)) {
      f(d->cp, s.substr(i, d->len));
      i += d->len;
    } else {
      // Only one byte is skipped, so decoding resumes at the next byte and a valid character after
      // a bad one is not lost.
      f(U'\uFFFD', kReplacement);
      ++i;
    }
  }
}

std::string prepare_paste(std::string_view text, bool bracketed) {
  std::string out;
  if (bracketed) {
    // Without ESC and CSI the text cannot contain the closing ESC[201~.
    out.reserve(text.size() + 12);
    out += "\x1b[200~";
    for_each_char(text, [&](char32_t c, std::string_view bytes) {
      // Comparing code points catches CSI in its two-byte UTF-8 form; a lone 0x9B byte is
      // ill-formed and arrives here as U+FFFD. Other controls and line ends stay in bracketed
      // text.
      if (c != 0x1B && c != 0x9B) out += bytes;
    });
    out += "\x1b[201~";
    return out;
  }
  // Controls other than tab and line ends are dropped; every CR LF pair and
  // every other CR or LF becomes one CR; trailing line ends go.
  out.reserve(text.size());
  // Set after a CR so that the LF of a pair adds nothing: "a\r\nb" gives one CR, "a\n\nb" gives
  // two.
  bool after_cr = false;
  for_each_char(text, [&](char32_t c, std::string_view bytes) {
    if (c == U'\n') {
      if (!after_cr) out.push_back('\r');
      after_cr = false;
      return;
    }
    if (c == U'\r') {
      out.push_back('\r');
      after_cr = true;
      return;
    }
    const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
    // Returns without clearing after_cr, so a dropped control between CR and LF does not split the
    // pair into two line ends.
    if (control && c != U'\t') return;
    out += bytes;
    after_cr = false;
  });
  while (!out.empty() && out.back() == '\r') out.pop_back();
  return out;
}

// Trailing line ends are ignored because prepare_paste removes them too: "ls\n" gives false,
// "ls\npwd" gives true.
bool paste_would_run_lines(std::string_view text, bool bracketed) {
  if (bracketed) return false;
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
  return text.find_first_of("\r\n") != std::string_view::npos;
}

}  // namespace brisklane::terminal
