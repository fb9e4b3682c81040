/*
 * Works out how many cells a character takes from utf8proc's properties and packs the answers for
 * code points below 0x20000 into a two-bit table; higher ones are computed anew at each call.
 */
#include "vt/width.hpp"

#include <utf8proc.h>

#include <array>
#include <cstdint>

namespace brisklane::vt {

namespace {

int compute_width(char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return 0;
  // Decided ahead of the category test, which would give the soft hyphen U+00AD, a format
  // character, width 0.
  if (c < 0x300) return c == 0xAD ? 1 : 1;
  const utf8proc_property_t* prop = utf8proc_get_property(utf8proc_int32_t(c));
  switch (prop->category) {
    case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_ME:
    case UTF8PROC_CATEGORY_CF:
      return 0;
    default:
      break;
  }
  if (c >= 0x1160 && c <= 0x11FF) return 0;  // Hangul medial vowels and final consonants
  if (c == 0x200B) return 0;
  int w = prop->charwidth;  // what utf8proc_charwidth answers, without a second lookup
  if (w < 0) return 1;
  if (w == 0) {
    // Unassigned and private-use characters still take a cell.
    return prop->category == UTF8PROC_CATEGORY_CN || prop->category == UTF8PROC_CATEGORY_CO ||
                   prop->category == UTF8PROC_CATEGORY_CS
               ? 1
               : 0;
  }
  return w > 2 ? 2 : w;
}

struct Table {
  std::array<uint8_t, 0x20000 / 4> bits{};
  Table() {
    // Four widths share a byte: U+4E2D is slot 1 of byte 0x138B, so its width 2 is stored in bits
    // 2 and 3.
    for (uint32_t c = 0; c < 0x20000; ++c)
      bits[c >> 2] |= uint8_t(compute_width(char32_t(c)) << ((c & 3) * 2));
  }
};

const Table& table() {
  static const Table t;
  return t;
}

}  // namespace

namespace detail {
const uint8_t* width_table() {
  return table().bits.data();
}
int char_width_slow(char32_t c) {
  return compute_width(c);
}
}  // namespace detail

}  // namespace brisklane::vt
