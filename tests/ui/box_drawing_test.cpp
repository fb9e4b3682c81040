/*
 * Tests the pixel rectangles that box_glyph computes for line-drawing and block characters in
 * cells of fractional size. Line shapes are painted on a Canvas, a bitmap of lit pixels, and the
 * tests read back rows, columns and connected groups from it. Block characters are compared as
 * rectangles directly. The recurring rule is that cell edges snap to whole pixels the same way in
 * neighbouring cells, so shapes meet without gap or overlap. Many tests run over kSizes or the
 * longer list from all_sizes, in a cell at column 1, row 1, which has neighbours on all four
 * sides.
 */
#include "ui/box_drawing.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace brisklane::ui {
namespace {

// Fractional cell sizes as they come out of real font metrics, and a few
// whole ones; the grid origin is fractional too.
struct CellSize {
  float w, h;
};
constexpr CellSize kSizes[] = {{8.4f, 17.3f}, {9.0f, 18.0f},  {7.2f, 15.6f},  {10.5f, 21.25f},
                               {6.0f, 13.0f}, {16.8f, 34.6f}, {12.6f, 25.9f}, {5.1f, 9.7f}};
constexpr float kOriginX = 10.3f, kOriginY = 10.7f;

// The sizes above and a sweep of arbitrary ones, down to cells too small for
// a double line.
std::vector<CellSize> all_sizes() {
  std::vector<CellSize> out(std::begin(kSizes), std::end(kSizes));
  // The fixed seed gives the same sweep on every run with a given standard library, so a failing
  // size can be reproduced.
  std::mt19937 rng(12345);
  std::uniform_real_distribution<float> w(4.0f, 24.0f), h(8.0f, 48.0f);
  // Braces evaluate from left to right, so the width is drawn before the height and the pairs stay
  // the same.
  for (int i = 0; i < 150; ++i) out.push_back({w(rng), h(rng)});
  return out;
}

CellBounds cell_at(const CellSize& s, int col, int row) {
  return CellBounds::of(kOriginX, kOriginY, s.w, s.h, col, row);
}

// std::round takes halves away from zero, so 48.5 becomes 49. The expectations below need the cell
// edges snapped by this same rule.
int nearest(double v) {
  return static_cast<int>(std::round(v));
}

// A lit-pixel canvas large enough for a 3 × 3 block of the largest cell.
class Canvas {
 public:
  // The largest swept cell is 24 × 48, so three rows from the origin end at 10.7 + 144 = 154.7,
  // which still fits in 160.
  static constexpr int kSize = 160;
  // Lights pixels without regard to alpha, and overlapping rectangles leave no trace, so a
  // double-covered pixel looks like any other.
  void paint(const BoxGlyph& g) {
    for (const auto& r : g) {
      for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x) at(x, y) = 1;
    }
  }
  // Coordinates outside the canvas read as unlit, which lets components() probe all four
  // neighbours of a border pixel without its own range check.
  bool lit(int x, int y) const {
    return x >= 0 && y >= 0 && x < kSize && y < kSize && px_[y * kSize + x];
  }
  // Collects the lit rows of column x in the half-open range from y0 to y1. Returning a set lets
  // two cells' edges be compared pixel for pixel.
  std::set<int> rows_at(int x, int y0, int y1) const {
    std::set<int> out;
    for (int y = y0; y < y1; ++y)
      if (lit(x, y)) out.insert(y);
    return out;
  }
  std::set<int> cols_at(int y, int x0, int x1) const {
    std::set<int> out;
    for (int x = x0; x < x1; ++x)
      if (lit(x, y)) out.insert(x);
    return out;
  }
  // Number of 4-connected groups of lit pixels.
  int components() const {
    // Flood fill with an explicit stack: each unseen lit pixel found by the scan starts a new
    // group, and the inner loop marks the rest of that group. Pixels that touch only at a corner
    // count as two groups, so an unclosed corner shows up as an extra piece.
    std::vector<char> seen(px_.size(), 0);
    int n = 0;
    for (int i = 0; i < kSize * kSize; ++i) {
      if (!px_[i] || seen[i]) continue;
      ++n;
      std::vector<int> stack{i};
      seen[i] = 1;
      while (!stack.empty()) {
        const int p = stack.back();
        stack.pop_back();
        const int x = p % kSize, y = p / kSize;
        const int next[4][2] = {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}};
        for (const auto& q : next) {
          if (!lit(q[0], q[1])) continue;
          const int j = q[1] * kSize + q[0];
          if (!seen[j]) {
            // Marked when pushed, not when popped, so a pixel reached from two neighbours enters
            // the stack once.
            seen[j] = 1;
            stack.push_back(j);
          }
        }
      }
    }
    return n;
  }

 private:
  // A failed EXPECT does not stop the test, so an out-of-range write still has to go somewhere: it
  // lands in the static sink instead of outside the vector.
  char& at(int x, int y) {
    EXPECT_TRUE(x >= 0 && y >= 0 && x < kSize && y < kSize) << x << "," << y;
    static char sink = 0;
    if (x < 0 || y < 0 || x >= kSize || y >= kSize) return sink;
    return px_[y * kSize + x];
  }
  std::vector<char> px_ = std::vector<char>(kSize * kSize, 0);
};

std::string hex(char32_t cp) {
  char buf[16];
  // "U+", at most eight hex digits and the terminator take 11 of the 16 bytes.
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
  return buf;
}

// Takes the list from box_arms itself, so the joining test covers whatever characters have arms.
// The count of 41 checked below keeps that list from shrinking unnoticed.
std::vector<char32_t> line_chars() {
  std::vector<char32_t> out;
  for (char32_t cp = 0x2500; cp < 0x2580; ++cp)
    if (box_arms(cp)) out.push_back(cp);
  return out;
}

TEST(BoxDrawing, WhichCodePointsHaveRules) {
  struct Case {
    char32_t cp;
    bool rule;
  };
  const Case cases[] = {
      {0x2500, true},  {0x2502, true},  {0x250C, true},  {0x253C, true},
      {0x254B, true},  {0x2550, true},  {0x256C, true},  {0x256D, true},
      {0x2577, true},  {0x2580, true},  {0x2588, true},  {0x258F, true},
      {0x2591, true},  {0x2595, true},  {0x24FF, false},  // before the block
      {0x2504, false},                                    // dashed
      {0x250D, false},                                    // mixed light and heavy
      {0x2552, false},                                    // single-double joint
      {0x2571, false},                                    // diagonal
      {0x2578, false},                                    // heavy half line
      {0x2596, false},                                    // quadrants come from the font
      {0x259F, false}, {0x25A0, false}, {U'a', false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(has_box_rule(c.cp), c.rule) << hex(c.cp);
    // The yes-or-no query and the actual lookup must agree for a cell of ordinary size.
    EXPECT_EQ(box_glyph(c.cp, cell_at(kSizes[0], 0, 0)).has_value(), c.rule) << hex(c.cp);
  }
  EXPECT_EQ(line_chars().size(), 41u);
}

// The rounded corners are expected to give the very rectangles of the square ones, in the same
// order.
TEST(BoxDrawing, ArcCornersAreSquareCorners) {
  const std::pair<char32_t, char32_t> pairs[] = {
      {0x256D, 0x250C}, {0x256E, 0x2510}, {0x256F, 0x2518}, {0x2570, 0x2514}};
  for (const auto& [arc, square] : pairs) {
    for (const auto& s : kSizes) {
      const auto a = box_glyph(arc, cell_at(s, 1, 1));
      const auto b = box_glyph(square, cell_at(s, 1, 1));
      ASSERT_TRUE(a && b);
      // The form with both end iterators also fails when the two glyphs differ in their number of
      // rectangles.
      EXPECT_TRUE(std::equal(a->begin(), a->end(), b->begin(), b->end())) << hex(arc);
    }
  }
}

TEST(BoxDrawing, CrossInNineByEighteenCell) {
  // The centre is (24.5, 49). Stepping back half of a one-pixel line gives 24 and 48.5, and the
  // second one rounds up to 49.
  const CellBounds cell{20, 40, 29, 58};
  const auto g = box_glyph(0x253C, cell);
  ASSERT_TRUE(g);
  Canvas c;
  c.paint(*g);
  // One-pixel lines crossing at x = 24, y = nearest(48.5) = 49.
  EXPECT_EQ(c.cols_at(40, 20, 29), (std::set<int>{24}));
  // Rows 40 and 57 are the first and last of the cell, as columns 20 and 28 are below, so the arms
  // are shown to reach all four edges.
  EXPECT_EQ(c.cols_at(57, 20, 29), (std::set<int>{24}));
  EXPECT_EQ(c.rows_at(20, 40, 58), (std::set<int>{49}));
  EXPECT_EQ(c.rows_at(28, 40, 58), (std::set<int>{49}));
  EXPECT_EQ(c.components(), 1);
}

TEST(BoxDrawing, EveryRectangleIsWholePixelsInsideItsCell) {
  for (const auto& s : all_sizes()) {
    for (char32_t cp = 0x2500; cp <= 0x259F; ++cp) {
      const CellBounds cell = cell_at(s, 1, 1);
      const auto g = box_glyph(cp, cell);
      if (!g) continue;
      // A glyph without rectangles would pass the loop below unchecked, so a returned glyph must
      // hold at least one.
      EXPECT_GT(g->count, 0) << hex(cp);
      // The bounds are the snapped edges, not the fractional ones. A rectangle past them would
      // paint into the neighbouring cell.
      const int left = nearest(cell.left), right = nearest(cell.right);
      const int top = nearest(cell.top), bottom = nearest(cell.bottom);
      for (const auto& r : *g) {
        EXPECT_GT(r.width, 0);
        EXPECT_GT(r.height, 0);
        EXPECT_GE(r.x, left) << hex(cp) << " " << s.w;
        EXPECT_LE(r.x + r.width, right) << hex(cp) << " " << s.w;
        EXPECT_GE(r.y, top) << hex(cp) << " " << s.h;
        EXPECT_LE(r.y + r.height, bottom) << hex(cp) << " " << s.h;
      }
    }
  }
}

// Lines leaving a cell meet the same-weight straight line in the neighbour
// pixel for pixel, on all four sides, at every cell size.
TEST(BoxDrawing, ArmsJoinNeighbouringCellsExactly) {
  // Any weight other than light or heavy maps to the double line, None included, so callers rule
  // out None first.
  auto horizontal = [](BoxWeight w) -> char32_t {
    return w == BoxWeight::Light ? 0x2500 : w == BoxWeight::Heavy ? 0x2501 : 0x2550;
  };
  auto vertical = [](BoxWeight w) -> char32_t {
    return w == BoxWeight::Light ? 0x2502 : w == BoxWeight::Heavy ? 0x2503 : 0x2551;
  };
  for (const auto& s : all_sizes()) {
    for (const char32_t cp : line_chars()) {
      // line_chars kept only code points for which box_arms has a value, so the result can be
      // dereferenced here.
      const BoxArms a = *box_arms(cp);
      const CellBounds mid = cell_at(s, 1, 1);
      const int left = nearest(mid.left), right = nearest(mid.right);
      const int top = nearest(mid.top), bottom = nearest(mid.bottom);
      Canvas self;
      self.paint(*box_glyph(cp, mid));
      // The straight lines of this cell's own weights: a double line can
      // fill a narrow cell up to its edge columns, which is not a join.
      Canvas across, along;
      // A corner or half line has an arm on one side at most, so the opposite side supplies the
      // weight when the first is None. If both are None, the canvas stays empty.
      const BoxWeight hw = a.left != BoxWeight::None ? a.left : a.right;
      const BoxWeight vw = a.up != BoxWeight::None ? a.up : a.down;
      if (hw != BoxWeight::None) across.paint(*box_glyph(horizontal(hw), mid));
      if (vw != BoxWeight::None) along.paint(*box_glyph(vertical(vw), mid));
      struct Side {
        BoxWeight w;
        int col, row;
        bool across;  // the shared edge is vertical
        // The pixel column or row just within this cell at the shared edge, and the one just
        // beyond it in the neighbour.
        int inside, outside;
      };
      const Side sides[] = {{a.right, 2, 1, true, right - 1, right},
                            {a.left, 0, 1, true, left, left - 1},
                            {a.down, 1, 2, false, bottom - 1, bottom},
                            {a.up, 1, 0, false, top, top - 1}};
      for (const auto& side : sides) {
        // A vertical edge is compared as a set of rows and a horizontal one as a set of columns.
        const auto mine = side.across ? self.rows_at(side.inside, 0, Canvas::kSize)
                                      : self.cols_at(side.inside, 0, Canvas::kSize);
        const auto perpendicular = side.across ? along.rows_at(side.inside, 0, Canvas::kSize)
                                               : across.cols_at(side.inside, 0, Canvas::kSize);
        std::set<int> arm;  // what is lit at the edge beyond the perpendicular line
        for (int p : mine)
          if (!perpendicular.count(p)) arm.insert(p);
        if (side.w == BoxWeight::None) {
          EXPECT_TRUE(arm.empty()) << hex(cp) << " touches an edge without an arm";
          continue;
        }
        // The neighbour gets its own canvas, so its pixels cannot hide a gap in this cell.
        Canvas other;
        const char32_t line = side.across ? horizontal(side.w) : vertical(side.w);
        other.paint(*box_glyph(line, cell_at(s, side.col, side.row)));
        const auto theirs = side.across ? other.rows_at(side.outside, 0, Canvas::kSize)
                                        : other.cols_at(side.outside, 0, Canvas::kSize);
        // An empty set would make the loop below pass without checking anything.
        EXPECT_FALSE(theirs.empty()) << hex(cp);
        for (int p : theirs) EXPECT_TRUE(mine.count(p)) << hex(cp) << " gap at " << p;
        // With no perpendicular stroke at this edge the two sides must match exactly. Otherwise
        // extra lit pixels may belong to that stroke, so only those outside it are held against
        // the neighbour.
        if (perpendicular.empty()) {
          EXPECT_EQ(mine, theirs) << hex(cp) << " cell " << s.w << "x" << s.h;
        } else {
          for (int p : arm) EXPECT_TRUE(theirs.count(p)) << hex(cp) << " stray pixel at " << p;
        }
      }
    }
  }
}

// Light and heavy shapes are one piece (corners closed); double shapes have
// as many pieces as the character shows strokes.
TEST(BoxDrawing, ShapesAreConnectedAsDrawnInFonts) {
  struct Case {
    char32_t cp;
    int pieces;
  };
  // A double corner is an outer and an inner stroke, 2 pieces. A double tee is one unbroken stroke
  // and two small corners, 3 pieces, and the double cross is four corners, 4 pieces.
  const Case cases[] = {
      {0x2500, 1}, {0x2501, 1}, {0x250C, 1}, {0x250F, 1}, {0x2518, 1}, {0x251B, 1}, {0x2533, 1},
      {0x254B, 1}, {0x2550, 2}, {0x2551, 2}, {0x2554, 2}, {0x2557, 2}, {0x255A, 2}, {0x255D, 2},
      {0x2560, 3}, {0x2563, 3}, {0x2566, 3}, {0x2569, 3}, {0x256C, 4},
  };
  // Uses the fixed sizes and not the sweep, which includes cells too small to keep the two strokes
  // of a double line apart.
  for (const auto& s : kSizes) {
    for (const auto& c : cases) {
      Canvas canvas;
      canvas.paint(*box_glyph(c.cp, cell_at(s, 1, 1)));
      EXPECT_EQ(canvas.components(), c.pieces) << hex(c.cp) << " cell " << s.w << "x" << s.h;
    }
  }
}

TEST(BoxDrawing, LineThickness) {
  struct Case {
    float cw;
    int light;
  };
  // The light width follows the cell width in whole pixels, and heavy is exactly twice that: a
  // 20-pixel cell has lines of 3 and 6.
  const Case cases[] = {{6.0f, 1}, {8.4f, 1}, {12.6f, 2}, {16.8f, 2}, {20.0f, 3}};
  for (const auto& c : cases) {
    const CellBounds cell = CellBounds::of(10.3, 10.7, c.cw, c.cw * 2, 0, 0);
    Canvas light, heavy, dbl;
    light.paint(*box_glyph(0x2502, cell));
    heavy.paint(*box_glyph(0x2503, cell));
    dbl.paint(*box_glyph(0x2550, cell));
    const int y = nearest(cell.top) + 1;
    EXPECT_EQ(light.cols_at(y, 0, 160).size(), static_cast<std::size_t>(c.light)) << c.cw;
    EXPECT_EQ(heavy.cols_at(y, 0, 160).size(), static_cast<std::size_t>(2 * c.light)) << c.cw;
    // Two strokes of the light width, L + 1 pixels either side of the light line.
    Canvas hline;
    hline.paint(*box_glyph(0x2500, cell));
    const int x = nearest(cell.left) + 1;
    const int y0 = *hline.rows_at(x, 0, 160).begin();
    std::set<int> expect;
    // For a light width of 2 with the light line at y0 and y0 + 1, the strokes fill y0 - 3, y0 - 2
    // and y0 + 3, y0 + 4. The light line's rows and one more on either side stay empty.
    for (int i = 0; i < c.light; ++i) {
      expect.insert(y0 - c.light - 1 + i);
      expect.insert(y0 + c.light + 1 + i);
    }
    EXPECT_EQ(dbl.rows_at(x, 0, 160), expect) << c.cw;
  }
}

TEST(BoxDrawing, BlockElements) {
  const CellBounds cell = CellBounds::of(10.3, 10.7, 8.4, 17.3, 0, 0);
  // The edges 10.3, 18.7, 10.7 and 28.0 round to these values.
  const int l = 10, r = 19, t = 11, b = 28;  // the snapped cell
  struct Case {
    char32_t cp;
    PixelRect rect;
    float alpha;
  };
  // Inner edges are measured from the fractional cell and rounded afterwards. The upper half ends
  // at 10.7 + 8.65 = 19.35, so at 19, and the lower half starts there too: heights of 8 and 9
  // share the 17 rows. The lowest eighth starts at 25.84, so at 26, and is 2 high.
  const Case cases[] = {
      {0x2580, {l, t, r - l, nearest(10.7 + 8.65) - t}, 1},                     // ▀
      {0x2584, {l, nearest(28.0 - 8.65), r - l, b - nearest(28.0 - 8.65)}, 1},  // ▄
      {0x2581, {l, nearest(28.0 - 17.3 / 8), r - l, b - nearest(28.0 - 17.3 / 8)}, 1},
      {0x2588, {l, t, r - l, b - t}, 1},                                      // █
      {0x258C, {l, t, nearest(10.3 + 4.2) - l, b - t}, 1},                    // ▌
      {0x258F, {l, t, nearest(10.3 + 1.05) - l, b - t}, 1},                   // ▏
      {0x2590, {nearest(10.3 + 4.2), t, r - nearest(10.3 + 4.2), b - t}, 1},  // ▐
      {0x2591, {l, t, r - l, b - t}, 0.25f},                                  // ░
      {0x2592, {l, t, r - l, b - t}, 0.5f},
      {0x2593, {l, t, r - l, b - t}, 0.75f},
      {0x2594, {l, t, r - l, nearest(10.7 + 17.3 / 8) - t}, 1},
      {0x2595, {nearest(18.7 - 1.05), t, r - nearest(18.7 - 1.05), b - t}, 1},
  };
  for (const auto& c : cases) {
    const auto g = box_glyph(c.cp, cell);
    ASSERT_TRUE(g) << hex(c.cp);
    // A block element is a single rectangle, which the tests below rely on when they read
    // rects[0].
    ASSERT_EQ(g->count, 1) << hex(c.cp);
    EXPECT_EQ(g->rects[0], c.rect) << hex(c.cp);
    EXPECT_FLOAT_EQ(g->alpha, c.alpha) << hex(c.cp);
  }
}

TEST(BoxDrawing, EighthsGrowByStepsAndComplementsTile) {
  for (const auto& s : all_sizes()) {
    const CellBounds cell = cell_at(s, 1, 1);
    int last = 0;
    for (char32_t cp = 0x2581; cp <= 0x2588; ++cp) {  // lower n eighths
      const PixelRect r = box_glyph(cp, cell)->rects[0];
      // Equal sizes are allowed, since rounding can swallow a step: in a cell 4 pixels wide an
      // eighth is half a pixel.
      EXPECT_GE(r.height, last) << hex(cp);
      EXPECT_EQ(r.y + r.height, nearest(cell.bottom));
      last = r.height;
    }
    last = 0;
    for (char32_t cp = 0x258F; cp >= 0x2589; --cp) {  // left n eighths, 1 to 7
      const PixelRect r = box_glyph(cp, cell)->rects[0];
      EXPECT_GE(r.width, last) << hex(cp);
      EXPECT_EQ(r.x, nearest(cell.left));
      last = r.width;
    }
    // Upper and lower half, left and right half share their edge.
    const PixelRect up = box_glyph(0x2580, cell)->rects[0];
    const PixelRect down = box_glyph(0x2584, cell)->rects[0];
    // Both halves must round the one middle edge alike, or a blank or doubly painted row would
    // appear between them.
    EXPECT_EQ(up.y + up.height, down.y);
    const PixelRect lh = box_glyph(0x258C, cell)->rects[0];
    const PixelRect rh = box_glyph(0x2590, cell)->rects[0];
    EXPECT_EQ(lh.x + lh.width, rh.x);
  }
}

// A row of full blocks and a column of full blocks leave no gap and no
// overlap whatever the fractional cell size.
TEST(BoxDrawing, FullBlocksTileTheGrid) {
  for (const auto& s : all_sizes()) {
    // Steps 0 and 1 check the edges after the first and the second column and row. At a width of
    // 8.4 the edges 10.3, 18.7 and 27.1 snap to 10, 19 and 27, so the blocks are 9 and 8 wide and
    // still touch.
    for (int i = 0; i < 2; ++i) {
      const PixelRect a = box_glyph(0x2588, cell_at(s, i, i))->rects[0];
      const PixelRect right = box_glyph(0x2588, cell_at(s, i + 1, i))->rects[0];
      const PixelRect below = box_glyph(0x2588, cell_at(s, i, i + 1))->rects[0];
      EXPECT_EQ(a.x + a.width, right.x) << s.w;
      EXPECT_EQ(a.y + a.height, below.y) << s.h;
      EXPECT_EQ(a.y, right.y);
      EXPECT_EQ(a.x, below.x);
    }
  }
}

TEST(BoxDrawing, DegenerateCellsDrawNothingAndNeverFail) {
  // In order: an empty cell, one whose right edge lies left of its left edge, coordinates beyond
  // the range of a 32-bit int, a NaN edge, and a cell that rounds to no pixels.
  const CellBounds cells[] = {{0, 0, 0, 0},
                              {5, 5, 2, 15},
                              {1e12, -1e12, 1e12 + 9, -1e12 + 18},
                              {0, 0, std::nan(""), 18},
                              {0, 0, 0.3, 0.3}};
  for (const auto& cell : cells) {
    for (char32_t cp = 0x2500; cp <= 0x259F; ++cp) {
      const auto g = box_glyph(cp, cell);
      // Both outcomes pass: no glyph at all, or rectangles with a positive size.
      if (!g) continue;
      for (const auto& r : *g) {
        EXPECT_GT(r.width, 0);
        EXPECT_GT(r.height, 0);
      }
    }
  }
}

}  // namespace
}  // namespace brisklane::ui
