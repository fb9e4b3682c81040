#pragma once

// Small UTF-8 and white-space helpers shared by the report parsers, the link
// finders and the key encoder. They work on untrusted bytes: nothing here
// allocates beyond its output or reads out of bounds.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/utf8.hpp"

namespace brisklane::terminal::text {

// The UTF-8 here is base's; these adapters keep the names the report parsers,
// link finders and key encoder read best with.

// One well-formed code point and the number of bytes it took; nothing for an
// ill-formed sequence (overlong forms, surrogates, values above U+10FFFF) or
// when `at` is past the end.
struct Decoded {
  char32_t cp = 0;
  std::size_t len = 0;
};
inline std::optional<Decoded> decode_one(std::string_view s, std::size_t at) {
  if (at >= s.size()) return std::nullopt;
  const base::Utf8Char c = base::decode_utf8_at(s, at);
  if (!c.valid) return std::nullopt;
  return Decoded{c.code_point, c.length};
}

using base::append_utf8;
using base::is_valid_utf8;

// UTF-8 to scalar values, each ill-formed part becoming U+FFFD, so a stray
// byte never passes through as an 8-bit control.
inline std::u32string decode(std::string_view utf8) {
  return base::decode_utf8(utf8);
}
// Scalar values to UTF-8; a surrogate or a value above U+10FFFF becomes U+FFFD.
inline std::string encode(std::u32string_view text) {
  return base::encode_utf8(text);
}

// C0, DEL and C1.
inline bool is_control(char32_t cp) {
  return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
}

inline bool is_ascii_digit(char c) {
  return c >= '0' && c <= '9';
}
inline bool is_ascii_alpha(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
inline bool is_ascii_alnum(char c) {
  return is_ascii_digit(c) || is_ascii_alpha(c);
}

// Value of a hexadecimal digit, or -1.
int hex_value(char c);

// Two characters read as a base-16 number from 0 to 255: two hex digits, or a
// plus sign and one hex digit (the reports in the wild use both forms).
std::optional<unsigned char> read_hex_byte(char a, char b);

}  // namespace brisklane::terminal::text
