// Search over history and screen. Soft-wrapped rows are joined into one
// logical line, which is built one at a time (never the whole scrollback).

#include <re2/re2.h>

#include <algorithm>
#include <vector>

#include "vt/terminal.hpp"

namespace brisklane::vt {

namespace {

// `at` runs parallel to `text`, one entry for each byte, so a byte offset reported by the matcher
// indexes straight into it.
struct LogicalLine {
  int first = 0;
  int last = 0;
  std::string text;
  std::vector<Point> at;  // the cell of every byte of text
};

// Expects `first` to begin a logical line. Reads rows until one that is not wrapped or the last
// screen row, whose index ends up in out.last.
void build_line(const Terminal& t, int first, LogicalLine& out) {
  out.first = first;
  out.text.clear();
  out.at.clear();
  int l = first;
  for (;;) {
    const Row& row = t.line(l);
    // A wrapped row counts in full, since blanks at its edge lie inside the logical line.
    int len = row.wrapped() ? row.size() : row.content_length();
    if (row.wrapped() && l < t.rows() - 1 && len > 0 && row[len - 1].ch() == 0 &&
        !row[len - 1].wide_spacer() && t.line(l + 1)[0].wide())
      --len;  // left empty where a wide character did not fit
    for (int c = 0; c < len; ++c) {
      const size_t before = out.text.size();
      row.append_text(c, out.text);
      // A two-byte character adds its point twice; the right half of a wide one appends no text
      // and adds none.
      out.at.insert(out.at.end(), out.text.size() - before, Point{l, c});
    }
    if (!row.wrapped() || l >= t.rows() - 1) break;
    ++l;
  }
  out.last = l;
}

// Stops at the oldest history line even if the text once began above it.
int line_start(const Terminal& t, int l) {
  while (l > t.topmost_line() && t.line(l - 1).wrapped()) --l;
  return l;
}

// All matches of a logical line, in order.
void matches_in(const re2::RE2& re, const LogicalLine& ll, std::vector<Match>& out) {
  out.clear();
  re2::StringPiece text(ll.text);
  size_t pos = 0;
  re2::StringPiece m;
  while (pos <= ll.text.size()) {
    if (!re.Match(text, pos, ll.text.size(), re2::RE2::UNANCHORED, &m, 1)) break;
    // m points into ll.text, so the difference is a byte offset.
    const size_t s = size_t(m.data() - ll.text.data());
    const size_t e = s + m.size();
    if (m.empty()) {  // empty matches select nothing
      // Moving on by a byte keeps the loop finite: x* on "abx" is empty at 0 and 1, then matches
      // the x at 2.
      pos = s + 1;
      continue;
    }
    out.push_back(Match{ll.at[s], ll.at[e - 1]});
    pos = e;
  }
}

}  // namespace

// Scans logical lines away from the origin and goes round the end of the grid once. The origin's
// own line is visited twice: first for matches on the near side of the origin, last for whatever
// it holds.
std::optional<Match> Terminal::search(const re2::RE2& regex, Point origin, Direction dir) const {
  if (!regex.ok()) return std::nullopt;
  const int top = topmost_line();
  const int bottom = rows_ - 1;
  origin.line = clamp_line(origin.line);
  origin.column = std::clamp(origin.column, 0, cols_ - 1);
  // Matches start on the left half of a wide character, so an origin on its right half, say column
  // 5 of 4-5, has to become 4 to compare equal.
  if (line(origin.line)[origin.column].wide_spacer() && origin.column > 0) --origin.column;

  LogicalLine ll;
  std::vector<Match> found;
  const int start = line_start(*this, origin.line);
  if (dir == Direction::Forward) {
    int l = start;
    bool wrapped_around = false;
    for (;;) {
      build_line(*this, l, ll);
      matches_in(regex, ll, found);
      for (const Match& m : found) {
        if (wrapped_around || l != start || m.start >= origin) return m;
      }
      if (wrapped_around && l == start) return std::nullopt;
      l = ll.last + 1;
      if (l > bottom) {
        l = top;
        wrapped_around = true;
      }
      if (wrapped_around && l > start) return std::nullopt;
    }
  }
  int l = start;
  bool wrapped_around = false;
  for (;;) {
    build_line(*this, l, ll);
    matches_in(regex, ll, found);
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
      if (wrapped_around || l != start || it->start <= origin) return *it;
    }
    if (wrapped_around && l == start) return std::nullopt;
    // Past the top, go on from the logical line that contains the last screen row.
    if (l <= top) {
      l = line_start(*this, bottom);
      wrapped_around = true;
    } else {
      l = line_start(*this, l - 1);
    }
    if (wrapped_around && l < start) return std::nullopt;
  }
}

std::optional<Match> Terminal::search_literal(std::string_view needle, Point origin, Direction dir,
                                              bool case_sensitive) const {
  if (needle.empty()) return std::nullopt;
  re2::RE2::Options opts;
  opts.set_case_sensitive(case_sensitive);
  opts.set_log_errors(false);
  // Quoting makes "a.b" match only a literal dot, not "axb".
  re2::RE2 re(re2::RE2::QuoteMeta(re2::StringPiece(needle.data(), needle.size())), opts);
  return search(re, origin, dir);
}

}  // namespace brisklane::vt
