// Plain text is written to cells in pairs of wide stores: every length, odd
// or even, and every pen must give the cells `with_char` gives, and leave the
// cell after the run alone.

#include "vt/cell.hpp"

#include <gtest/gtest.h>

#include <array>

namespace brisklane::vt {
namespace {

TEST(Cell, FillFromBytesIsWithCharForEveryLengthAndPen) {
  Cell styled;
  styled.set(Cell::kBold, true);
  styled.set(Cell::kInverse, true);
  styled.set_fg(Color::indexed(196));
  styled.set_bg(Color::rgb(1, 2, 3));
  styled.set_underline(UnderlineStyle::Double);
  const std::array<uint8_t, 7> text = {'a', ' ', '~', 'Z', 0xE9, '0', 0xFF};
  const Cell sentinel = Cell::with_char(Cell{}, U'#');
  for (const Cell& pen : {Cell{}, styled}) {
    for (size_t n = 0; n <= text.size(); ++n) {
      std::array<Cell, 8> cells;
      cells.fill(sentinel);
      Cell::fill_from_bytes(cells.data(), pen, text.data(), n);
      for (size_t i = 0; i < n; ++i)
        EXPECT_EQ(cells[i], Cell::with_char(pen, text[i])) << "cell " << i << " of " << n;
      EXPECT_EQ(cells[n], sentinel) << "after a run of " << n;
    }
  }
}

}  // namespace
}  // namespace brisklane::vt
