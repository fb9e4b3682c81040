// Resizing: the primary screen rewraps soft-wrapped lines to the new width;
// the alternate screen is cut or padded.

#include <algorithm>
#include <optional>

#include "vt/terminal.hpp"

namespace brisklane::vt {

namespace {

struct LogicalCell {
  Cell cell;
  const CellExtra* extra;
};

// Re-splits one logical line (cells in order) into rows of `cols`. A wide
// character that would straddle the edge moves to the next row. Answers the
// rows; `cursor_offset` (cell index within the line, may lie past the end)
// is mapped to a row index and column in `cursor_out`.
void rewrap(const std::vector<LogicalCell>& cells, int cols, std::vector<Row>& out,
            std::optional<int> cursor_offset, std::optional<std::pair<size_t, int>>& cursor_out) {
  const size_t first_row = out.size();
  out.emplace_back(cols);
  int col = 0;
  size_t index = 0;
  auto place_cursor = [&](size_t row, int c) {
    if (cursor_offset && !cursor_out) cursor_out = std::make_pair(row, c);
  };
  for (; index < cells.size(); ++index) {
    const LogicalCell& lc = cells[index];
    if (lc.cell.wide_spacer()) continue;  // placed with its wide cell
    // With a single column there is no room for a wide character: it keeps
    // one cell.
    const int w = lc.cell.wide() && cols >= 2 ? 2 : 1;
    if (col + w > cols) {
      out.back().set_wrapped(true);
      out.emplace_back(cols);
      col = 0;
    }
    if (cursor_offset && int(index) == *cursor_offset) place_cursor(out.size() - 1, col);
    Row& row = out.back();
    Cell c = lc.cell;
    if (lc.cell.wide() && w == 1) c.set(Cell::kWide, false);
    row.set(col, c);
    if (lc.extra) {
      row.raw(col).set(Cell::kHasExtra, false);
      CellExtra& e = row.extra_for(col);
      e = *lc.extra;
      e.column = uint16_t(col);
    }
    if (w == 2) {
      if (cursor_offset && int(index) + 1 == *cursor_offset) place_cursor(out.size() - 1, col + 1);
      Cell sp = index + 1 < cells.size() ? cells[index + 1].cell : c;
      sp.set(Cell::kWide, false);
      sp.set(Cell::kWideSpacer, true);
      sp.set(Cell::kHasExtra, false);
      sp.set_ch(0);
      row.set(col + 1, sp);
    }
    col += w;
  }
  if (cursor_offset && !cursor_out) {
    // Past the content: continue counting from the end of the line.
    int extra = *cursor_offset - int(cells.size());
    int c = col + extra;
    size_t r = out.size() - 1;
    if (c >= cols) c = cols - 1;
    place_cursor(r, c);
  }
  (void)first_row;
}

}  // namespace

void Terminal::resize_primary(int new_cols, int new_rows) {
  const int old_rows = rows_;
  const int old_cols = cols_;
  CursorState& cursor = modes_.alt_screen ? saved_primary_ : cur_;
  const int history = primary_.history_size();
  std::vector<Row> lines = primary_.take_lines();
  (void)old_rows;

  // The cursor as a line index; a pending wrap counts as the next column.
  int cursor_line = history + std::clamp(cursor.row, 0, old_rows - 1);
  int cursor_col = std::clamp(cursor.col, 0, old_cols - 1);
  if (cursor.pending_wrap) ++cursor_col;

  // Blank lines below the cursor carry nothing.
  while (int(lines.size()) > cursor_line + 1 && lines.back().content_length() == 0 &&
         !lines.back().wrapped())
    lines.pop_back();

  std::vector<Row> result;
  int new_cursor_line = cursor_line;
  int new_cursor_col = cursor_col;
  bool new_pending = false;

  if (new_cols == old_cols) {
    result = std::move(lines);
  } else {
    result.reserve(lines.size());
    std::vector<LogicalCell> cells;
    size_t i = 0;
    std::optional<std::pair<size_t, int>> cursor_out;
    while (i < lines.size()) {
      // One logical line: rows joined while they are soft-wrapped.
      size_t j = i;
      while (j + 1 < lines.size() && lines[j].wrapped()) ++j;
      cells.clear();
      std::optional<int> cursor_offset;
      for (size_t k = i; k <= j; ++k) {
        const Row& row = lines[k];
        int len = k < j ? row.size() : row.content_length();
        if (k < j && len > 0 && row[len - 1].ch() == 0 && !row[len - 1].wide_spacer() &&
            lines[k + 1].size() > 0 && lines[k + 1][0].wide()) {
          --len;  // the blank left where a wide character did not fit
        }
        if (int(k) == cursor_line) cursor_offset = int(cells.size()) + cursor_col;
        for (int c = 0; c < len; ++c) cells.push_back(LogicalCell{row[c], row.extra(c)});
      }
      if (cursor_offset) {
        rewrap(cells, new_cols, result, cursor_offset, cursor_out);
        new_cursor_line = int(cursor_out->first);
        new_cursor_col = cursor_out->second;
      } else {
        std::optional<std::pair<size_t, int>> unused;
        rewrap(cells, new_cols, result, std::nullopt, unused);
      }
      i = j + 1;
    }
    if (new_cursor_col >= new_cols) {
      new_cursor_col = new_cols - 1;
      new_pending = true;
    }
    if (new_cursor_line >= int(result.size())) new_cursor_line = int(result.size()) - 1;
  }
  if (new_cols == old_cols && cursor.pending_wrap) {
    new_cursor_col = cursor_col - 1;
    new_pending = true;
  }

  // Choose the lines the screen shows: the last new_rows, but never below
  // the cursor's line.
  const int total = int(result.size());
  int window_top = std::max(0, total - new_rows);
  if (new_cursor_line < window_top) window_top = new_cursor_line;
  if (window_top + new_rows < total) result.resize(size_t(window_top + new_rows));
  // assign() keeps the last rows as the screen and bounds the history.
  const int kept_history = std::min(window_top, primary_.max_history());
  primary_.assign(std::move(result), new_cols, new_rows);

  cursor.row = std::clamp(new_cursor_line - window_top, 0, new_rows - 1);
  cursor.col = std::clamp(new_cursor_col, 0, new_cols - 1);
  cursor.pending_wrap = new_pending && modes_.autowrap;
  (void)kept_history;
}

void Terminal::resize_alt(int new_cols, int new_rows) {
  CursorState& cursor = modes_.alt_screen ? cur_ : saved_alt_;
  std::vector<Row> lines = alt_.take_lines();
  // Keep the cursor's line on screen when the screen gets shorter.
  int drop = std::max(0, std::clamp(cursor.row, 0, rows_ - 1) - (new_rows - 1));
  if (modes_.alt_screen && drop > 0) {
    lines.erase(lines.begin(), lines.begin() + drop);
    cursor.row -= drop;
  }
  if (int(lines.size()) > new_rows) lines.resize(size_t(new_rows));
  for (Row& r : lines) {
    r.set_wrapped(false);
    // A wide character cut in half at the new edge becomes blank.
    if (new_cols < r.size() && new_cols > 0 && r[new_cols - 1].wide()) r.set(new_cols - 1, Cell{});
  }
  alt_.assign(std::move(lines), new_cols, new_rows);
  if (modes_.alt_screen) cursor.pending_wrap = false;
}

}  // namespace brisklane::vt
