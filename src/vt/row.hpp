#pragma once
// One line of the grid: its cells, the side table of rare cell data, and
// whether the line continues on the next row (a soft wrap).
//
// Every change to a row clears its stamp; a snapshot taker gives a cleared
// row a new stamp (unique in the process) and keeps it with its copy. A row
// whose stamp is still the one copied has not changed since, wherever it has
// moved in the grid: the stamp travels with the content on swap and copy.

#include <cstdint>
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
  // A moved-from row is empty: it keeps no stamp of the content it gave away.
  Row(Row&& o) noexcept
      : cells_(std::move(o.cells_)),
        extras_(std::move(o.extras_)),
        wrapped_(o.wrapped_),
        stamp_(o.stamp_) {
    o.stamp_ = 0;
  }
  Row& operator=(Row&& o) noexcept {
    cells_ = std::move(o.cells_);
    extras_ = std::move(o.extras_);
    wrapped_ = o.wrapped_;
    stamp_ = o.stamp_;
    o.stamp_ = 0;
    return *this;
  }
  Row(const Row&) = default;
  Row& operator=(const Row&) = default;

  int size() const { return int(cells_.size()); }
  const Cell& operator[](int col) const { return cells_[size_t(col)]; }
  // Write access: the caller is about to change cells.
  Cell* data() {
    touch();
    return cells_.data();
  }
  const Cell* data() const { return cells_.data(); }

  bool wrapped() const { return wrapped_; }
  void set_wrapped(bool w) {
    touch();
    wrapped_ = w;
  }

  // Writes a cell; drops the side-table entry of the cell it replaces.
  void set(int col, const Cell& c) {
    touch();
    Cell& dst = cells_[size_t(col)];
    if (dst.has_extra()) drop_extra(col);
    dst = c;
  }
  // Writes a cell without the extra flag (callers add the extra after).
  Cell& raw(int col) {
    touch();
    return cells_[size_t(col)];
  }

  // Marks the row changed.
  void touch() { stamp_ = 0; }
  // The row's stamp, a new one if it changed since the last call. Called by
  // the snapshot taker under the terminal's lock; the stamp is bookkeeping of
  // readers, not content, hence callable on a const row.
  std::uint64_t take_stamp() const;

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
  // Creates the entry and sets the flag. Inline: the first mark on a
  // character comes here, and a cell without the flag has no entry to
  // search for.
  CellExtra& extra_for(int col) {
    touch();
    Cell& cell = cells_[size_t(col)];
    if (cell.has_extra()) [[unlikely]] {
      if (CellExtra* e = extras_.find(col)) return *e;
    }
    cell.set(Cell::kHasExtra, true);
    return extras_.append(col);
  }
  void drop_extra(int col);
  bool has_extras() const { return !extras_.empty(); }
  // Frees side-table space no entry uses; the content stays as it is.
  void release_spare() { extras_.trim(); }
  const ExtraTable& extras() const { return extras_; }

  // Brings a row that is about to be reset and written into the cache, in
  // steps 0, 1 and 2 taken one line apart (see ExtraTable): the slot of the
  // oldest history line is cold, and its side table a chain of pointers.
  void prefetch_for_reuse(int step) const {
    if (step == 0) {
      const char* p = reinterpret_cast<const char*>(cells_.data());
      const size_t bytes = cells_.size() * sizeof(Cell);
      for (size_t off = 0; off < bytes; off += 64) __builtin_prefetch(p + off, 1);
      extras_.prefetch_body();
    } else if (step == 1) {
      extras_.prefetch_chunk_list();
    } else {
      extras_.prefetch_chunks();
    }
  }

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
    std::swap(stamp_, o.stamp_);
  }

 private:
  // Grid::shift_by_one relocates rows as bytes: no member may point into the
  // row itself.
  std::vector<Cell, RowAllocator<Cell>> cells_;
  ExtraTable extras_;
  bool wrapped_ = false;
  mutable std::uint64_t stamp_ = 0;  // 0: changed since last stamped
};

}  // namespace brisklane::vt
