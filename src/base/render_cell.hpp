#pragma once
// A cell as it is drawn: the character, its resolved colours and what to draw
// with it, in 12 bytes. The terminal's snapshot stores these and the painter
// reads them as they are. Combining marks are rare and live beside the cells,
// in a list sorted by cell index.

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>

namespace brisklane::base {

struct Rgb8 {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb8&, const Rgb8&) = default;
};

struct RenderCell {
  char32_t ch = U' ';
  Rgb8 fg, bg;
  bool bold : 1 = false;
  bool italic : 1 = false;
  bool underline : 1 = false;
  bool strikeout : 1 = false;
  bool wide : 1 = false;
  bool wide_spacer : 1 = false;
  bool has_marks : 1 = false;  // an entry in the grid's combining-mark list

  friend bool operator==(const RenderCell&, const RenderCell&) = default;
};
static_assert(sizeof(RenderCell) == 12);

// The combining marks drawn over one cell, as UTF-8.
struct CellMarks {
  std::uint32_t cell = 0;  // index into the grid's cells, row by row
  std::string text;
  friend bool operator==(const CellMarks&, const CellMarks&) = default;
};

// The marks of `cell` in a list sorted by cell index; null when it has none.
inline const std::string* find_marks(std::span<const CellMarks> marks, std::uint32_t cell) {
  auto it = std::lower_bound(marks.begin(), marks.end(), cell,
                             [](const CellMarks& m, std::uint32_t c) { return m.cell < c; });
  return it != marks.end() && it->cell == cell ? &it->text : nullptr;
}

}  // namespace brisklane::base
