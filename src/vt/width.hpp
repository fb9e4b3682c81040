#pragma once
// Display width of a character in cells: 0 (combining, zero-width), 1 or 2.

#include <cstdint>

namespace brisklane::vt {

namespace detail {
// Widths of planes 0 and 1 (U+0000-U+1FFFF), two bits each; built on first
// use.
const uint8_t* width_table();
int char_width_slow(char32_t c);
}  // namespace detail

inline int char_width(char32_t c) {
  if (c < 0x300) return c >= 0x20 && (c < 0x7F || c >= 0xA0) ? 1 : 0;
  if (c < 0x20000) {
    static const uint8_t* const table = detail::width_table();
    return (table[c >> 2] >> ((c & 3) * 2)) & 3;
  }
  return detail::char_width_slow(c);
}

}  // namespace brisklane::vt
