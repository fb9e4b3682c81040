/*
 * Edits one row of grid cells together with the side records (extras) that some cells carry, keyed
 * by column. A cell's kHasExtra flag and its record have to agree, so each edit here updates both:
 * records are removed or renumbered as their cells are overwritten or shifted, and blanks are
 * written with the flag cleared. The mutators call touch() first, even when the range turns out
 * empty.
 */
#include "vt/row.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace brisklane::vt {

std::uint64_t Row::take_stamp() const {
  static std::atomic<std::uint64_t> last{0};
  // fetch_add returns the previous count, so stamps start at 1 and 0 stays free to mean "none
  // yet". Relaxed order is enough for unique numbers across threads.
  if (stamp_ == 0) stamp_ = last.fetch_add(1, std::memory_order_relaxed) + 1;
  return stamp_;
}

void Row::fill(int from, int to, const Cell& blank) {
  touch();
  from = std::max(from, 0);
  to = std::min(to, size());
  if (from >= to) return;
  extras_.remove_if([&](const CellExtra& e) { return e.column >= from && e.column < to; });
  Cell b = blank;
  b.set(Cell::kHasExtra, false);
  std::fill(cells_.begin() + from, cells_.begin() + to, b);
}

void Row::reset(const Cell& blank) {
  touch();
  Cell b = blank;
  b.set(Cell::kHasExtra, false);
  // The memset shortcut relies on a default Cell being all zero bytes.
  if (b == Cell{}) {
    std::memset(static_cast<void*>(cells_.data()), 0, cells_.size() * sizeof(Cell));
  } else {
    std::fill(cells_.begin(), cells_.end(), b);
  }
  extras_.clear();
  wrapped_ = false;
}

void Row::resize(int columns, const Cell& blank) {
  touch();
  Cell b = blank;
  b.set(Cell::kHasExtra, false);
  if (columns < size()) extras_.remove_if([&](const CellExtra& e) { return e.column >= columns; });
  cells_.resize(size_t(columns), b);
}

void Row::insert_cells(int col, int n, int right, const Cell& blank) {
  touch();
  right = std::min(right, size() - 1);
  if (col > right || n <= 0) return;
  // With col 2, n 3, right 9, records in columns 7-9 go, those in 2-6 move to 5-9, and 2-4 become
  // blank.
  n = std::min(n, right - col + 1);
  // Cells in [right-n+1, right] fall off.
  extras_.remove_if([&](const CellExtra& e) { return e.column > right - n && e.column <= right; });
  for (size_t i = 0; i < extras_.size(); ++i) {
    CellExtra& e = extras_[i];
    if (e.column >= col && e.column <= right) e.column = uint16_t(e.column + n);
  }
  // Source and destination overlap to the right, so copying starts from the end.
  std::move_backward(cells_.begin() + col, cells_.begin() + right + 1 - n,
                     cells_.begin() + right + 1);
  Cell b = blank;
  b.set(Cell::kHasExtra, false);
  std::fill(cells_.begin() + col, cells_.begin() + col + n, b);
}

void Row::delete_cells(int col, int n, int right, const Cell& blank) {
  touch();
  right = std::min(right, size() - 1);
  if (col > right || n <= 0) return;
  n = std::min(n, right - col + 1);
  extras_.remove_if([&](const CellExtra& e) { return e.column >= col && e.column < col + n; });
  for (size_t i = 0; i < extras_.size(); ++i) {
    CellExtra& e = extras_[i];
    if (e.column >= col + n && e.column <= right) e.column = uint16_t(e.column - n);
  }
  std::move(cells_.begin() + col + n, cells_.begin() + right + 1, cells_.begin() + col);
  Cell b = blank;
  b.set(Cell::kHasExtra, false);
  std::fill(cells_.begin() + right + 1 - n, cells_.begin() + right + 1, b);
}

const CellExtra* Row::extra(int col) const {
  return extras_.find(col);
}

void Row::drop_extra(int col) {
  touch();
  cells_[size_t(col)].set(Cell::kHasExtra, false);
  extras_.remove(col);
}

// A blank cell holding an extra still counts as content.
int Row::content_length() const {
  int n = size();
  while (n > 0) {
    const Cell& c = cells_[size_t(n - 1)];
    if (!c.is_empty() || c.has_extra()) break;
    --n;
  }
  return n;
}

// Unlike in fill(), `to` is inclusive and nothing is clamped.
void Row::copy_cells(const Row& src, int from, int to) {
  touch();
  for (int c = from; c <= to; ++c) {
    set(c, src[c]);
    if (src[c].has_extra()) {
      raw(c).set(Cell::kHasExtra, false);
      CellExtra& d = extra_for(c);
      d = *src.extra(c);
      d.column = uint16_t(c);
    }
  }
}

}  // namespace brisklane::vt
