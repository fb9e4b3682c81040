#include "ui/box_drawing.hpp"

#include <algorithm>
#include <cmath>

namespace brisklane::ui {
namespace {

constexpr char32_t kFirstBox = 0x2500;
constexpr char32_t kLastBox = 0x259F;

// Arms of U+2500..U+257F as four base-4 digits (up, down, left, right; 0 none,
// 1 light, 2 heavy, 3 double); 0 means the character has no rule.
constexpr std::uint8_t arms(int up, int down, int left, int right) {
  return static_cast<std::uint8_t>(up << 6 | down << 4 | left << 2 | right);
}

struct ArmEntry {
  char32_t cp;
  std::uint8_t arms;
};

constexpr ArmEntry kArms[] = {
    {0x2500, arms(0, 0, 1, 1)}, {0x2501, arms(0, 0, 2, 2)}, {0x2502, arms(1, 1, 0, 0)},
    {0x2503, arms(2, 2, 0, 0)}, {0x250C, arms(0, 1, 0, 1)}, {0x250F, arms(0, 2, 0, 2)},
    {0x2510, arms(0, 1, 1, 0)}, {0x2513, arms(0, 2, 2, 0)}, {0x2514, arms(1, 0, 0, 1)},
    {0x2517, arms(2, 0, 0, 2)}, {0x2518, arms(1, 0, 1, 0)}, {0x251B, arms(2, 0, 2, 0)},
    {0x251C, arms(1, 1, 0, 1)}, {0x2523, arms(2, 2, 0, 2)}, {0x2524, arms(1, 1, 1, 0)},
    {0x252B, arms(2, 2, 2, 0)}, {0x252C, arms(0, 1, 1, 1)}, {0x2533, arms(0, 2, 2, 2)},
    {0x2534, arms(1, 0, 1, 1)}, {0x253B, arms(2, 0, 2, 2)}, {0x253C, arms(1, 1, 1, 1)},
    {0x254B, arms(2, 2, 2, 2)}, {0x2550, arms(0, 0, 3, 3)}, {0x2551, arms(3, 3, 0, 0)},
    {0x2554, arms(0, 3, 0, 3)}, {0x2557, arms(0, 3, 3, 0)}, {0x255A, arms(3, 0, 0, 3)},
    {0x255D, arms(3, 0, 3, 0)}, {0x2560, arms(3, 3, 0, 3)}, {0x2563, arms(3, 3, 3, 0)},
    {0x2566, arms(0, 3, 3, 3)}, {0x2569, arms(3, 0, 3, 3)}, {0x256C, arms(3, 3, 3, 3)},
    {0x256D, arms(0, 1, 0, 1)}, {0x256E, arms(0, 1, 1, 0)}, {0x256F, arms(1, 0, 1, 0)},
    {0x2570, arms(1, 0, 0, 1)}, {0x2574, arms(0, 0, 1, 0)}, {0x2575, arms(1, 0, 0, 0)},
    {0x2576, arms(0, 0, 0, 1)}, {0x2577, arms(0, 1, 0, 0)},
};

constexpr auto kArmTable = [] {
  std::array<std::uint8_t, 0x80> table{};
  for (const auto& e : kArms) table[e.cp - kFirstBox] = e.arms;
  return table;
}();

// Rounds to the nearest integer, halves away from zero; bounded so that any
// float (even a non-finite one from a broken caller) gives a valid int.
int nearest(double v) {
  if (!(v > -1e9)) return -1'000'000'000;
  if (!(v < 1e9)) return 1'000'000'000;
  return static_cast<int>(std::round(v));
}

// A cell snapped to whole pixels; each edge on its own so neighbours share it.
struct Snapped {
  int left, top, right, bottom;
};

// Collects rectangles clipped to the cell: in a cell too small for a double
// line's strokes, they are cut rather than drawn over the neighbours.
class Builder {
 public:
  explicit Builder(const Snapped& cell) : cell_(cell) {}
  void add(int x, int y, int w, int h) {
    const int x0 = std::max(x, cell_.left), y0 = std::max(y, cell_.top);
    const int x1 = std::min(x + w, cell_.right), y1 = std::min(y + h, cell_.bottom);
    if (x1 <= x0 || y1 <= y0 || glyph_.count == BoxGlyph::kMaxRects) return;
    glyph_.rects[glyph_.count++] = {x0, y0, x1 - x0, y1 - y0};
  }
  BoxGlyph take(float alpha = 1.0f) {
    glyph_.alpha = alpha;
    return glyph_;
  }

 private:
  Snapped cell_;
  BoxGlyph glyph_;
};

Snapped snap(const CellBounds& c) {
  return {nearest(c.left), nearest(c.top), nearest(c.right), nearest(c.bottom)};
}

// A band across the cell: where a line of one weight lies on one axis.
struct Band {
  int start, size;
  int end() const { return start + size; }
};

BoxGlyph draw_lines(const BoxArms& a, const CellBounds& cell) {
  const Snapped s = snap(cell);
  const double cw = cell.right - cell.left, ch = cell.bottom - cell.top;
  const int light = std::max(nearest(cw / 8.0), 1);
  const int heavy = std::max(2 * light, 2);
  const int vx = nearest(cell.left + cw / 2.0 - light / 2.0);
  const int y0 = nearest(cell.top + ch / 2.0 - light / 2.0);
  const Band light_v{vx, light}, light_h{y0, light};
  const Band heavy_v{nearest(vx + light / 2.0 - heavy / 2.0), heavy};
  const Band heavy_h{nearest(y0 + light / 2.0 - heavy / 2.0), heavy};

  Builder out(s);
  // Light and heavy arms run from the cell's edge across the centre band of
  // their own weight, so corners close without a notch.
  auto single = [&](BoxWeight w, int dir) {
    const Band v = w == BoxWeight::Heavy ? heavy_v : light_v;
    const Band h = w == BoxWeight::Heavy ? heavy_h : light_h;
    switch (dir) {
      case 0:
        out.add(v.start, s.top, v.size, h.end() - s.top);
        break;
      case 1:
        out.add(v.start, h.start, v.size, s.bottom - h.start);
        break;
      case 2:
        out.add(s.left, h.start, v.end() - s.left, h.size);
        break;
      default:
        out.add(v.start, h.start, s.right - v.start, h.size);
        break;
    }
  };
  // Double arms are two strokes one light width plus a pixel either side of
  // the light line. Each stroke stops at the stroke it meets, so corners,
  // tees and crosses close the way the characters are drawn in fonts.
  // In a cell too small for that, the strokes move in to the cell's edges.
  const int sl = std::max(vx - light - 1, s.left);  // vertical strokes' left edges
  const int sr = std::max(std::min(vx + light + 1, s.right - light), sl);
  const int st = std::max(y0 - light - 1, s.top);  // horizontal strokes' top edges
  const int sb = std::max(std::min(y0 + light + 1, s.bottom - light), st);
  const bool has_up = a.up != BoxWeight::None, has_down = a.down != BoxWeight::None;
  const bool has_left = a.left != BoxWeight::None, has_right = a.right != BoxWeight::None;
  auto dbl = [&](int dir) {
    switch (dir) {
      case 0:
        out.add(sl, s.top, light, (has_left ? st : sb) + light - s.top);
        out.add(sr, s.top, light, (has_right ? st : sb) + light - s.top);
        break;
      case 1: {
        const int from_l = has_left ? sb : st, from_r = has_right ? sb : st;
        out.add(sl, from_l, light, s.bottom - from_l);
        out.add(sr, from_r, light, s.bottom - from_r);
        break;
      }
      case 2:
        out.add(s.left, st, (has_up ? sl : sr) + light - s.left, light);
        out.add(s.left, sb, (has_down ? sl : sr) + light - s.left, light);
        break;
      default: {
        const int from_t = has_up ? sr : sl, from_b = has_down ? sr : sl;
        out.add(from_t, st, s.right - from_t, light);
        out.add(from_b, sb, s.right - from_b, light);
        break;
      }
    }
  };
  const BoxWeight order[] = {a.up, a.down, a.left, a.right};
  for (int dir = 0; dir < 4; ++dir) {
    if (order[dir] == BoxWeight::None) continue;
    if (order[dir] == BoxWeight::Double) {
      dbl(dir);
    } else {
      single(order[dir], dir);
    }
  }
  return out.take();
}

std::optional<BoxGlyph> draw_block(char32_t cp, const CellBounds& cell) {
  const Snapped s = snap(cell);
  const double x = cell.left, y = cell.top, cw = cell.right - cell.left,
               ch = cell.bottom - cell.top;
  Builder out(s);
  auto rows = [&](int top, int bottom) { out.add(s.left, top, s.right - s.left, bottom - top); };
  auto cols = [&](int left, int right) { out.add(left, s.top, right - left, s.bottom - s.top); };
  // A partial block keeps at least one pixel, so an eighth never vanishes
  // in a small cell.
  auto upto = [](int edge, int from) { return std::max(edge, from + 1); };
  auto downto = [](int edge, int to) { return std::min(edge, to - 1); };
  if (cp == 0x2580) {
    rows(s.top, upto(nearest(y + ch / 2.0), s.top));
  } else if (cp >= 0x2581 && cp <= 0x2588) {
    const int n = static_cast<int>(cp - 0x2580);
    rows(downto(nearest(y + ch - n * ch / 8.0), s.bottom), s.bottom);
  } else if (cp >= 0x2589 && cp <= 0x258F) {
    const int n = static_cast<int>(0x2590 - cp);
    cols(s.left, upto(nearest(x + n * cw / 8.0), s.left));
  } else if (cp == 0x2590) {
    cols(downto(nearest(x + cw / 2.0), s.right), s.right);
  } else if (cp >= 0x2591 && cp <= 0x2593) {
    rows(s.top, s.bottom);
    return out.take(0.25f * static_cast<float>(cp - 0x2590));
  } else if (cp == 0x2594) {
    rows(s.top, upto(nearest(y + ch / 8.0), s.top));
  } else if (cp == 0x2595) {
    cols(downto(nearest(x + cw - cw / 8.0), s.right), s.right);
  } else {
    return std::nullopt;
  }
  return out.take();
}

}  // namespace

std::optional<BoxArms> box_arms(char32_t cp) {
  if (cp < kFirstBox || cp >= kFirstBox + kArmTable.size()) return std::nullopt;
  const std::uint8_t code = kArmTable[cp - kFirstBox];
  if (code == 0) return std::nullopt;
  auto w = [&](int shift) { return static_cast<BoxWeight>((code >> shift) & 3); };
  return BoxArms{w(6), w(4), w(2), w(0)};
}

bool has_box_rule(char32_t cp) {
  if (cp < kFirstBox || cp > kLastBox) return false;
  if (cp < 0x2580) return box_arms(cp).has_value();
  return cp <= 0x2595;
}

std::optional<BoxGlyph> box_glyph(char32_t cp, const CellBounds& cell) {
  if (cp < kFirstBox || cp > kLastBox) return std::nullopt;
  if (cp < 0x2580) {
    const auto a = box_arms(cp);
    if (!a) return std::nullopt;
    return draw_lines(*a, cell);
  }
  return draw_block(cp, cell);
}

}  // namespace brisklane::ui
