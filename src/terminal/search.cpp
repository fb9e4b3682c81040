/*
 * Runs one find step: the query becomes an escaped RE2 pattern, the search starts beside the
 * current selection or at the cursor, and a hit becomes the new selection. Because that selection
 * sets the next step's origin, repeated calls walk from match to match with no other search state.
 * The view scrolls only if the match starts outside it.
 */
#include "terminal/search.hpp"

#include <re2/re2.h>
#include <utf8proc.h>

#include "terminal/session.hpp"
#include "terminal/text_scan.hpp"

namespace brisklane::terminal {

namespace {

bool is_ascii_punctuation(char c) {
  return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
         (c >= 0x7B && c <= 0x7E);
}

// The cell after `p` in reading order, the scrollback's first after the
// grid's last.
vt::Point step_forward(const vt::Terminal& term, vt::Point p) {
  if (++p.column < term.columns()) return p;
  p.column = 0;
  if (++p.line > term.bottommost_line()) p.line = term.topmost_line();
  return p;
}

vt::Point step_backward(const vt::Terminal& term, vt::Point p) {
  if (--p.column >= 0) return p;
  p.column = term.columns() - 1;
  if (--p.line < term.topmost_line()) p.line = term.bottommost_line();
  return p;
}

}  // namespace

std::string escape_search_query(std::string_view query) {
  std::string out;
  out.reserve(query.size() * 2);
  for (char c : query) {
    // Only punctuation is escaped: a backslash before a letter or digit could form a class such as
    // \d.
    if (is_ascii_punctuation(c)) out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

bool search_is_case_sensitive(std::string_view query) {
  std::size_t i = 0;
  while (i < query.size()) {
    auto d = text::decode_one(query, i);
    if (!d) {
      // An undecodable byte is skipped alone, so the scan still advances.
      ++i;
      continue;
    }
    if (utf8proc_isupper(utf8proc_int32_t(d->cp))) return true;
    i += d->len;
  }
  return false;
}

bool search_terminal(vt::Terminal& term, std::string_view query, bool backward) {
  if (query.empty()) return false;
  re2::RE2::Options options;
  options.set_case_sensitive(search_is_case_sensitive(query));
  options.set_log_errors(false);
  const re2::RE2 regex(escape_search_query(query), options);
  if (!regex.ok()) return false;

  vt::Point origin;
  // Starting inside the selection could find the same match again.
  if (auto range = term.selection_range()) {
    origin = backward ? step_backward(term, range->start) : step_forward(term, range->end);
  } else {
    origin = term.cursor().point;
  }
  auto match =
      term.search(regex, origin, backward ? vt::Direction::Backward : vt::Direction::Forward);
  if (!match) return false;

  term.start_selection(vt::SelectionType::Simple, match->start, vt::Side::Left);
  term.update_selection(match->end, vt::Side::Right);
  // Scrollback lines are negative: with 24 rows and offset 10, lines -10 to 13 are visible.
  const int top = -term.display_offset();
  const int bottom = top + term.rows() - 1;
  const int line = match->start.line;
  if (line < top) {
    term.set_display_offset(std::min(term.history_size(), -line));
  } else if (line > bottom) {
    term.set_display_offset(std::max(0, term.rows() - 1 - line));
  }
  return true;
}

bool search_grid(TerminalSession& session, std::string_view query, bool backward) {
  // Held until return, so search, selection and scrolling happen under one lock.
  auto term = session.term->lock();
  return search_terminal(*term, query, backward);
}

}  // namespace brisklane::terminal
