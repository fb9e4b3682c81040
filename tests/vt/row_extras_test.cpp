// A row's side table against a plain map of column -> marks, through the
// edits that move, drop and reuse entries, with more entries than fit in one
// chunk.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "vt/grid.hpp"
#include "vt/row.hpp"

namespace brisklane::vt {
namespace {

constexpr int kCols = 40;
using Model = std::map<int, std::u32string>;

// Marks every third column from `from`: 14 entries on a 40-column row.
void mark(Row& row, Model& model, int from = 0) {
  for (int c = from; c < row.size(); c += 3) {
    row.raw(c) = Cell::with_char(Cell{}, U'a' + char32_t(c % 26));
    const std::u32string marks(size_t(1 + c % 5), char32_t(0x300 + c));  // some past inline
    row.extra_for(c).combining = marks;
    model[c] = marks;
  }
}

void expect_same(const Row& row, const Model& model, const std::string& step) {
  SCOPED_TRACE(step);
  size_t seen = 0;
  for (int c = 0; c < row.size(); ++c) {
    const CellExtra* e = row.extra(c);
    auto it = model.find(c);
    if (it == model.end()) {
      EXPECT_EQ(e, nullptr) << "column " << c;
      EXPECT_FALSE(row[c].has_extra()) << "column " << c;
      continue;
    }
    ++seen;
    ASSERT_NE(e, nullptr) << "column " << c;
    EXPECT_TRUE(row[c].has_extra()) << "column " << c;
    EXPECT_EQ(e->column, c);
    EXPECT_EQ(e->combining, it->second) << "column " << c;
  }
  EXPECT_EQ(seen, model.size());
  EXPECT_EQ(row.extras().size(), model.size());
  size_t iterated = 0;
  for (const CellExtra& e : row.extras()) {
    EXPECT_TRUE(model.count(e.column)) << "entry for column " << e.column;
    ++iterated;
  }
  EXPECT_EQ(iterated, model.size());
}

// The model's column shift for cells moved within [col, right].
Model shifted(const Model& m, int col, int right, int by, int drop_from, int drop_to) {
  Model out;
  for (const auto& [c, marks] : m) {
    if (c >= drop_from && c < drop_to) continue;
    out[c >= col && c <= right ? c + by : c] = marks;
  }
  return out;
}

struct Step {
  const char* name;
  std::function<void(Row&, Model&)> apply;
};

TEST(RowExtras, EditsKeepEntriesWithTheirCells) {
  const Cell blank;
  const Step steps[] = {
      {"mark", [](Row& r, Model& m) { mark(r, m); }},
      {"drop one",
       [](Row& r, Model& m) {
         r.drop_extra(9);
         m.erase(9);
       }},
      {"overwrite one",
       [&](Row& r, Model& m) {
         r.set(3, Cell::with_char(Cell{}, U'z'));
         m.erase(3);
       }},
      {"insert 4 at 10 within 30",
       [&](Row& r, Model& m) {
         r.insert_cells(10, 4, 30, blank);
         m = shifted(m, 10, 30, 4, 27, 31);
       }},
      {"delete 5 at 2 within 39",
       [&](Row& r, Model& m) {
         r.delete_cells(2, 5, 39, blank);
         m = shifted(m, 7, 39, -5, 2, 7);
       }},
      {"fill 12..20",
       [&](Row& r, Model& m) {
         r.fill(12, 20, blank);
         m = shifted(m, 0, -1, 0, 12, 20);
       }},
      {"narrow to 25",
       [&](Row& r, Model& m) {
         r.resize(25, blank);
         m = shifted(m, 0, -1, 0, 25, kCols);
       }},
      {"widen back", [&](Row& r, Model&) { r.resize(kCols, blank); }},
      {"reset",
       [&](Row& r, Model& m) {
         r.reset(blank);
         m.clear();
       }},
      {"mark again", [](Row& r, Model& m) { mark(r, m, 1); }},
      {"copy",
       [](Row& r, Model&) {
         const Row copy = r;
         r = Row(kCols);
         r = copy;
       }},
      {"copy cells of another row",
       [](Row& r, Model& m) {
         Row other(kCols);
         Model om;
         mark(other, om, 2);
         r.copy_cells(other, 0, 10);
         for (int c = 0; c <= 10; ++c) m.erase(c);
         for (const auto& [c, marks] : om)
           if (c <= 10) m[c] = marks;
       }},
  };
  Row row(kCols);
  Model model;
  for (const Step& s : steps) {
    s.apply(row, model);
    expect_same(row, model, s.name);
  }
}

// Marks held in place and on the heap, through the copies, moves and swaps the
// side table does, against the plain string they should equal.
TEST(RowExtras, CombiningMarksHoldWhatWasPushed) {
  for (size_t n : {size_t(0), size_t(1), CombiningMarks::kInline, CombiningMarks::kInline + 1,
                   kMaxCombining, kMaxCombining + 5}) {
    SCOPED_TRACE(n);
    std::u32string want;
    CombiningMarks m;
    for (size_t i = 0; i < n; ++i) {
      want.push_back(char32_t(0x300 + i));
      m.push_back(char32_t(0x300 + i));
    }
    EXPECT_EQ(m, want);
    EXPECT_EQ(m.size(), n);
    CombiningMarks copy = m;
    EXPECT_EQ(copy, want);
    CombiningMarks other(std::u32string_view(U"\u0301\u0302"));
    other.swap(copy);
    EXPECT_EQ(other, want);
    EXPECT_EQ(copy, U"\u0301\u0302");
    CombiningMarks moved = std::move(other);
    EXPECT_EQ(moved, want);
    EXPECT_TRUE(other.empty());  // NOLINT(bugprone-use-after-move): it must be empty
    // Cleared and refilled in place, as a reused side-table slot is.
    moved.clear();
    EXPECT_TRUE(moved.empty());
    moved.push_back(U'\u0308');
    EXPECT_EQ(moved, U"\u0308");
    moved = want;
    EXPECT_EQ(moved, want);
    EXPECT_EQ(std::u32string(moved.begin(), moved.end()), want);
  }
}

TEST(RowExtras, AResetRowRefillsWithoutNewChunks) {
  Row row(kCols);
  Model model;
  mark(row, model);
  const size_t chunks = row.extras().chunks();
  ASSERT_GT(chunks, 1u);
  for (int i = 0; i < 3; ++i) {
    row.reset(Cell{});
    model.clear();
    mark(row, model, i % 3);
    expect_same(row, model, "refill");
  }
  EXPECT_EQ(row.extras().chunks(), chunks);
}

// A ring slot that once held a line with many marks must not keep that much
// side-table space for every later line that passes through it into history.
TEST(RowExtras, HistoryRowsKeepOnlyTheSpaceTheirEntriesUse) {
  Grid grid(kCols, 2, 4);
  Model wide;
  mark(grid.line(0), wide);  // 14 entries: two chunks
  ASSERT_EQ(grid.line(0).extras().chunks(), 2u);
  grid.line(0).reset(Cell{});
  const Model few = {{0, U"\u0301"}, {1, U"\u0301"}, {2, U"\u0301"}};
  for (const auto& [c, marks] : few) {
    grid.line(0).raw(c) = Cell::with_char(Cell{}, U'x');
    grid.line(0).extra_for(c).combining = marks;
  }
  grid.line(1).extra_for(5).combining = U"\u0302";
  grid.line(1).drop_extra(5);  // a table left empty
  grid.scroll_into_history(2, Cell{});
  ASSERT_EQ(grid.history_size(), 2);
  expect_same(grid.line(-2), few, "history row with marks");
  EXPECT_EQ(grid.line(-2).extras().chunks(), 1u);
  EXPECT_EQ(grid.line(-1).extras().chunks(), 0u);
  // Written again after the ring turns, the slots fill as before.
  for (int i = 0; i < 6; ++i) {
    Model m;
    grid.line(0).reset(Cell{});
    mark(grid.line(0), m, i % 3);
    expect_same(grid.line(0), m, "refilled after turning");
    grid.scroll_into_history(1, Cell{});
    expect_same(grid.line(-1), m, "pushed again");
  }
}

TEST(RowExtras, MovedFromAndSwappedRowsHoldWhatTheyShould) {
  Row a(kCols), b(kCols);
  Model ma, mb;
  mark(a, ma);
  mark(b, mb, 1);
  a.swap(b);
  expect_same(a, mb, "swapped a");
  expect_same(b, ma, "swapped b");
  Row c = std::move(a);
  expect_same(c, mb, "moved to");
  EXPECT_EQ(a.extras().size(), 0u);  // NOLINT(bugprone-use-after-move): it must be empty
}

}  // namespace
}  // namespace brisklane::vt
