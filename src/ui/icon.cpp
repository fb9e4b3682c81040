#include "ui/icon.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace brisklane::ui {
namespace {

struct Rgb {
  float r, g, b;
};

constexpr Rgb hex(std::uint32_t v) {
  return {static_cast<float>((v >> 16) & 0xFF) / 255.0f,
          static_cast<float>((v >> 8) & 0xFF) / 255.0f, static_cast<float>(v & 0xFF) / 255.0f};
}

// A rounded rectangle in drawing units.
struct RoundRect {
  float x0, y0, x1, y1, r;
  bool contains(float x, float y) const {
    if (x < x0 || x >= x1 || y < y0 || y >= y1) return false;
    const float cx = std::clamp(x, x0 + r, x1 - r);
    const float cy = std::clamp(y, y0 + r, y1 - r);
    const float dx = x - cx, dy = y - cy;
    return dx * dx + dy * dy <= r * r;
  }
};

struct Bar {
  float x0, y0, x1, y1;
  bool contains(float x, float y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// The monogram: a "B" of axis-aligned bars inside x 19..45, y 15..49; its
// lower right is left open for the cursor bar.
constexpr std::array<Bar, 6> kGlyph = {{
    {19, 15, 26, 49},  // stem
    {19, 15, 39, 21},  // top
    {36, 15, 42, 32},  // upper bowl
    {19, 29, 42, 35},  // waist
    {39, 29, 45, 43},  // lower bowl
    {19, 43, 31, 49},  // foot
}};
constexpr float kGlyphX0 = 19, kGlyphY0 = 15, kGlyphX1 = 45, kGlyphY1 = 49;

constexpr RoundRect kOuterStroke{1, 1, 63, 63, 15};  // the 2-unit outline, centred on the edge
constexpr RoundRect kInnerStroke{3, 3, 61, 61, 13};
constexpr RoundRect kCursor{33, 43, 46, 49, 1.5f};

constexpr Rgb kNavy = hex(0x111827), kSlate = hex(0x253247), kCyan = hex(0x4DD8E8),
              kViolet = hex(0xA78BFA), kMint = hex(0x55E6B5);

// The colour of the topmost shape at a point, or nothing.
bool shade(float x, float y, Rgb& out) {
  if (kCursor.contains(x, y)) {
    out = kMint;
    return true;
  }
  for (const Bar& b : kGlyph) {
    if (b.contains(x, y)) {
      // Diagonal gradient over the glyph's bounding box.
      const float u = (x - kGlyphX0) / (kGlyphX1 - kGlyphX0);
      const float v = (y - kGlyphY0) / (kGlyphY1 - kGlyphY0);
      const float t = std::clamp((u + v) / 2.0f, 0.0f, 1.0f);
      out = {kCyan.r + (kViolet.r - kCyan.r) * t, kCyan.g + (kViolet.g - kCyan.g) * t,
             kCyan.b + (kViolet.b - kCyan.b) * t};
      return true;
    }
  }
  if (kOuterStroke.contains(x, y)) {
    out = kInnerStroke.contains(x, y) ? kNavy : kSlate;
    return true;
  }
  return false;
}

}  // namespace

Screenshot render_icon(int size) {
  Screenshot img;
  img.width = size;
  img.height = size;
  img.rgba.assign(static_cast<std::size_t>(size) * size * 4, 0);
  if (size <= 0) return img;
  constexpr int kSamples = 4;  // per axis
  const float unit = 64.0f / static_cast<float>(size);
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      float r = 0, g = 0, b = 0, a = 0;  // premultiplied sums
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          const float x = (static_cast<float>(px) + (sx + 0.5f) / kSamples) * unit;
          const float y = (static_cast<float>(py) + (sy + 0.5f) / kSamples) * unit;
          Rgb c;
          if (shade(x, y, c)) {
            r += c.r;
            g += c.g;
            b += c.b;
            a += 1;
          }
        }
      }
      if (a == 0) continue;  // stays all zero
      // Straight colour: the average over the covered samples.
      std::uint8_t* p = &img.rgba[(static_cast<std::size_t>(py) * size + px) * 4];
      auto byte = [](float v) {
        return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
      };
      p[0] = byte(r / a);
      p[1] = byte(g / a);
      p[2] = byte(b / a);
      p[3] = byte(a / (kSamples * kSamples));
    }
  }
  return img;
}

}  // namespace brisklane::ui
