#pragma once
// One line of the grid: its cells, the side table of rare cell data, and
// whether the line continues on the next row (a soft wrap).

#include <string>
#include <vector>

#include "base/utf8.hpp"
#include "vt/cell.hpp"
#include "vt/extra_table.hpp"
#include "vt/row_memory.hpp"

namespace brisklane::vt {

class Row {
 public:
  Row() = default;
  explicit Row(int columns) : cells_(size_t(columns)) {}
  Row(Row&&) noexcept = default;
  Row& operator=(Row&&) noexcept = default;
  Row(const Row&) = default;
  Row& operator=(const Row&) = default;

  int size() const { return int(cells_.size()); }
  const Cell& operator[](int col) const { return cells_[size_t(col)]; }
  Cell* data() { return cells_.data(); }
  const Cell* data() const { return cells_.data(); }

  bool wrapped() const { return wrapped_; }
  void set_wrapped(bool w) { wrapped_ = w; }

  // Writes a cell; drops the side-table entry of the cell it replaces.
  void set(int col, const Cell& c) {
    Cell& dst = cells_[size_t(col)];
    if (dst.has_extra()) drop_extra(col);
    dst = c;
  }
  // Writes a cell without the extra flag (callers add the extra after).
  Cell& raw(int col) { return cells_[size_t(col)]; }

  // Fills [from, to) with `blank`, dropping side-table entries there.
  void fill(int from, int to, const Cell& blank);
  // Everything blank with `blank`, not wrapped; keeps the width.
  void reset(const Cell& blank);
  // Changes the width, padding with `blank`.
  void resize(int columns, const Cell& blank);

  // Inserts n blank cells at col within [col, right]; cells pushed past
  // `right` are lost.
  void insert_cells(int col, int n, int right, const Cell& blank);
  // Deletes n cells at col within [col, right]; blanks come in at `right`.
  void delete_cells(int col, int n, int right, const Cell& blank);

  // Copies cells [from, to] of `src`, another row of the same width, with their
  // side-table entries.
  void copy_cells(const Row& src, int from, int to);

  // Side table.
  const CellExtra* extra(int col) const;
  CellExtra& extra_for(int col);  // creates the entry and sets the flag
  void drop_extra(int col);
  bool has_extras() const { return !extras_.empty(); }
  const ExtraTable& extras() const { return extras_; }

  // Number of cells up to and including the last one that is not blank.
  int content_length() const;

  // Appends the text of the cell at `col` as UTF-8: a space for an empty cell,
  // then its combining marks; nothing for the right half of a wide character.
  void append_text(int col, std::string& out) const {
    const Cell& cell = cells_[size_t(col)];
    if (cell.wide_spacer()) return;
    base::append_utf8(out, cell.ch() ? cell.ch() : U' ');
    if (cell.has_extra())
      if (const CellExtra* e = extra(col))
        for (char32_t z : e->combining) base::append_utf8(out, z);
  }

  void swap(Row& o) noexcept {
    cells_.swap(o.cells_);
    extras_.swap(o.extras_);
    std::swap(wrapped_, o.wrapped_);
  }

 private:
  std::vector<Cell, RowAllocator<Cell>> cells_;
  ExtraTable extras_;
  bool wrapped_ = false;
};

}  // namespace brisklane::vt
