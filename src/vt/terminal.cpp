/*
 * Keeps the state of a terminal screen and carries out the operations on it: printing, cursor
 * motion, scrolling, erasing, switching screens, resets and resizing. Bytes come in through
 * advance(), which runs the parser on this object. Printing writes at cur_ in the grid active_
 * points to; with autowrap, filling the last column only sets pending_wrap, and the wrap happens
 * when the next character arrives. The margins top_, bottom_, left_ and right_ are inclusive and
 * decide what scrolls. Lines leaving a full primary screen enter the history, after which the
 * display offset and the selection are shifted to stay on their text.
 */
#include "vt/terminal.hpp"

#include <algorithm>

#include "vt/parser_impl.hpp"
#include "vt/width.hpp"

namespace brisklane::vt {

namespace {
// Bounds a screen to 10 million cells whatever size is asked for.
constexpr int kMaxColumns = 5000;
constexpr int kMaxRows = 2000;
// Stands in for a null listener, so that listener_ can be called without a test.
EventListener g_null_listener;
}  // namespace

char32_t map_charset(Charset set, char32_t c) {
  switch (set) {
    case Charset::Ascii:
      return c;
    case Charset::Uk:
      return c == U'#' ? U'\u00A3' : c;
    case Charset::DecSpecial: {
      // Indexed from 0x5F: 'q' is 0x71, entry 18, which is U+2500, a horizontal line.
      static constexpr char32_t kDec[] = {
          U'\u00A0', U'\u25C6', U'\u2592', U'\u2409', U'\u240C', U'\u240D', U'\u240A', U'\u00B0',
          U'\u00B1', U'\u2424', U'\u240B', U'\u2518', U'\u2510', U'\u250C', U'\u2514', U'\u253C',
          U'\u23BA', U'\u23BB', U'\u2500', U'\u23BC', U'\u23BD', U'\u251C', U'\u2524', U'\u2534',
          U'\u252C', U'\u2502', U'\u2264', U'\u2265', U'\u03C0', U'\u2260', U'\u00A3', U'\u00B7',
      };
      if (c >= 0x5F && c <= 0x7E) return kDec[c - 0x5F];
      return c;
    }
  }
  return c;
}

// Sizes are clamped to at least 1, which the code relies on when it uses rows_ - 1 and cols_ - 1
// as valid indexes. The alternate grid gets no history.
Terminal::Terminal(TerminalConfig config, EventListener* listener)
    : config_(std::move(config)),
      listener_(listener ? listener : &g_null_listener),
      cols_(std::clamp(config_.columns, 1, kMaxColumns)),
      rows_(std::clamp(config_.rows, 1, kMaxRows)),
      primary_(cols_, rows_, config_.scrollback),
      alt_(cols_, rows_, 0),
      active_(&primary_) {
  bottom_ = rows_ - 1;
  right_ = cols_ - 1;
  tabs_.assign(size_t(cols_), false);
  // Default tab stops at columns 0, 8, 16 and so on; 80 columns end with one at 72.
  for (int c = 0; c < cols_; c += 8) tabs_[size_t(c)] = true;
}

Terminal::~Terminal() = default;

void Terminal::set_listener(EventListener* listener) {
  listener_ = listener ? listener : &g_null_listener;
}

void Terminal::advance(std::string_view bytes) {
  parser_.run(*this, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

void Terminal::set_cell_pixel_size(uint16_t width, uint16_t height) {
  config_.cell_width = width;
  config_.cell_height = height;
}

void Terminal::set_word_separators(std::u32string separators) {
  config_.word_separators = std::move(separators);
}

// A shorter history may no longer reach the displayed lines or the selected ones, so the offset is
// capped and the selection dropped.
void Terminal::set_scrollback(int lines) {
  primary_.set_max_history(lines);
  display_offset_ = std::min(display_offset_, active_->history_size());
  selection_.reset();
}

CursorView Terminal::cursor() const {
  CursorView v;
  v.point = Point{cur_.row, std::min(cur_.col, cols_ - 1)};
  v.style = cursor_style_;
  v.visible = modes_.cursor_visible;
  return v;
}

// Carries the active grid by pointer, not a copy of its cells, together with the state needed to
// draw it.
RenderableView Terminal::renderable() const {
  RenderableView v;
  v.grid = active_;
  v.columns = cols_;
  v.rows = rows_;
  v.display_offset = display_offset_;
  v.cursor = cursor();
  v.selection = selection_range();
  v.reverse_video = modes_.reverse_video;
  return v;
}

// ---------------------------------------------------------------------------
// Display offset and history

void Terminal::scroll_display(int delta) {
  // The sum is taken in long so that a huge delta does not overflow where long is wider than int;
  // the real upper limit, the history size, is applied by set_display_offset.
  set_display_offset(int(std::clamp<long>(long(display_offset_) + delta, 0, 1L << 30)));
}
void Terminal::scroll_display_to_top() {
  set_display_offset(active_->history_size());
}
void Terminal::scroll_display_to_bottom() {
  set_display_offset(0);
}
// Zero shows the live screen; larger values count lines back into the history.
void Terminal::set_display_offset(int offset) {
  display_offset_ = std::clamp(offset, 0, active_->history_size());
}

void Terminal::clear_history() {
  primary_.clear_history();
  display_offset_ = 0;
  // History lines have negative numbers, and a selection reaching into them loses its text. On the
  // alternate screen the selection belongs to that grid and is left alone.
  if (selection_ && !modes_.alt_screen) {
    if (selection_->start.point.line < 0 || selection_->end.point.line < 0) selection_.reset();
  }
}

// Call after the grid has taken the lines in, since the limits below use the new history size.
void Terminal::lines_scrolled_into_history(int n, int dropped) {
  (void)dropped;
  // A view scrolled back stays on the same text by moving n lines further; a view at the bottom
  // keeps following the output.
  if (display_offset_ > 0) display_offset_ = std::min(display_offset_ + n, primary_.history_size());
  if (selection_) {
    // The selected text moved up by n lines, so its line numbers drop by n.
    selection_->start.point.line -= n;
    selection_->end.point.line -= n;
    const int top = -primary_.history_size();
    // a is the upper end and b the lower, whichever way the user dragged.
    auto& a = selection_->start.point.line <= selection_->end.point.line ? selection_->start
                                                                         : selection_->end;
    auto& b = &a == &selection_->start ? selection_->end : selection_->start;
    if (b.point.line < top) {
      selection_.reset();
    } else if (a.point.line < top) {
      // Only the upper part was dropped, so the selection now begins at the oldest line left. With
      // 100 history lines, lines -99 to -95 shifted by 3 become -102 to -98, and the upper end
      // moves to -100.
      a.point = Point{top, 0};
      a.side = Side::Left;
    }
  }
}

// ---------------------------------------------------------------------------
// Printing

Cell Terminal::blank() const {
  // Erased and scrolled-in cells take the pen's background but none of its other attributes.
  Cell b;
  b.set_bg(cur_.pen.bg());
  return b;
}

// Call before overwriting columns from..to, inclusive. It blanks the half of a wide character that
// would be left just outside: with one at 4-5, writing column 5 blanks 4, and writing column 4
// blanks 5.
void Terminal::clear_wide_overlap(Row& row, int from, int to) {
  if (from > 0 && from < row.size() && row[from].wide_spacer()) row.set(from - 1, blank());
  if (to >= 0 && to + 1 < row.size() && row[to].wide()) row.set(to + 1, blank());
}

void Terminal::split_wide_at(Row& row, int col) {
  // Cells are about to move apart at `col`: a wide character across that
  // boundary loses both halves.
  if (col > 0 && col < row.size() && row[col].wide_spacer()) {
    row.set(col - 1, blank());
    row.set(col, blank());
  }
}

// Needs a selection to exist, which callers test first. It compares whole lines, so a change
// beside the selected columns ends the selection too.
void Terminal::touch_line(int line) {
  // Output that changes selected text ends the selection: what is highlighted
  // would no longer be what gets copied.
  const int a = selection_->start.point.line;
  const int b = selection_->end.point.line;
  if (line >= std::min(a, b) && line <= std::max(a, b)) selection_.reset();
}

// Call after the cell is written, because Row::set drops the entry of the cell it replaces. Marks
// are cleared in case the entry already existed.
void Terminal::apply_pen_extra(Row& row, int col) {
  CellExtra& e = row.extra_for(col);
  e.underline_color = cur_.underline_color;
  e.link = cur_.link;
  e.combining.clear();
}

void Terminal::wrap_line() {
  cur_.pending_wrap = false;
  // Flag the row before scrolling: afterwards cur_.row names a different line.
  active_->line(cur_.row).set_wrapped(true);
  if (cur_.row == bottom_) {
    scroll_up(1);
  } else if (cur_.row < rows_ - 1) {
    ++cur_.row;
  }
  cur_.col = modes_.left_right_margins ? left_ : 0;
}

// Writes runs of one row at a time. Translated charsets, a pending single shift and insert mode
// need work on each character and go through print_char.
void Terminal::print_ascii(std::string_view text) {
  if (cur_.charsets[cur_.gl] != Charset::Ascii || single_shift_ >= 0 || modes_.insert) {
    for (char c : text) print_char(char32_t(uint8_t(c)));
    return;
  }
  const bool pen_extra = !cur_.underline_color.is_default() || cur_.link;
  const Cell pen = cur_.pen;
  while (!text.empty()) {
    if (cur_.pending_wrap) wrap_line();
    // A cursor already right of the margin is bounded by the screen edge instead.
    const int right = cur_.col <= right_ ? right_ : cols_ - 1;
    const int col = cur_.col;
    if (selection_) touch_line(cur_.row);
    Row& row = active_->line(cur_.row);
    // With col 70, right 79 and 25 characters left, this run takes 10 and the next row gets 15. As
    // col never exceeds right, a run has at least one character.
    const int n = int(std::min<size_t>(size_t(right - col + 1), text.size()));
    // Testing the two ends is enough: a wide character wholly inside the run is overwritten in
    // both halves.
    if (row[col].wide_spacer() || row[col + n - 1].wide())
      clear_wide_overlap(row, col, col + n - 1);
    // The bulk fill writes cells directly and does not drop side-table entries, so it is used only
    // where the row has none and the pen adds none.
    if (!pen_extra && !row.has_extras()) {
      Cell::fill_from_bytes(row.data() + col, pen, reinterpret_cast<const uint8_t*>(text.data()),
                            size_t(n));
    } else {
      for (int i = 0; i < n; ++i) {
        row.set(col + i, Cell::with_char(pen, char32_t(uint8_t(text[size_t(i)]))));
        if (pen_extra) apply_pen_extra(row, col + i);
      }
    }
    last_char_ = char32_t(uint8_t(text[size_t(n - 1)]));
    // attach_combining uses this position to find the character a following mark belongs to.
    last_row_ = cur_.row;
    last_col_ = col + n - 1;
    text.remove_prefix(size_t(n));
    if (col + n > right) {
      // The cursor stays on the last column; pending_wrap tells this state from a cursor merely
      // moved there.
      cur_.col = right;
      if (modes_.autowrap) {
        cur_.pending_wrap = true;
      } else if (!text.empty()) {
        // Without autowrap the rest lands on the last column; the last wins.
        row.set(right, Cell::with_char(pen, char32_t(uint8_t(text.back()))));
        if (pen_extra) apply_pen_extra(row, right);
        last_char_ = char32_t(uint8_t(text.back()));
        last_col_ = right;
        text = {};
      }
    } else {
      cur_.col = col + n;
    }
  }
}

void Terminal::print(std::u32string_view text) {
  if (cur_.charsets[cur_.gl] != Charset::Ascii || single_shift_ >= 0 || modes_.insert) {
    for (char32_t c : text) print_char(c);
    return;
  }
  // Runs that fit on the current row are written with the row at hand, and
  // the marks that follow a character written here joined to it; the edges
  // (wrapping, a mark that starts a run) go through print_char. The column
  // and the last character written are kept in locals: stores to cells may
  // alias the terminal's own fields.
  const bool pen_extra = !cur_.underline_color.is_default() || cur_.link;
  const uint8_t* const widths = detail::width_table();
  size_t i = 0;
  while (i < text.size()) {
    // A mark at the start of a run belongs to a character written earlier, which attach_combining
    // has to look for.
    if (cur_.pending_wrap || char_width(widths, text[i]) == 0) {
      print_char(text[i++]);
      continue;
    }
    const int right = cur_.col <= right_ ? right_ : cols_ - 1;
    if (selection_) touch_line(cur_.row);
    // The reference holds for the run only: wrapping can scroll the grid, so no wrap happens
    // inside the inner loop.
    Row& row = active_->line(cur_.row);
    Cell* const cells = row.data();
    const Cell pen = cur_.pen;
    Cell spacer = pen;
    spacer.set(Cell::kWideSpacer, true);
    const size_t start = i;
    int col = cur_.col;
    int last_col = -1;
    char32_t last_char = 0;
    bool at_edge = false;
    // The marks of the character at last_col once its first mark is in:
    // the ones after it go there without a search.
    CombiningMarks* marks = nullptr;
    // The row was marked changed when the run took it; the cells are
    // written in place.
    auto put = [&](int at, const Cell& value) {
      if (cells[at].has_extra()) row.drop_extra(at);
      cells[at] = value;
      if (pen_extra) apply_pen_extra(row, at);
    };
    while (i < text.size()) {
      const char32_t c = text[i];
      const int w = char_width(widths, c);
      if (w == 0) {
        if (last_col < 0) break;
        if (!marks) marks = &row.extra_for(last_col).combining;
        // Marks beyond the limit are consumed but not stored, which bounds the size of a cell's
        // entry.
        if (marks->size() < kMaxCombining) marks->push_back(c);
        ++i;
        continue;
      }
      if (col + w - 1 > right) break;
      if (row[col].wide_spacer() || row[col + w - 1].wide())
        clear_wide_overlap(row, col, col + w - 1);
      Cell cell = Cell::with_char(pen, c);
      if (w == 2) cell.set(Cell::kWide, true);
      put(col, cell);
      if (w == 2) put(col + 1, spacer);
      last_col = col;
      last_char = c;
      // The next mark belongs to the new character and must look up that character's entry.
      marks = nullptr;
      ++i;
      if (col + w > right) {
        // A wide character at 78-79 with right at 79 leaves the cursor on 79, while last_col stays
        // 78, where its marks belong.
        col = right;
        at_edge = true;
        break;
      }
      col += w;
    }
    // Write the local column back before print_char below, which works from cur_.col.
    cur_.col = col;
    if (at_edge && modes_.autowrap) cur_.pending_wrap = true;
    if (last_col >= 0) {
      last_char_ = last_char;
      last_row_ = cur_.row;
      last_col_ = last_col;
    }
    // Nothing was consumed in this pass, so the loop would repeat for ever without this call.
    if (i == start) print_char(text[i++]);  // a wide character at the margin
  }
}

// The caller has already cleared overlapping halves and made sure that col + 1 exists when w is 2.
void Terminal::put_char(Row& row, int col, char32_t c, int w, bool pen_extra) {
  Cell cell = Cell::with_char(cur_.pen, c);
  if (w == 2) cell.set(Cell::kWide, true);
  row.set(col, cell);
  if (pen_extra) apply_pen_extra(row, col);
  if (w == 2) {
    Cell spacer = cur_.pen;
    spacer.set(Cell::kWideSpacer, true);
    row.set(col + 1, spacer);
    if (pen_extra) apply_pen_extra(row, col + 1);
  }
  last_char_ = c;
  last_row_ = cur_.row;
  // For a wide character this is its left half, the cell that takes combining marks.
  last_col_ = col;
}

void Terminal::attach_combining(char32_t c) {
  // With a wrap pending, the cursor still stands on the character just written; otherwise it is
  // one past it.
  int col = cur_.pending_wrap ? cur_.col : cur_.col - 1;
  // The remembered position is more exact when it is close by. After a wide character at 4-5 the
  // cursor is at 6 and last_col_ is 4; without autowrap, a character in the last column has
  // last_col_ equal to the cursor column.
  if (last_row_ == cur_.row && last_col_ >= cur_.col - 2 && last_col_ <= cur_.col) col = last_col_;
  if (col < 0) return;
  Row& row = active_->line(cur_.row);
  if (row[col].wide_spacer() && col > 0) --col;
  CellExtra& e = row.extra_for(col);
  if (e.combining.size() < kMaxCombining) e.combining.push_back(c);
}

// The general path for one character: charset, width, pending wrap, margins and insert mode, in
// that order. Zero-width characters return before the wrap, so a mark joins the character at the
// edge rather than starting a new row.
void Terminal::print_char(char32_t c) {
  if (c < 0x80) {
    const Charset cs =
        single_shift_ >= 0 ? cur_.charsets[size_t(single_shift_)] : cur_.charsets[cur_.gl];
    c = map_charset(cs, c);
  }
  // A single shift covers one character only.
  single_shift_ = -1;
  int w = char_width(c);
  if (w == 0) {
    attach_combining(c);
    return;
  }
  if (cur_.pending_wrap) wrap_line();
  int right = cur_.col <= right_ ? right_ : cols_ - 1;
  const int left = modes_.left_right_margins && cur_.col >= left_ ? left_ : 0;
  // A wide character needs two cells before the margin. It wraps early, or without autowrap moves
  // back to cover the last two columns, or takes one cell if the area is a single column.
  if (w == 2 && cur_.col + 1 > right) {
    if (right - left < 1) {
      w = 1;  // no room for two cells at all
    } else if (modes_.autowrap) {
      wrap_line();
      // wrap_line moved the cursor, which may now be bounded by a different edge.
      right = cur_.col <= right_ ? right_ : cols_ - 1;
    } else {
      cur_.col = right - 1;
    }
  }
  if (selection_) touch_line(cur_.row);
  Row& row = active_->line(cur_.row);
  const int col = cur_.col;
  if (modes_.insert) {
    split_wide_at(row, col);
    row.insert_cells(col, w, right, blank());
    // The shift can leave the left half of a wide character at the margin with its right half
    // pushed out.
    if (row[right].wide()) row.set(right, blank());
  }
  clear_wide_overlap(row, col, col + w - 1);
  put_char(row, col, c, w, !cur_.underline_color.is_default() || cur_.link);
  cur_.col = col + w;
  if (cur_.col > right) {
    cur_.col = right;
    if (modes_.autowrap) cur_.pending_wrap = true;
  }
}

// ---------------------------------------------------------------------------
// Cursor motion

int Terminal::top_limit() const {
  // The limits depend on where the cursor is: with a region of rows 5 to 20, row 10 is bounded by
  // 5, but row 3, already above it, by 0. The other three work the same way.
  return cur_.row >= top_ ? top_ : 0;
}
int Terminal::bottom_limit() const {
  return cur_.row <= bottom_ ? bottom_ : rows_ - 1;
}
int Terminal::left_limit() const {
  return cur_.col >= left_ ? left_ : 0;
}
int Terminal::right_limit() const {
  return cur_.col <= right_ ? right_ : cols_ - 1;
}

// Absolute move that ignores the margins and is bounded by the screen. It cancels a pending wrap,
// so the next character is written where the cursor now stands.
void Terminal::move_to(int row, int col) {
  cur_.row = std::clamp(row, 0, rows_ - 1);
  cur_.col = std::clamp(col, 0, cols_ - 1);
  cur_.pending_wrap = false;
}

void Terminal::move_to_origin_relative(int row, int col) {
  if (modes_.origin) {
    // In origin mode positions count from the top left corner of the margins and cannot leave
    // them.
    cur_.row = std::clamp(row + top_, top_, bottom_);
    cur_.col = std::clamp(col + left_, left_, right_);
    cur_.pending_wrap = false;
  } else {
    move_to(row, col);
  }
}

void Terminal::carriage_return() {
  // A cursor left of the left margin returns to column 0, not to the margin.
  cur_.col = modes_.left_right_margins && cur_.col >= left_ ? left_ : 0;
  cur_.pending_wrap = false;
}

void Terminal::linefeed() {
  cur_.pending_wrap = false;
  if (cur_.row == bottom_) {
    // On the bottom margin but outside the left and right ones, the cursor neither scrolls nor
    // moves.
    if (cur_.col >= left_ && cur_.col <= right_) scroll_up(1);
  } else if (cur_.row < rows_ - 1) {
    ++cur_.row;
  }
}

void Terminal::reverse_index() {
  cur_.pending_wrap = false;
  if (cur_.row == top_) {
    if (cur_.col >= left_ && cur_.col <= right_) scroll_down(1);
  } else if (cur_.row > 0) {
    --cur_.row;
  }
}

void Terminal::scroll_up(int n) {
  scroll_up_rect(top_, bottom_, n, true);
}
void Terminal::scroll_down(int n) {
  scroll_down_rect(top_, bottom_, n);
}

// Moves rows top..bottom up by n within the left and right margins; n is capped at the height,
// which blanks the whole area.
void Terminal::scroll_up_rect(int top, int bottom, int n, bool to_history) {
  if (top > bottom) return;
  // Text is about to move, so the position of the last character no longer holds; attach_combining
  // then goes by the cursor.
  last_row_ = -1;
  n = std::clamp(n, 0, bottom - top + 1);
  if (n == 0) return;
  const bool full_width = left_ == 0 && right_ == cols_ - 1;
  // Lines enter the history only when the entire primary screen scrolls. A partial region, side
  // margins or the alternate screen discard them.
  if (full_width && to_history && top == 0 && bottom == rows_ - 1 && active_ == &primary_ &&
      primary_.max_history() > 0) {
    const int dropped = primary_.scroll_into_history(n, blank());
    lines_scrolled_into_history(n, dropped);
    return;
  }
  if (selection_) {
    auto r = selection_range();
    // Text inside the region moves or vanishes without the selection following, so an overlap ends
    // it.
    if (!r || (r->end.line >= top && r->start.line <= bottom)) selection_.reset();
  }
  if (full_width) {
    active_->rotate_up(top, bottom, n, blank());
    return;
  }
  const Cell b = blank();
  // Going downwards reads each source row before it is overwritten.
  for (int l = top; l <= bottom; ++l) {
    Row& dst = active_->line(l);
    if (l + n <= bottom) {
      dst.copy_cells(active_->line(l + n), left_, right_);
    } else {
      dst.fill(left_, right_ + 1, b);
    }
  }
}

void Terminal::scroll_down_rect(int top, int bottom, int n) {
  if (top > bottom) return;
  last_row_ = -1;
  n = std::clamp(n, 0, bottom - top + 1);
  if (n == 0) return;
  if (selection_) {
    auto r = selection_range();
    if (!r || (r->end.line >= top && r->start.line <= bottom)) selection_.reset();
  }
  if (left_ == 0 && right_ == cols_ - 1) {
    active_->rotate_down(top, bottom, n, blank());
    return;
  }
  const Cell b = blank();
  // Going upwards for the same reason: the source lies above, so the lowest row is written first.
  for (int l = bottom; l >= top; --l) {
    Row& dst = active_->line(l);
    if (l - n >= top) {
      dst.copy_cells(active_->line(l - n), left_, right_);
    } else {
      dst.fill(left_, right_ + 1, b);
    }
  }
}

// Each step moves at least one column, then on to a stop or the right limit: from column 3 with
// stops every 8, n = 2 ends at 16.
void Terminal::tab_forward(int n) {
  const int right = right_limit();
  int col = cur_.col;
  while (n-- > 0 && col < right) {
    ++col;
    while (col < right && !tabs_[size_t(col)]) ++col;
  }
  // A tab at the last column keeps a pending wrap (as xterm does).
  if (col != cur_.col) cur_.pending_wrap = false;
  cur_.col = col;
}

// Stops at the left limit when no tab stop remains; from column 11 with stops every 8, one step
// gives 8.
void Terminal::tab_backward(int n) {
  const int left = left_limit();
  int col = cur_.col;
  while (n-- > 0 && col > left) {
    --col;
    while (col > left && !tabs_[size_t(col)]) --col;
  }
  cur_.col = col;
  cur_.pending_wrap = false;
}

// ---------------------------------------------------------------------------
// Editing

void Terminal::erase_cells(int row, int from, int to) {
  // The range is inclusive and bounded by the screen, not by the margins.
  from = std::max(from, 0);
  to = std::min(to, cols_ - 1);
  if (from > to) return;
  if (selection_) touch_line(row);
  Row& r = active_->line(row);
  clear_wide_overlap(r, from, to);
  r.fill(from, to + 1, blank());
}

void Terminal::erase_in_line(int mode) {
  Row& r = active_->line(cur_.row);
  switch (mode) {
    case 0:
      erase_cells(cur_.row, cur_.col, cols_ - 1);
      // The end of the row is now blank, so it no longer continues on the next one; a flag left
      // set would join the two in searches and copied text. Mode 1 leaves the end alone and keeps
      // the flag.
      r.set_wrapped(false);
      break;
    case 1:
      erase_cells(cur_.row, 0, cur_.col);
      break;
    case 2:
      erase_cells(cur_.row, 0, cols_ - 1);
      r.set_wrapped(false);
      break;
    default:
      return;
  }
  cur_.pending_wrap = false;
}

void Terminal::erase_in_display(int mode) {
  switch (mode) {
    case 0:
      erase_in_line(0);
      for (int l = cur_.row + 1; l < rows_; ++l) active_->line(l).reset(blank());
      break;
    case 1:
      for (int l = 0; l < cur_.row; ++l) active_->line(l).reset(blank());
      erase_cells(cur_.row, 0, cur_.col);
      break;
    case 2:
      for (int l = 0; l < rows_; ++l) active_->line(l).reset(blank());
      break;
    case 3:
      if (active_ == &primary_) clear_history();
      // Clearing the history leaves the screen as it is, so a pending wrap stays valid, and
      // clear_history has already dealt with the selection.
      return;
    default:
      return;
  }
  cur_.pending_wrap = false;
  if (selection_) {
    auto r = selection_range();
    if (r && r->end.line >= 0) selection_.reset();
  }
}

void Terminal::insert_chars(int n) {
  cur_.pending_wrap = false;
  // Outside the side margins nothing is inserted, though a pending wrap is still cancelled.
  if (cur_.col < left_ || cur_.col > right_) return;
  if (selection_) touch_line(cur_.row);
  Row& r = active_->line(cur_.row);
  split_wide_at(r, cur_.col);
  r.insert_cells(cur_.col, n, right_, blank());
  if (r[right_].wide()) r.set(right_, blank());
}

void Terminal::delete_chars(int n) {
  cur_.pending_wrap = false;
  if (cur_.col < left_ || cur_.col > right_) return;
  if (selection_) touch_line(cur_.row);
  Row& r = active_->line(cur_.row);
  // Zero counts as one, and no more cells are deleted than remain up to the margin.
  n = std::clamp(n, 1, right_ - cur_.col + 1);
  // Must come before the deletion, while the columns of the halves at either end are still known.
  clear_wide_overlap(r, cur_.col, cur_.col + n - 1);
  r.delete_cells(cur_.col, n, right_, blank());
  if (r[cur_.col].wide_spacer()) r.set(cur_.col, blank());
  r.set_wrapped(false);
}

void Terminal::erase_chars(int n) {
  cur_.pending_wrap = false;
  // Unlike insertion and deletion, this reaches past the right margin to the screen edge.
  n = std::clamp(n, 1, cols_ - cur_.col);
  erase_cells(cur_.row, cur_.col, cur_.col + n - 1);
}

// Works only with the cursor inside all four margins. Rows from the cursor to the bottom margin
// move down, and those pushed past it are lost.
void Terminal::insert_lines(int n) {
  if (cur_.row < top_ || cur_.row > bottom_ || cur_.col < left_ || cur_.col > right_) return;
  scroll_down_rect(cur_.row, bottom_, n);
  cur_.col = left_;
  cur_.pending_wrap = false;
}

void Terminal::delete_lines(int n) {
  if (cur_.row < top_ || cur_.row > bottom_ || cur_.col < left_ || cur_.col > right_) return;
  // Deleted lines stay out of the history, even when the cursor is on row 0 of a full-screen
  // region.
  scroll_up_rect(cur_.row, bottom_, n, false);
  cur_.col = left_;
  cur_.pending_wrap = false;
}

void Terminal::decaln() {
  top_ = 0;
  bottom_ = rows_ - 1;
  left_ = 0;
  right_ = cols_ - 1;
  modes_.left_right_margins = false;
  Cell e = Cell::with_char(Cell{}, U'E');
  for (int l = 0; l < rows_; ++l) {
    Row& r = active_->line(l);
    // The reset also clears the wrap flag, which fill alone is not documented to do.
    r.reset(Cell{});
    r.fill(0, cols_, e);
  }
  cur_.row = 0;
  cur_.col = 0;
  cur_.pending_wrap = false;
  selection_.reset();
}

// ---------------------------------------------------------------------------
// Cursor save, screens, resets

void Terminal::save_cursor() {
  // Each screen has its own slot, chosen by the mode at the time of the call.
  CursorState& slot = modes_.alt_screen ? saved_alt_ : saved_primary_;
  slot = cur_;
  // Origin mode lives in modes_, so it is copied into the slot here and back again in
  // restore_cursor.
  slot.origin = modes_.origin;
}

void Terminal::restore_cursor() {
  const CursorState& slot = modes_.alt_screen ? saved_alt_ : saved_primary_;
  cur_ = slot;
  // The slot is copied, not used up, so it can be restored again; a slot without a save holds the
  // defaults.
  cur_.row = std::clamp(cur_.row, 0, rows_ - 1);
  cur_.col = std::clamp(cur_.col, 0, cols_ - 1);
  cur_.pending_wrap = false;
  modes_.origin = cur_.origin;
}

void Terminal::enter_alt_screen(bool clear, bool save) {
  // Save before switching, or the cursor would land in the alternate screen's slot. Position and
  // pen themselves carry over to the new screen.
  if (save) save_cursor();
  if (modes_.alt_screen) {
    if (clear) {
      for (int l = 0; l < rows_; ++l) alt_.line(l).reset(blank());
    }
    return;
  }
  active_ = &alt_;
  modes_.alt_screen = true;
  if (clear) {
    for (int l = 0; l < rows_; ++l) alt_.line(l).reset(blank());
  }
  display_offset_ = 0;
  selection_.reset();
  sync_kitty_flags();
}

void Terminal::leave_alt_screen(bool clear_alt, bool restore) {
  if (modes_.alt_screen) {
    if (clear_alt) {
      for (int l = 0; l < rows_; ++l) alt_.line(l).reset(Cell{});
    }
    active_ = &primary_;
    modes_.alt_screen = false;
    display_offset_ = 0;
    selection_.reset();
    sync_kitty_flags();
  }
  // Comes after the switch so that the primary slot is read. It also runs when the primary screen
  // was already active.
  if (restore) restore_cursor();
}

// Rows are zero-based and expected to lie on the screen; only their order is tested. A region
// needs two rows, and 0, 0 stands for the full height.
void Terminal::set_scroll_region(int top, int bottom) {
  if (top < bottom) {
    top_ = top;
    bottom_ = bottom;
  } else if (top == 0 && bottom == 0) {
    top_ = 0;
    bottom_ = rows_ - 1;
  } else {
    return;  // invalid: ignored, cursor stays
  }
  // Runs after the margins are set, since in origin mode home is the corner of the new region.
  move_to_origin_relative(0, 0);
}

// Restores modes, margins, pen and charsets, and the saved cursor of the current screen. Cells,
// cursor position, tab stops and the selection stay.
void Terminal::soft_reset() {
  modes_.insert = false;
  modes_.origin = false;
  modes_.autowrap = true;
  modes_.cursor_visible = true;
  modes_.app_cursor = false;
  modes_.app_keypad = false;
  modes_.left_right_margins = false;
  top_ = 0;
  bottom_ = rows_ - 1;
  left_ = 0;
  right_ = cols_ - 1;
  cur_.pen = Cell{};
  cur_.underline_color = Color{};
  cur_.link.reset();
  cur_.charsets = {};
  cur_.gl = 0;
  cur_.pending_wrap = false;
  single_shift_ = -1;
  CursorState& slot = modes_.alt_screen ? saved_alt_ : saved_primary_;
  slot = CursorState{};
}

void Terminal::reset() {
  // Must precede the reset of modes_: with alt_screen already false, active_ would be left on the
  // alternate grid.
  if (modes_.alt_screen) leave_alt_screen(true, false);
  for (int l = 0; l < rows_; ++l) alt_.line(l).reset(Cell{});
  // Only the screen rows are blanked; lines in the history stay.
  for (int l = 0; l < rows_; ++l) primary_.line(l).reset(Cell{});
  modes_ = Modes{};
  cursor_style_ = CursorStyle{};
  cur_ = CursorState{};
  saved_primary_ = CursorState{};
  saved_alt_ = CursorState{};
  last_char_ = 0;
  single_shift_ = -1;
  top_ = 0;
  bottom_ = rows_ - 1;
  left_ = 0;
  right_ = cols_ - 1;
  tabs_.assign(size_t(cols_), false);
  for (int c = 0; c < cols_; c += 8) tabs_[size_t(c)] = true;
  kitty_primary_.clear();
  kitty_alt_.clear();
  colors_ = {};
  title_stack_.clear();
  display_offset_ = 0;
  selection_.reset();
  if (!title_.empty()) {
    title_.clear();
    listener_->title_reset();
  }
}

// The same size returns early, leaving the margins and the selection intact; any other size resets
// both.
void Terminal::resize(int columns, int rows) {
  columns = std::clamp(columns, 1, kMaxColumns);
  rows = std::clamp(rows, 1, kMaxRows);
  if (columns == cols_ && rows == rows_) return;
  selection_.reset();
  // Both grids are resized while cols_ and rows_ still hold the old size.
  resize_primary(columns, rows);
  resize_alt(columns, rows);
  const int old_cols = cols_;
  cols_ = columns;
  rows_ = rows;
  top_ = 0;
  bottom_ = rows_ - 1;
  left_ = 0;
  right_ = cols_ - 1;
  modes_.left_right_margins = false;
  tabs_.resize(size_t(cols_), false);
  // Only new columns get default stops, starting at the old width rounded up to a multiple of 8:
  // from 83 to 100 columns adds 88 and 96. Stops in the old columns keep their settings.
  for (int c = (old_cols + 7) / 8 * 8; c < cols_; c += 8) tabs_[size_t(c)] = true;
  // The saved cursors may lie outside the smaller screen just as the current one may.
  for (CursorState* s : {&cur_, &saved_primary_, &saved_alt_}) {
    s->row = std::clamp(s->row, 0, rows_ - 1);
    s->col = std::clamp(s->col, 0, cols_ - 1);
  }
  display_offset_ = std::min(display_offset_, active_->history_size());
}

}  // namespace brisklane::vt
