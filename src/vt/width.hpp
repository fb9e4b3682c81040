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

// With the table at hand, for loops over many characters: one branch, taken
// alike for every script in the table's planes, where a test for ASCII first
// mispredicts as scripts mix.
inline int char_width(const uint8_t* table, char32_t c) {
  if (c < 0x20000) [[likely]]
    return (table[c >> 2] >> ((c & 3) * 2)) & 3;
  return detail::char_width_slow(c);
}

inline int char_width(char32_t c) {
  static const uint8_t* const table = detail::width_table();
  return char_width(table, c);
}

}  // namespace brisklane::vt
