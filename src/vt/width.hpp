#pragma once
// Display width of a character in cells: 0 (combining, zero-width), 1 or 2.

namespace brisklane::vt {

int char_width(char32_t c);

}  // namespace brisklane::vt
