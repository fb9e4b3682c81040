// Every change to what a view row shows gives it a new stamp, so a snapshot
// taker that recopies only rows with new stamps never keeps a stale row; and
// a write to one row leaves the other rows' stamps alone.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "vt/terminal.hpp"

namespace brisklane::vt {
namespace {

// Everything a row holds, for telling whether it changed.
std::string image(const Row& row) {
  std::string s;
  for (int c = 0; c < row.size(); ++c) {
    const Cell& cell = row[c];
    // The separators keep neighbouring numbers apart. Without them 9 then 71 and 97 then 1 would
    // give the same text.
    s += std::to_string(cell.ch()) + "/" + std::to_string(cell.flags()) + "/" +
         std::to_string(cell.fg().bits()) + "/" + std::to_string(cell.bg().bits()) + "/" +
         std::to_string(int(cell.underline()));
    if (const CellExtra* e = row.extra(c)) {
      // Of a link only the address goes in, so two cells whose links differ just in id look equal
      // here.
      s += "+" + std::to_string(e->underline_color.bits()) + (e->link ? e->link->uri : "");
      for (char32_t z : e->combining) s += std::to_string(z) + ",";
    }
    s += ";";
  }
  // The wrap flag is part of the row's state, so a row that starts or stops wrapping counts as
  // changed even when its cells are the same.
  return s + (row.wrapped() ? "W" : "");
}

// Parallel lists indexed by view row, 0 at the top. They hold copies, so a view taken earlier
// stays valid for comparison after the terminal changes.
struct View {
  std::vector<std::string> images;
  std::vector<std::uint64_t> stamps;
};

View view_of(const Terminal& t) {
  View v;
  // Reads the rows as displayed, which are history rows when the view is scrolled back.
  const RenderableView r = t.renderable();
  for (int row = 0; row < r.rows; ++row) {
    v.images.push_back(image(r.row(row)));
    v.stamps.push_back(r.row(row).take_stamp());
  }
  return v;
}

// A 10x6 terminal with history and text on every row.
void fill(Terminal& t) {
  for (int i = 0; i < 9; ++i) t.advance("line " + std::to_string(i) + "\r\n");
  // The pen is reset so that cases start writing with default colours, while the bottom row keeps
  // a coloured stretch.
  t.advance("\x1b[44mlast\x1b[0m");
}

struct Case {
  const char* name;
  std::function<void(Terminal&)> act;
  // Counts from 0, while the cursor sequences count from 1: a case that writes at row 2 has 1
  // here. Left at -1, the stamps of unchanged rows are not checked.
  int only_row = -1;  // when >= 0: the one row whose stamp may change
  // For state that must already be on screen in the first view. Leaving the alternate screen needs
  // it entered before, and erasing history shows only if the view is scrolled back, there by all
  // four history lines.
  std::function<void(Terminal&)> prepare = nullptr;  // before the view is first read
};

void feed(Terminal& t, const char* bytes) {
  t.advance(bytes);
}

// Built once on the first call and shared by reference. The actions keep no state of their own;
// each works on the terminal passed to it.
const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      {"print ascii", [](Terminal& t) { feed(t, "\x1b[2;3Hxy"); }, 1},
      {"print wide and combining",
       [](Terminal& t) {
         // A wide character in columns 0 and 1, then e with a combining accent. The literal is
         // split because the e would otherwise be taken as another digit of \xAD.
         feed(t,
              "\x1b[3;1H\xE4\xB8\xAD"
              "e\xCC\x81");
       },
       2},
      {"combining mark alone", [](Terminal& t) { feed(t, "\x1b[2;2H\xCC\x81"); }, 1},
      {"overwrite a wide half", [](Terminal& t) { feed(t, "\x1b[3;1H\xE4\xB8\xAD\x1b[3;2Hz"); }},
      {"hyperlink", [](Terminal& t) { feed(t, "\x1b[4;1H\x1b]8;;http://a/\x07L\x1b]8;;\x07"); }, 3},
      {"underline colour", [](Terminal& t) { feed(t, "\x1b[5;1H\x1b[4;58;5;3mU\x1b[0m"); }, 4},
      {"soft wrap", [](Terminal& t) { feed(t, "\x1b[6;1H0123456789ab"); }},
      {"erase in line, right", [](Terminal& t) { feed(t, "\x1b[2;3H\x1b[K"); }, 1},
      {"erase in line, left", [](Terminal& t) { feed(t, "\x1b[2;3H\x1b[1K"); }, 1},
      {"erase in line, all with colour", [](Terminal& t) { feed(t, "\x1b[2;3H\x1b[41m\x1b[2K"); },
       1},
      {"erase characters", [](Terminal& t) { feed(t, "\x1b[3;1H\x1b[3X"); }, 2},
      {"erase below", [](Terminal& t) { feed(t, "\x1b[3;4H\x1b[J"); }},
      {"erase above", [](Terminal& t) { feed(t, "\x1b[3;4H\x1b[1J"); }},
      {"erase screen", [](Terminal& t) { feed(t, "\x1b[2J"); }},
      {"erase screen and history", [](Terminal& t) { feed(t, "\x1b[3J"); }, -1,
       [](Terminal& t) { t.scroll_display(4); }},
      {"insert characters", [](Terminal& t) { feed(t, "\x1b[3;1H\x1b[2@"); }, 2},
      {"delete characters", [](Terminal& t) { feed(t, "\x1b[3;1H\x1b[2P"); }, 2},
      {"insert lines", [](Terminal& t) { feed(t, "\x1b[2;1H\x1b[2L"); }},
      {"delete lines", [](Terminal& t) { feed(t, "\x1b[2;1H\x1b[2M"); }},
      {"scroll up", [](Terminal& t) { feed(t, "\x1b[2S"); }},
      {"scroll down", [](Terminal& t) { feed(t, "\x1b[2T"); }},
      {"scroll region up", [](Terminal& t) { feed(t, "\x1b[2;4r\x1b[4;1H\n\n\x1b[r"); }},
      {"scroll region down", [](Terminal& t) { feed(t, "\x1b[2;4r\x1b[2;1H\x1bM\x1b[r"); }},
      {"scroll region with margins",
       [](Terminal& t) {
         // Deletes a line only inside columns 3 to 6 of rows 2 to 5, so rows change in part. The
         // margins are cleared before mode 69 goes off, since without that mode the same sequence
         // saves the cursor instead.
         feed(t, "\x1b[?69h\x1b[3;6s\x1b[2;5r\x1b[2;3H\x1b[M\x1b[r\x1b[s\x1b[?69l");
       }},
      {"newline at the bottom", [](Terminal& t) { feed(t, "\x1b[6;1H\nnew"); }},
      {"index into history",
       [](Terminal& t) {
         // Split so that D is not read as a hex digit of \x1b. Two indexes on the bottom row push
         // two lines into history.
         feed(t,
              "\x1b[6;1H\x1b"
              "D\x1b"
              "D");
       }},
      {"reverse index at the top", [](Terminal& t) { feed(t, "\x1b[1;1H\x1bM"); }},
      {"alignment test", [](Terminal& t) { feed(t, "\x1b#8"); }},
      {"repeat", [](Terminal& t) { feed(t, "\x1b[3;1Hq\x1b[5b"); }, 2},
      {"alternate screen in", [](Terminal& t) { feed(t, "\x1b[?1049h"); }},
      {"alternate screen out", [](Terminal& t) { feed(t, "\x1b[?1049l"); }, -1,
       [](Terminal& t) { feed(t, "\x1b[?1049hALT\x1b[2;1Hmore"); }},
      {"alternate screen, 47", [](Terminal& t) { feed(t, "\x1b[?47hX\x1b[?47l\x1b[?47h"); }},
      {"reset",
       [](Terminal& t) {
         // Split for the same reason: c is a hex digit too.
         feed(t,
              "\x1b"
              "c");
       }},
      {"resize narrower (reflow)", [](Terminal& t) { t.resize(6, 6); }},
      {"resize wider (reflow)",
       [](Terminal& t) {
         // Sixteen characters wrap as 10 and 6 at this width, and at 14 columns the line reflows
         // to 14 and 2.
         feed(t, "\x1b[6;1H0123456789abcdef");
         t.resize(14, 6);
       }},
      {"resize taller", [](Terminal& t) { t.resize(10, 9); }},
      {"resize shorter", [](Terminal& t) { t.resize(10, 3); }},
      {"scroll the view back", [](Terminal& t) { t.scroll_display(2); }},
      {"scroll the view to the top", [](Terminal& t) { t.scroll_display_to_top(); }},
      {"scroll back, then write",
       [](Terminal& t) {
         // Scrolled back by one, screen row 0 is at view row 1 when the write comes, so screen and
         // view rows no longer match.
         t.scroll_display(1);
         feed(t, "\x1b[1;1Hchanged");
       }},
      {"smaller scrollback",
       [](Terminal& t) {
         // The view is three lines back when history is cut from four lines to one, so it can't go
         // on showing the same rows.
         t.scroll_display(3);
         t.set_scrollback(1);
       }},
  };
  return all;
}

TEST(RowStamp, EveryChangeToAViewRowGivesItANewStamp) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    // A new terminal for each case, so modes, margins or scroll position left by one case can't
    // affect the next.
    Terminal t(TerminalConfig{.columns = 10, .rows = 6, .scrollback = 50});
    fill(t);
    // Must run before the first view is taken, or its own changes would count as the action's.
    if (c.prepare) c.prepare(t);
    const View before = view_of(t);
    c.act(t);
    const View after = view_of(t);
    bool any = false;
    for (size_t r = 0; r < after.images.size(); ++r) {
      // After growing from 6 rows to 9, rows 6 to 8 have no earlier counterpart. The bounds checks
      // count them as changed in content and in stamp, so they pass.
      const bool same_content = r < before.images.size() && before.images[r] == after.images[r];
      const bool same_stamp = r < before.stamps.size() && before.stamps[r] == after.stamps[r];
      any = any || !same_content || after.images.size() != before.images.size();
      // One direction only: changed content needs a new stamp, but a new stamp on unchanged
      // content is just extra copying and passes here.
      if (!same_content) {
        EXPECT_FALSE(same_stamp) << "row " << r;
      }
      // The stricter half, for cases that name their row: a stamp that changed anywhere else
      // fails, even though the content check would allow it.
      if (c.only_row >= 0 && int(r) != c.only_row) {
        EXPECT_TRUE(same_stamp) << "row " << r;
      }
    }
    // Keeps a case from passing for nothing. If its action had no visible effect, the stamp checks
    // above would prove little.
    EXPECT_TRUE(any) << "the case changes nothing on screen";
  }
}

TEST(RowStamp, SameContentKeepsItsStampWhereverItMoves) {
  // Four lines with no newline after the last fill the view exactly and leave history empty.
  Terminal t(TerminalConfig{.columns = 10, .rows = 4, .scrollback = 50});
  t.advance("a\r\nb\r\nc\r\nd");
  const View before = view_of(t);
  EXPECT_EQ(view_of(t).stamps, before.stamps);  // nothing written: nothing new
  t.advance("\r\n");                            // one line into history
  const View after = view_of(t);
  // "a" has gone into history and b, c and d each moved up one, so new row 0 is compared with old
  // row 1. The loop stops one short because the bottom row is new and has no earlier stamp to
  // match.
  for (size_t r = 0; r + 1 < after.stamps.size(); ++r)
    EXPECT_EQ(after.stamps[r], before.stamps[r + 1]) << "row " << r;
  // Stamps are unique: every row's differs from every other's.
  for (size_t a = 0; a < after.stamps.size(); ++a)
    for (size_t b = a + 1; b < after.stamps.size(); ++b)
      EXPECT_NE(after.stamps[a], after.stamps[b]);
}

}  // namespace
}  // namespace brisklane::vt
