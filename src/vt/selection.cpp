// Selections and the text of grid ranges.

#include <algorithm>

#include "vt/terminal.hpp"

namespace brisklane::vt {

namespace {

// `from` protects what earlier lines wrote: "ab\ncd  " with from = 3 becomes "ab\ncd", and a line
// of blanks shrinks to nothing without losing the newline before it.
void trim_trailing_blanks(std::string& s, size_t from) {
  size_t n = s.size();
  while (n > from && (s[n - 1] == ' ' || s[n - 1] == '\t')) --n;
  s.resize(n);
}

}  // namespace

int Terminal::clamp_line(int l) const {
  return std::clamp(l, topmost_line(), rows_ - 1);
}

// Both ends start equal, so a Simple selection covers nothing until an update moves the end, while
// a Semantic or Lines one already covers its word or line.
void Terminal::start_selection(SelectionType type, Point point, Side side) {
  point.line = clamp_line(point.line);
  point.column = std::clamp(point.column, 0, cols_ - 1);
  selection_ = Selection{type, {point, side}, {point, side}};
}

// The end may lie before the start; selection_range() puts them in order.
void Terminal::update_selection(Point point, Side side) {
  if (!selection_) return;
  point.line = clamp_line(point.line);
  point.column = std::clamp(point.column, 0, cols_ - 1);
  selection_->end = {point, side};
}

// Empty cells and spaces bound a word whatever the configured separators are.
bool Terminal::is_separator(const Cell& c) const {
  const char32_t ch = c.ch();
  if (ch == 0 || ch == U' ') return true;
  return config_.word_separators.find(ch) != std::u32string::npos;
}

// p is the last cell accepted and q the candidate to its left. A separator under p is returned as
// it is, so a word selection there covers that cell alone.
Point Terminal::expand_word_left(Point p) const {
  const Row* row = &line(p.line);
  if ((*row)[p.column].wide_spacer() && p.column > 0) --p.column;
  if (is_separator((*row)[p.column])) return p;
  for (;;) {
    Point q = p;
    if (q.column > 0) {
      --q.column;
    } else if (q.line > topmost_line() && line(q.line - 1).wrapped()) {
      // The previous row belongs to the same word only if it wrapped into this one.
      --q.line;
      q.column = cols_ - 1;
    } else {
      return p;
    }
    row = &line(q.line);
    if ((*row)[q.column].wide_spacer() && q.column > 0) --q.column;
    if (is_separator((*row)[q.column])) return p;
    p = q;
  }
}

// Mirror of expand_word_left, except that the result lands on the right half of a wide character,
// so an inclusive range covers both cells.
Point Terminal::expand_word_right(Point p) const {
  const Row* row = &line(p.line);
  if ((*row)[p.column].wide_spacer() && p.column > 0) --p.column;
  if (is_separator((*row)[p.column])) return p;
  if ((*row)[p.column].wide() && p.column + 1 < cols_) ++p.column;
  for (;;) {
    Point q = p;
    row = &line(q.line);
    if (q.column + 1 < cols_) {
      ++q.column;
    } else if (q.line < rows_ - 1 && row->wrapped()) {
      ++q.line;
      q.column = 0;
    } else {
      return p;
    }
    row = &line(q.line);
    if (is_separator((*row)[q.column])) return p;
    if ((*row)[q.column].wide() && q.column + 1 < cols_) ++q.column;
    p = q;
  }
}

SelectionRange Terminal::word_at(Point p) const {
  p.line = clamp_line(p.line);
  p.column = std::clamp(p.column, 0, cols_ - 1);
  return SelectionRange{expand_word_left(p), expand_word_right(p), false};
}

// Turns the two anchors into an inclusive range in reading order, or nothing if no cell is
// covered.
std::optional<SelectionRange> Terminal::selection_range() const {
  if (!selection_) return std::nullopt;
  SelectionAnchor a = selection_->start;
  SelectionAnchor b = selection_->end;
  a.point.line = clamp_line(a.point.line);
  b.point.line = clamp_line(b.point.line);
  // Within one cell, a drag from its right half to its left is swapped too, so it covers the cell
  // just as the opposite drag does.
  if (b.point < a.point || (b.point == a.point && b.side == Side::Left && a.side == Side::Right))
    std::swap(a, b);
  SelectionRange r{a.point, b.point, false};
  switch (selection_->type) {
    case SelectionType::Simple: {
      if (a.point == b.point && !(a.side == Side::Left && b.side == Side::Right)) {
        return std::nullopt;
      }
      // An end on the far side of its cell leaves that cell out: from column 3 Right to column 6
      // Left gives columns 4 to 5.
      if (a.side == Side::Right) {
        if (r.start.column + 1 < cols_) {
          ++r.start.column;
        } else if (r.start.line < rows_ - 1) {
          ++r.start.line;
          r.start.column = 0;
        } else {
          return std::nullopt;
        }
      }
      if (b.side == Side::Left) {
        if (r.end.column > 0) {
          --r.end.column;
        } else if (r.end.line > topmost_line()) {
          --r.end.line;
          r.end.column = cols_ - 1;
        } else {
          return std::nullopt;
        }
      }
      // Neighbouring cells can cross over: 3 Right to 4 Left gives start 4 and end 3, which covers
      // nothing.
      if (r.end < r.start) return std::nullopt;
      // Widen both ends so that no wide character is cut in half.
      if (line(r.start.line)[r.start.column].wide_spacer() && r.start.column > 0) --r.start.column;
      if (line(r.end.line)[r.end.column].wide() && r.end.column + 1 < cols_) ++r.end.column;
      return r;
    }
    case SelectionType::Semantic:
      r.start = expand_word_left(a.point);
      r.end = expand_word_right(b.point);
      return r;
    case SelectionType::Lines: {
      int top = a.point.line;
      while (top > topmost_line() && line(top - 1).wrapped()) --top;
      int bottom = b.point.line;
      while (bottom < rows_ - 1 && line(bottom).wrapped()) ++bottom;
      return SelectionRange{{top, 0}, {bottom, cols_ - 1}, false};
    }
    case SelectionType::Block: {
      SelectionRange br;
      br.block = true;
      br.start = {std::min(a.point.line, b.point.line), std::min(a.point.column, b.point.column)};
      br.end = {std::max(a.point.line, b.point.line), std::max(a.point.column, b.point.column)};
      return br;
    }
  }
  return std::nullopt;
}

std::string Terminal::selection_text() const {
  auto r = selection_range();
  if (!r) return {};
  std::string text;
  if (r->block) {
    for (int l = r->start.line; l <= r->end.line; ++l) {
      const size_t seg = text.size();
      const Row& row = line(l);
      for (int c = r->start.column; c <= r->end.column; ++c) row.append_text(c, text);
      trim_trailing_blanks(text, seg);
      if (l != r->end.line) text.push_back('\n');
    }
  } else {
    text = text_range(r->start, r->end);
  }
  // A selection of nothing but blanks and line breaks yields an empty string.
  if (text.find_first_not_of(" \t\n") == std::string::npos) return {};
  return text;
}

// Soft-wrapped rows are joined without a newline. An `end` before `start` gives an empty string,
// tested before either is clamped.
std::string Terminal::text_range(Point start, Point end) const {
  std::string text;
  if (end < start) return text;
  start.line = clamp_line(start.line);
  end.line = clamp_line(end.line);
  start.column = std::clamp(start.column, 0, cols_ - 1);
  end.column = std::clamp(end.column, 0, cols_ - 1);
  size_t seg = 0;  // start of the current logical line's text
  for (int l = start.line; l <= end.line; ++l) {
    const Row& row = line(l);
    const int from = l == start.line ? start.column : 0;
    int to = l == end.line ? end.column : cols_ - 1;
    const bool joined = l != end.line && row.wrapped() && to == cols_ - 1;
    // The cell left empty where a wide character did not fit is no text.
    if (joined && row[to].ch() == 0 && !row[to].wide_spacer() && line(l + 1)[0].wide()) --to;
    for (int c = from; c <= to; ++c) row.append_text(c, text);
    if (!joined) {
      // Trimming waits for the end of the logical line, so blanks at a soft wrap survive; it may
      // reach back over several joined rows, but not past seg.
      trim_trailing_blanks(text, seg);
      if (l != end.line) text.push_back('\n');
      seg = text.size();
    }
  }
  return text;
}

}  // namespace brisklane::vt
