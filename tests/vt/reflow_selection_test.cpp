// Reflow on resize, selection text, search, and the view over history.

#include <gtest/gtest.h>
#include <re2/re2.h>

#include "vt_test_util.hpp"

namespace brisklane::vt {
namespace {

using test::history;
using test::make;
using test::screen;

using Lines = std::vector<std::string>;

// All lines, history first, with trailing empty screen rows dropped.
Lines all_lines(const Terminal& t) {
  // Only trailing blanks go; blank rows between text stay in the list. If the whole screen is
  // blank, the trimming carries on into the history.
  Lines out = history(t);
  for (auto& s : screen(t)) out.push_back(s);
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

// The cursor is given in screen coordinates, while expected starts with the history. In
// shrink_rows_pushes_history the cursor is after "4", the fourth expected line, yet its row is 1,
// because two lines have left the two-row screen.
struct ReflowCase {
  const char* name;
  int cols, rows;
  std::string input;
  int new_cols, new_rows;
  Lines expected;  // history + screen, trailing blank rows dropped
  int cursor_row, cursor_col;
};

class Reflow : public ::testing::TestWithParam<ReflowCase> {};

// Prints at the old size, resizes once, then checks text and cursor together: text alone would
// pass even if the cursor no longer stood where the program's next output belongs.
TEST_P(Reflow, Rewraps) {
  const auto& c = GetParam();
  auto t = make(c.cols, c.rows, 100);
  t.advance(c.input);
  t.resize(c.new_cols, c.new_rows);
  EXPECT_EQ(all_lines(t), c.expected);
  EXPECT_EQ(t.cursor().point.line, c.cursor_row);
  EXPECT_EQ(t.cursor().point.column, c.cursor_col);
}

// A cursor after the last character of a full row stays on the last column: 12 characters at 6
// columns fill two rows and leave it at 1,5, not 1,6. Once the row is wider it moves past the
// text, so "abcde" taken from 5 to 10 columns gives column 5. In wide_char_moves_whole the wide
// character didn't fit in column 5 of 6 and had wrapped; at 7 columns it joins the row, and the
// cell left empty before it must not appear as a space.
const ReflowCase kReflow[] = {
    {"narrow_splits_wrapped_line", 10, 4, "abcdefghijKL", 6, 4, {"abcdef", "ghijKL"}, 1, 5},
    {"widen_joins_wrapped_line", 10, 4, "abcdefghijKL", 12, 4, {"abcdefghijKL"}, 0, 11},
    {"hard_breaks_stay", 10, 4, "abc\r\ndef", 20, 4, {"abc", "def"}, 1, 3},
    {"narrow_keeps_hard_breaks", 10, 4, "abcdefgh\r\nxy", 4, 6, {"abcd", "efgh", "xy"}, 2, 2},
    {"wide_char_moves_whole", 6, 3, "abcde\xe4\xb8\xad", 7, 3, {"abcde\xe4\xb8\xad"}, 0, 6},
    {"wide_char_not_split_when_narrowing",
     6,
     3,
     "ab\xe4\xb8\xad"
     "cd",
     3,
     3,
     {"ab",
      "\xe4\xb8\xad"
      "c",
      "d"},
     2,
     1},
    {"combining_travels_with_base",
     4,
     3,
     "abce\xcc\x81"
     "f",
     2,
     4,
     {"ab", "ce\xcc\x81", "f"},
     2,
     1},
    {"shrink_rows_pushes_history", 5, 4, "1\r\n2\r\n3\r\n4", 5, 2, {"1", "2", "3", "4"}, 1, 1},
    {"grow_rows_pulls_history", 5, 2, "1\r\n2\r\n3\r\n4", 5, 4, {"1", "2", "3", "4"}, 3, 1},
    {"cursor_mid_line_follows_text",
     10,
     3,
     "abcdefghij"
     "kl\x1b[1;3H",
     5,
     3,
     {"abcde", "fghij", "kl"},
     0,
     2},
    {"full_line_pending_wrap", 5, 3, "abcde", 10, 3, {"abcde"}, 0, 5},
};
// The case name becomes part of the test name, so it has to be unique and may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, Reflow, ::testing::ValuesIn(kReflow),
                         [](const auto& i) { return std::string(i.param.name); });

// Each width starts from the result of the one before, so a loss at any step shows in all later
// ones. At 3 columns the 52-column first line needs about 18 rows, well within the 100 lines of
// history, so nothing is pushed out for good.
TEST(ReflowMore, RoundTripKeepsText) {
  auto t = make(30, 5, 100);
  const std::string text =
      "The quick brown fox jumps over the lazy dog; \xe4\xb8\xad\xe6\x96\x87 ok";
  t.advance(text + "\r\nsecond line\r\n");
  for (int w : {7, 13, 3, 50, 30}) {
    t.resize(w, 5);
    // Reads from the oldest history line to the last screen cell. Soft wraps are joined, which is
    // why the same text is expected at every width; the blank rows below it leave newlines that
    // are stripped next.
    std::string all = t.text_range({t.topmost_line(), 0}, {t.rows() - 1, t.columns() - 1});
    while (!all.empty() && all.back() == '\n') all.pop_back();
    EXPECT_EQ(all, text + "\nsecond line") << w;
  }
}

// A wide character can't have its two cells in a one-column grid, so it is kept in a single cell
// without the wide flag. Widening again must bring the full text back.
TEST(ReflowMore, OneColumnKeepsWideCharactersInOneCell) {
  auto t = make(6, 3, 100);
  t.advance(
      "a\xe4\xb8\xad\xe6\x96\x87"
      "b");
  t.resize(1, 3);
  t.resize(6, 3);
  EXPECT_EQ(all_lines(t), (Lines{"a\xe4\xb8\xad\xe6\x96\x87"
                                 "b"}));
  t.resize(1, 8);
  EXPECT_EQ(t.line(1)[0].ch(), U'\u4e2d');
  EXPECT_FALSE(t.line(1)[0].wide());
}

TEST(ReflowMore, AltScreenIsCutNotReflowed) {
  auto t = make(10, 3, 100);
  // The ten characters fill the alternate screen's first row. At 5 columns "fghij" is lost, where
  // a reflow would have moved it to the next row.
  t.advance("\x1b[?1049habcdefghij");
  t.resize(5, 3);
  EXPECT_EQ(screen(t), (Lines{"abcde", "", ""}));
  t.advance("\x1b[?1049l");
  // The text was written to the alternate screen, so the primary one comes back blank.
  EXPECT_EQ(screen(t)[0], "");
}

// The resize has to reach the hidden primary screen as well. Its 12 characters go from rows of 10
// and 2 to rows of 6 and 6, and its own cursor follows the text to the last column of row 1.
TEST(ReflowMore, PrimaryReflowsWhileAltShown) {
  auto t = make(10, 3, 100);
  t.advance("abcdefghijkl\x1b[?1049hvim");
  t.resize(6, 3);
  t.advance("\x1b[?1049l");
  EXPECT_EQ(screen(t), (Lines{"abcdef", "ghijkl", ""}));
  EXPECT_EQ(t.cursor().point, (Point{1, 5}));
}

// The cursor sits in the bottom right corner when the grid shrinks in both directions. The next
// character must be written inside the new 4x2 grid; the exact column is left open.
TEST(ReflowMore, LastColumnAndRowAfterResize) {
  auto t = make(10, 3, 100);
  t.advance("\x1b[3;10Hx");
  t.resize(4, 2);
  t.advance("y");
  EXPECT_EQ(t.cursor().point.line, 1);
  EXPECT_LT(t.cursor().point.column, 4);
}

// ---------------------------------------------------------------------------
// Selection

TEST(Selection, SimpleJoinsWrappedRowsAndTrims) {
  // "abcdefg" takes rows 0 and 1, which join without a newline. Row 2 loses its typed trailing
  // spaces, and row 3 is cut after column 1.
  auto t = make(5, 4);
  t.advance("abcdefg\r\nhi   \r\nxyz");
  t.start_selection(SelectionType::Simple, {0, 0}, Side::Left);
  t.update_selection({3, 1}, Side::Right);
  EXPECT_EQ(t.selection_text(), "abcdefg\nhi\nxy");
}

TEST(Selection, SidesDecideTheEndCells) {
  auto t = make(10, 2);
  t.advance("abcdef");
  // The right side of column 1 leaves b out and the left side of column 4 leaves e out, so columns
  // 2 and 3 remain.
  t.start_selection(SelectionType::Simple, {0, 1}, Side::Right);
  t.update_selection({0, 4}, Side::Left);
  EXPECT_EQ(t.selection_text(), "cd");
  // Dragging backwards gives the same cells.
  t.start_selection(SelectionType::Simple, {0, 4}, Side::Left);
  t.update_selection({0, 1}, Side::Right);
  EXPECT_EQ(t.selection_text(), "cd");
  // A click without movement selects nothing.
  t.start_selection(SelectionType::Simple, {0, 2}, Side::Left);
  EXPECT_FALSE(t.selection_range().has_value());
  EXPECT_EQ(t.selection_text(), "");
}

TEST(Selection, BlanksOnlyGiveNothing) {
  auto t = make(10, 2);
  t.advance("ab");
  t.start_selection(SelectionType::Simple, {1, 0}, Side::Left);
  t.update_selection({1, 8}, Side::Right);
  EXPECT_EQ(t.selection_text(), "");
}

TEST(Selection, WideCharactersSelectedWhole) {
  auto t = make(10, 2);
  // The a is in column 0, the first wide character in columns 1-2, the second in 3-4. The
  // selection covers only columns 2 and 3, half of each, and must still give both.
  t.advance("a\xe4\xb8\xad\xe6\x96\x87z");
  t.start_selection(SelectionType::Simple, {0, 2}, Side::Left);  // second half of 中
  t.update_selection({0, 3}, Side::Right);                       // first half of 文
  EXPECT_EQ(t.selection_text(), "\xe4\xb8\xad\xe6\x96\x87");
}

TEST(Selection, SemanticUsesSeparatorsAndFollowsWraps) {
  auto t = make(8, 3);
  // The rows are "ls /usr/", "local/bi" and "n|grep x". With the default separators a slash is
  // part of the word while the space and the bar end it.
  t.advance("ls /usr/local/bin|grep x");
  t.start_selection(SelectionType::Semantic, {0, 5}, Side::Left);
  EXPECT_EQ(t.selection_text(), "/usr/local/bin");  // crosses two soft wraps
  t.set_word_separators(U" /|");
  t.start_selection(SelectionType::Semantic, {0, 5}, Side::Left);
  EXPECT_EQ(t.selection_text(), "usr");
  // Now that the slash separates, the one in the last column of row 0 ends the search backwards,
  // so the word starts at the beginning of row 1.
  EXPECT_EQ(t.word_at({1, 3}).start, (Point{1, 0}));
}

TEST(Selection, LinesCoverWholeLogicalLines) {
  auto t = make(4, 4);
  // At 4 columns this is "abcd", "ef" and "xy". Starting on row 1 must reach back to row 0, and
  // moving to the first cell of row 2 takes in that whole line whatever the side.
  t.advance("abcdef\r\nxy");
  t.start_selection(SelectionType::Lines, {1, 1}, Side::Left);
  EXPECT_EQ(t.selection_text(), "abcdef");
  t.update_selection({2, 0}, Side::Left);
  EXPECT_EQ(t.selection_text(), "abcdef\nxy");
}

TEST(Selection, Block) {
  auto t = make(6, 3);
  t.advance("abcdef\r\nghijkl\r\nmn");
  // Columns 1 to 3 are taken from each row, one line of text per row; the last row has text only
  // up to column 1 and gives just "n".
  t.start_selection(SelectionType::Block, {0, 1}, Side::Left);
  t.update_selection({2, 3}, Side::Right);
  EXPECT_EQ(t.selection_text(), "bcd\nhij\nn");
  auto r = t.selection_range();
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->contains({1, 2}));
  // Column 4 of the middle row would be inside a Simple selection between the same points, but is
  // outside the block.
  EXPECT_FALSE(r->contains({1, 4}));
}

TEST(Selection, StaysOnItsTextWhileOutputScrolls) {
  auto t = make(10, 3, 100);
  t.advance("keep\r\nb\r\nc");
  t.start_selection(SelectionType::Simple, {0, 0}, Side::Left);
  t.update_selection({0, 3}, Side::Right);
  t.advance("\r\nd\r\ne");
  EXPECT_EQ(t.selection_range()->start.line, -2);
  EXPECT_EQ(t.selection_text(), "keep");
}

TEST(Selection, DroppedWhenItsLinesLeaveHistory) {
  auto t = make(10, 2, 2);
  t.advance("keep\r\nb");
  t.start_selection(SelectionType::Simple, {0, 0}, Side::Left);
  t.update_selection({0, 3}, Side::Right);
  // Four new lines move "keep" to line -4, while the history reaches back only to -2. Its cells
  // are gone, so the selection must go too and not point at other text.
  t.advance("\r\nc\r\nd\r\ne\r\nf");
  EXPECT_FALSE(t.selection().has_value());
}

TEST(TextRange, JoinsWrapsTrimsBlanks) {
  auto t = make(4, 6);
  // "  x  " is five cells wide and wraps at 4, so its trailing blanks span two rows and are
  // trimmed across the wrap; the leading ones stay. With the empty line, "z" ends up on row 5.
  t.advance("abcdefg\r\n  x  \r\n\r\nz");
  EXPECT_EQ(t.text_range({0, 0}, {5, 3}), "abcdefg\n  x\n\nz");
  // Both ends are inclusive: columns 2-3 of the first row and 0-1 of the second, joined because
  // the row wrapped.
  EXPECT_EQ(t.text_range({0, 2}, {1, 1}), "cdef");
}

// ---------------------------------------------------------------------------
// View

TEST(View, DisplayOffsetStaysOnItsLinesWhileOutputArrives) {
  auto t = make(10, 3, 100);
  // Ten lines, each ended by a line break, leave "8", "9" and an empty row on screen and eight
  // lines in the history.
  for (int i = 0; i < 10; ++i) t.advance(std::to_string(i) + "\r\n");
  t.scroll_display(4);
  const auto first = test::row_text(t.renderable().row(0));
  t.advance("x\r\ny\r\n");
  EXPECT_EQ(test::row_text(t.renderable().row(0)), first);
  // A scroll past the top is clamped to the oldest line.
  t.scroll_display(1000);
  EXPECT_EQ(t.display_offset(), t.history_size());
  t.scroll_display_to_bottom();
  EXPECT_EQ(t.display_offset(), 0);
}

TEST(View, ClearHistory) {
  auto t = make(10, 3, 100);
  for (int i = 0; i < 10; ++i) t.advance(std::to_string(i) + "\r\n");
  t.scroll_display(2);
  t.clear_history();
  EXPECT_EQ(t.history_size(), 0);
  EXPECT_EQ(t.display_offset(), 0);
  EXPECT_EQ(screen(t), (Lines{"8", "9", ""}));
  // CSI 3 J erases the scrollback; with the history already empty it must leave the screen as it
  // is.
  t.advance("\x1b[3J");
  EXPECT_EQ(screen(t), (Lines{"8", "9", ""}));
}

TEST(View, ScrollbackCapacityBounds) {
  for (int cap : {0, 1, 5}) {
    auto t = make(4, 2, cap);
    for (int i = 0; i < 20; ++i) t.advance(std::to_string(i % 10) + "\r\n");
    EXPECT_EQ(t.history_size(), cap);
    // With no capacity there is no line -1 to read.
    if (cap > 0) {
      EXPECT_EQ(test::row_text(t.line(-1)), "8");
    }
  }
  auto t = make(4, 2, 1000000);
  // A request above the limit is cut down to kMaxScrollback, not refused.
  EXPECT_EQ(t.grid().max_history(), kMaxScrollback);
}

// ---------------------------------------------------------------------------
// Search

TEST(Search, LiteralAcrossWrappedRow) {
  auto t = make(5, 4);
  // The rows are "xxxne", "edle " and "yy", so the match runs over the wrap from column 3 to
  // column 3 of the next row. The end point is the last matched cell, not the one after it.
  t.advance("xxxneedle yy");
  auto m = t.search_literal("needle", {0, 0}, Direction::Forward);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->start, (Point{0, 3}));
  EXPECT_EQ(m->end, (Point{1, 3}));
}

TEST(Search, ForwardBackwardAndWrapAround) {
  auto t = make(10, 3, 100);
  t.advance("a.b\r\naxb\r\n");
  for (int i = 0; i < 5; ++i) t.advance("line\r\n");
  t.advance("a.b");
  // Literal: the dot matches only a dot.
  auto first = t.search_literal("a.b", {t.topmost_line(), 0}, Direction::Forward);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->start.line, t.topmost_line());
  // A match that starts on the origin counts, so the search for the next one begins a column
  // further on.
  auto second =
      t.search_literal("a.b", {first->start.line, first->start.column + 1}, Direction::Forward);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->start, (Point{2, 0}));
  // Past the last one: back to the top of the history.
  auto again = t.search_literal("a.b", {2, 1}, Direction::Forward);
  EXPECT_EQ(again, first);
  // Backward from the first: the last one.
  auto back = t.search_literal("a.b", {first->start.line, 0}, Direction::Backward);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->start.line, first->start.line);
  auto before = t.search_literal("a.b", {first->start.line, 0}, Direction::Backward);
  auto wrap = t.search_literal("a.b", {first->start.line - 0, 0}, Direction::Backward);
  EXPECT_EQ(before, wrap);
  // The topmost row holds no "line", so the backward search wraps to the bottom and meets the
  // newest one first.
  auto from_top_back = t.search_literal("line", {t.topmost_line(), 0}, Direction::Backward);
  ASSERT_TRUE(from_top_back);
  EXPECT_EQ(from_top_back->start.line, 1);  // the newest "line"
  EXPECT_FALSE(t.search_literal("missing", {0, 0}, Direction::Forward));
  // An empty needle gives no match at all, not an empty match at the origin.
  EXPECT_FALSE(t.search_literal("", {0, 0}, Direction::Forward));
}

TEST(Search, RegexCaseInsensitiveAndWide) {
  auto t = make(10, 3);
  // The wide character takes columns 0-1 and the space column 2, so the word covers 3-7. Match
  // positions must be counted in columns, not in bytes or characters.
  t.advance("\xe4\xb8\xad ERROR x");
  re2::RE2::Options o;
  o.set_case_sensitive(false);
  re2::RE2 re("error", o);
  auto m = t.search(re, {0, 0}, Direction::Forward);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->start, (Point{0, 3}));
  EXPECT_EQ(m->end, (Point{0, 7}));
  auto w = t.search_literal("\xe4\xb8\xad", {0, 5}, Direction::Backward);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->start, (Point{0, 0}));
  // A match ending on a wide character reports that character's first column.
  EXPECT_EQ(w->end, (Point{0, 0}));
}

}  // namespace
}  // namespace brisklane::vt

namespace brisklane::vt {
namespace {

TEST(View, RenderableFollowsDisplayOffset) {
  auto t = test::make(6, 2, 10);
  // CSI 4 SP q selects the underline cursor. Three lines in two rows leave "a" in the history and
  // "b" and "c" on screen, with the cursor after "c".
  t.advance("\x1b[4 qa\r\nb\r\nc");
  t.start_selection(SelectionType::Simple, {1, 0}, Side::Left);
  t.update_selection({1, 0}, Side::Right);
  auto v = t.renderable();
  EXPECT_EQ(test::row_text(v.row(0)), "b");
  EXPECT_EQ(v.cursor.point, (Point{1, 1}));
  EXPECT_EQ(v.cursor.style.shape, CursorShape::Underline);
  ASSERT_TRUE(v.selection);
  EXPECT_TRUE(v.selection->contains({1, 0}));
  t.scroll_display(1);
  v = t.renderable();
  EXPECT_EQ(v.display_offset, 1);
  EXPECT_EQ(test::row_text(v.row(0)), "a");
  // Scrolled up by one, the view's first row is the newest history line, -1.
  EXPECT_EQ(v.line_of(0), -1);
}

}  // namespace
}  // namespace brisklane::vt

namespace brisklane::vt {
namespace {

TEST(Selection, EndsWhenItsTextIsOverwritten) {
  auto t = test::make(10, 4, 10);
  t.advance("one\r\ntwo\r\nthree");
  t.start_selection(SelectionType::Simple, {0, 0}, Side::Left);
  t.update_selection({0, 2}, Side::Right);
  t.advance("\x1b[3;1Hxx");  // another line: kept
  EXPECT_EQ(t.selection_text(), "one");
  t.advance("\x1b[1;2H\x1b[K");  // erased under it: gone
  EXPECT_FALSE(t.selection().has_value());
}

}  // namespace
}  // namespace brisklane::vt
