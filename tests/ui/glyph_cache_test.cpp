#include "ui/glyph_cache.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace brisklane::ui {
namespace {

// Real fonts: the embedded JetBrains Mono faces and the installed fallbacks.

constexpr float kSize = 16.0f;

std::unique_ptr<GlyphCache> make(const GlyphCache::Options& o = {}) {
  auto created = GlyphCache::create(o);
  EXPECT_TRUE(created.cache) << created.error;
  return std::move(created.cache);
}

// The atlas pixels under a glyph's UV rectangle.
struct Ink {
  long alpha = 0;        // sum of alpha
  bool colored = false;  // some texel is not white
};
Ink ink(const GlyphCache& cache, const Glyph& g) {
  const auto& a = cache.atlas();
  const int x0 = static_cast<int>(std::lround(g.uv.u0 * static_cast<float>(a.width())));
  const int y0 = static_cast<int>(std::lround(g.uv.v0 * static_cast<float>(a.height())));
  const int x1 = static_cast<int>(std::lround(g.uv.u1 * static_cast<float>(a.width())));
  const int y1 = static_cast<int>(std::lround(g.uv.v1 * static_cast<float>(a.height())));
  EXPECT_EQ(x1 - x0, static_cast<int>(g.width));
  EXPECT_EQ(y1 - y0, static_cast<int>(g.height));
  Ink out;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const std::uint8_t* p = &a.pixels()[(static_cast<std::size_t>(y) * a.width() + x) * 4];
      out.alpha += p[3];
      if (p[3] > 32 && (p[0] < 200 || p[1] < 200 || p[2] < 200)) out.colored = true;
    }
  }
  return out;
}

TEST(GlyphCache, MetricsOfTheTerminalFace) {
  auto cache = make();
  const FontMetrics m = cache->metrics(kSize);
  EXPECT_NEAR(m.advance, 0.6f * kSize, 0.05f);  // monospace, 600 units per 1000
  EXPECT_GT(m.ascender, 0.8f * kSize);
  EXPECT_LT(m.ascender, 1.2f * kSize);
  EXPECT_GT(m.descender, 0.1f * kSize);
  EXPECT_LT(m.descender, 0.5f * kSize);
  EXPECT_GE(m.underline_thickness, 1.0f);
  // The baseline lies on a whole pixel inside the line, the face centred.
  const float line = std::ceil(kSize * 1.35f);
  const float b = m.baseline(line);
  EXPECT_EQ(b, std::round(b));
  EXPECT_GE(b, m.ascender - 1);
  EXPECT_LE(b + m.descender, line + 1);
  // Zoom scales the metrics.
  EXPECT_NEAR(cache->metrics(2 * kSize).advance, 2 * m.advance, 0.05f);
}

TEST(GlyphCache, AsciiGlyphsAreInkedWithSaneMetrics) {
  auto cache = make();
  const FontMetrics m = cache->metrics(kSize);
  const FontStyle styles[] = {FontStyle::Regular, FontStyle::Bold, FontStyle::Italic,
                              FontStyle::BoldItalic};
  const std::int16_t faces[] = {0, 1, 2, 2};
  for (int s = 0; s < 4; ++s) {
    for (char32_t cp = 0x21; cp <= 0x7E; ++cp) {
      const Glyph g = cache->glyph(cp, styles[s], kSize);
      ASSERT_TRUE(g.drawable()) << static_cast<char>(cp);
      EXPECT_EQ(g.face, faces[s]);
      EXPECT_FALSE(g.color);
      EXPECT_NEAR(g.advance, m.advance, 0.01f) << static_cast<char>(cp);
      EXPECT_LE(g.width, 2 * m.advance) << static_cast<char>(cp);
      EXPECT_LE(g.height, m.ascender + m.descender + 2) << static_cast<char>(cp);
      EXPECT_GT(g.left, -m.advance) << static_cast<char>(cp);
      EXPECT_LT(g.left + g.width, 2 * m.advance) << static_cast<char>(cp);
      EXPECT_LE(g.top, m.ascender + 2) << static_cast<char>(cp);
      EXPECT_GT(ink(*cache, g).alpha, 0) << static_cast<char>(cp);
    }
  }
  // Letters sit on the baseline; descenders go below it.
  const Glyph cap = cache->glyph('H', FontStyle::Regular, kSize);
  EXPECT_NEAR(cap.top, 0.73f * kSize, 1.0f);  // cap height
  EXPECT_NEAR(cap.top - cap.height, 0.0f, 1.0f);
  const Glyph g = cache->glyph('g', FontStyle::Regular, kSize);
  EXPECT_LT(g.top - g.height, -0.1f * kSize);
  // A blank has an advance and nothing to draw.
  const Glyph space = cache->glyph(' ', FontStyle::Regular, kSize);
  EXPECT_FALSE(space.drawable());
  EXPECT_NEAR(space.advance, m.advance, 0.01f);
}

TEST(GlyphCache, BoldIsHeavierThanRegular) {
  auto cache = make();
  const auto regular = ink(*cache, cache->glyph('W', FontStyle::Regular, kSize)).alpha;
  EXPECT_GT(ink(*cache, cache->glyph('W', FontStyle::Bold, kSize)).alpha, regular * 11 / 10);
  const auto italic = ink(*cache, cache->glyph('W', FontStyle::Italic, kSize)).alpha;
  EXPECT_GT(ink(*cache, cache->glyph('W', FontStyle::BoldItalic, kSize)).alpha, italic * 11 / 10);
}

TEST(GlyphCache, CjkComesFromAFallbackFaceAndIsWide) {
  auto cache = make();
  const FontMetrics m = cache->metrics(kSize);
  const Glyph g = cache->glyph(0x4E2D, FontStyle::Regular, kSize);  // 中
  ASSERT_TRUE(g.drawable());
  // Whichever CJK family the machine prefers.
  EXPECT_GE(g.face, GlyphCache::kFallbackFaces);
  EXPECT_FALSE(g.color);
  EXPECT_GT(g.advance, 1.5f * m.advance);
  EXPECT_GT(g.width, m.advance);
  EXPECT_LE(g.width, 2 * m.advance + 1);
  EXPECT_GT(ink(*cache, g).alpha, 0);
  // Hangul too.
  const Glyph h = cache->glyph(0xD55C, FontStyle::Bold, kSize);
  EXPECT_TRUE(h.drawable());
  EXPECT_GE(h.face, GlyphCache::kFallbackFaces);
  // Bold is heavier, from a bold face or thickened from a regular one.
  const Glyph bold = cache->glyph(0x4E2D, FontStyle::Bold, kSize);
  ASSERT_TRUE(bold.drawable());
  EXPECT_GT(ink(*cache, bold).alpha, ink(*cache, g).alpha * 11 / 10);
}

TEST(GlyphCache, ColourEmojiAboveBmpIsScaledToTwoCells) {
  auto cache = make();
  const FontMetrics m = cache->metrics(kSize);
  const Glyph g = cache->glyph(0x1F600, FontStyle::Regular, kSize);  // 😀
  ASSERT_TRUE(g.drawable());
  EXPECT_TRUE(g.color);
  EXPECT_NE(cache->face_family(g.face).find("Emoji"), std::string::npos)
      << cache->face_family(g.face);
  EXPECT_GT(g.width, m.advance);
  EXPECT_LE(g.width, 2 * m.advance + 1);
  EXPECT_GT(g.height, 0.6f * (m.ascender + m.descender));
  EXPECT_LE(g.height, m.ascender + m.descender + 1);
  EXPECT_LE(g.top, m.ascender + 1);
  EXPECT_LE(g.advance, 2 * m.advance + 1);
  const Ink i = ink(*cache, g);
  EXPECT_GT(i.alpha, 0);
  EXPECT_TRUE(i.colored);
  // The same emoji bigger is a new, bigger glyph.
  const Glyph big = cache->glyph(0x1F600, FontStyle::Regular, 2 * kSize);
  EXPECT_GT(big.width, 1.5f * g.width);
}

TEST(GlyphCache, EmojiPresentationPrefersTheColourFont) {
  auto cache = make();
  const Glyph text = cache->glyph(0x2764, FontStyle::Regular, kSize);  // ❤
  ASSERT_TRUE(text.drawable());
  EXPECT_FALSE(text.color);
  const Glyph emoji = cache->glyph(0x2764, FontStyle::Regular, kSize, true);  // ❤️
  ASSERT_TRUE(emoji.drawable());
  EXPECT_TRUE(emoji.color);
  EXPECT_NE(emoji.uv, text.uv);
  // Both are remembered apart.
  EXPECT_FALSE(cache->glyph(0x2764, FontStyle::Regular, kSize).color);
  EXPECT_TRUE(cache->glyph(0x2764, FontStyle::Regular, kSize, true).color);
  // Without a colour glyph the text glyph is used.
  const Glyph a = cache->glyph('A', FontStyle::Regular, kSize, true);
  EXPECT_EQ(a.face, 0);
  EXPECT_FALSE(a.color);
  EXPECT_EQ(a.uv, cache->glyph('A', FontStyle::Regular, kSize).uv);
}

TEST(GlyphCache, ColourGlyphInOneCellIsShrunkToFit) {
  auto cache = make();
  const FontMetrics m = cache->metrics(kSize);
  const float baseline = 40.0f + m.baseline(22.0f);
  const Glyph g = cache->glyph(0x1F600, FontStyle::Regular, kSize);
  ASSERT_GT(g.width, m.advance);
  const GlyphQuad one = place_glyph(g, 18.4f, m.advance, baseline);
  EXPECT_GE(one.x0, 18.0f);
  EXPECT_LE(one.x1, 18.4f + m.advance + 0.5f);
  EXPECT_LT(one.y1 - one.y0, g.height);
  EXPECT_GT(one.y1 - one.y0, 0.0f);
  EXPECT_EQ(one.uv, g.uv);
  // Two cells hold it at full size.
  const GlyphQuad two = place_glyph(g, 18.4f, 2 * m.advance, baseline);
  EXPECT_EQ(two.x1 - two.x0, g.width);
  EXPECT_EQ(two.y1 - two.y0, g.height);
}

TEST(GlyphCache, CachedLookupsAskNothingAgain) {
  auto cache = make();
  const Glyph first = cache->glyph(0x4E2D, FontStyle::Regular, kSize);
  const auto entries = cache->entry_count();
  const auto queries = cache->fallback().queries();
  const auto generation = cache->atlas().generation();
  const auto dirty = cache->atlas().dirty().size();
  const Glyph again = cache->glyph(0x4E2D, FontStyle::Regular, kSize);
  EXPECT_EQ(std::memcmp(&first.uv, &again.uv, sizeof first.uv), 0);
  EXPECT_EQ(first.face, again.face);
  EXPECT_EQ(cache->entry_count(), entries);
  EXPECT_EQ(cache->fallback().queries(), queries);
  EXPECT_EQ(cache->atlas().generation(), generation);
  EXPECT_EQ(cache->atlas().dirty().size(), dirty);
  // Another size is another glyph.
  const Glyph bigger = cache->glyph(0x4E2D, FontStyle::Regular, 20.0f);
  EXPECT_EQ(cache->entry_count(), entries + 1);
  EXPECT_GT(bigger.width, first.width);
}

TEST(GlyphCache, MissingEverywhereIsTheReplacementGlyphOnce) {
  auto cache = make();
  const Glyph replacement = cache->glyph(GlyphCache::kReplacement, FontStyle::Regular, kSize);
  ASSERT_TRUE(replacement.drawable());
  const Glyph missing = cache->glyph(0x10FFFD, FontStyle::Regular, kSize);
  EXPECT_EQ(missing.uv, replacement.uv);
  EXPECT_EQ(missing.face, replacement.face);
  const auto queries = cache->fallback().queries();
  const auto entries = cache->entry_count();
  EXPECT_EQ(cache->glyph(0x10FFFD, FontStyle::Regular, kSize).uv, replacement.uv);
  EXPECT_EQ(cache->fallback().queries(), queries);
  EXPECT_EQ(cache->entry_count(), entries);
  // Lone surrogates and values past the code space get it too.
  EXPECT_EQ(cache->glyph(0xD800, FontStyle::Regular, kSize).uv, replacement.uv);
  EXPECT_EQ(cache->glyph(0x110000, FontStyle::Regular, kSize).uv, replacement.uv);
  EXPECT_EQ(cache->glyph(0xFFFFFFFF, FontStyle::Regular, kSize).uv, replacement.uv);
  // Control characters, and code points that only modify their neighbours
  // (variation selectors, joiners, marks, tags), draw nothing and search no
  // font: the replacement glyph would cover the character they follow.
  const auto before = cache->fallback().queries();
  for (char32_t cp : {0x00u, 0x07u, 0x1Bu, 0x7Fu, 0x9Bu, 0xFE0Fu, 0xFE0Eu, 0x200Du, 0x200Bu,
                      0x200Eu, 0x2066u, 0xFEFFu, 0xE0020u, 0xE0100u}) {
    const Glyph g = cache->glyph(cp, FontStyle::Regular, kSize);
    EXPECT_FALSE(g.drawable()) << std::hex << static_cast<unsigned>(cp);
    EXPECT_EQ(g.advance, 0.0f);
  }
  EXPECT_EQ(cache->fallback().queries(), before);
}

TEST(GlyphCache, OutOfRangeSizesAreClamped) {
  auto cache = make();
  EXPECT_TRUE(cache->glyph('a', FontStyle::Regular, 0.0f).drawable());
  EXPECT_TRUE(cache->glyph('a', FontStyle::Regular, -5.0f).drawable());
  EXPECT_TRUE(cache->glyph('a', FontStyle::Regular, std::nanf("")).drawable());
  const Glyph huge = cache->glyph('a', FontStyle::Regular, 1e9f);
  EXPECT_LE(huge.height, GlyphCache::kMaxSize * 1.5f);
}

// A small atlas fills, hits its cap, clears and goes on rasterising on
// demand; the generation tells users their UVs went stale.
TEST(GlyphCache, AtlasFillsHitsItsCapAndRecovers) {
  GlyphCache::Options o;
  o.atlas_initial = 64;
  o.atlas_max = 256;
  auto cache = make(o);
  const auto generation = cache->atlas().generation();
  char32_t cp = 0x4E00;
  while (cache->atlas().clears() == 0) {
    ASSERT_TRUE(cache->glyph(cp++, FontStyle::Regular, 24.0f).drawable());
    ASSERT_LT(cp, 0x4E00u + 2000u) << "never filled";
  }
  EXPECT_EQ(cache->atlas().width(), 256);
  EXPECT_GT(cache->atlas().generation(), generation + 2);  // two growths and a clear
  // Only the glyph that did not fit survived the clear.
  EXPECT_EQ(cache->entry_count(), 1u);
  const Glyph last = cache->glyph(cp - 1, FontStyle::Regular, 24.0f);
  EXPECT_GT(ink(*cache, last).alpha, 0);
  // Glyphs from before come back on demand.
  const Glyph first = cache->glyph(0x4E00, FontStyle::Regular, 24.0f);
  EXPECT_GT(ink(*cache, first).alpha, 0);
  EXPECT_EQ(cache->entry_count(), 2u);
}

// Within a frame nothing already handed out is evicted: a glyph that does
// not fit is skipped for the frame, a second pass over the frame finds every
// other glyph valid, and the next frame starts from an empty atlas.
TEST(GlyphCache, FramesNeverEvictWhatTheyDraw) {
  GlyphCache::Options o;
  o.atlas_initial = 64;
  o.atlas_max = 128;
  auto cache = make(o);
  cache->begin_frame();
  std::vector<char32_t> drawn;
  char32_t cp = 0x4E00;
  for (;; ++cp) {
    ASSERT_LT(cp, 0x4E00u + 500u);
    const Glyph g = cache->glyph(cp, FontStyle::Regular, 24.0f);
    if (!g.drawable()) break;
    drawn.push_back(cp);
  }
  EXPECT_EQ(cache->atlas().clears(), 0u);
  ASSERT_GT(drawn.size(), 3u);
  const auto generation = cache->atlas().generation();
  for (const char32_t c : drawn) {  // the second pass
    const Glyph g = cache->glyph(c, FontStyle::Regular, 24.0f);
    ASSERT_TRUE(g.drawable());
    EXPECT_GT(ink(*cache, g).alpha, 0);
  }
  EXPECT_FALSE(cache->glyph(cp, FontStyle::Regular, 24.0f).drawable());
  EXPECT_EQ(cache->atlas().generation(), generation);
  // The next frame starts empty and draws what did not fit.
  cache->begin_frame();
  EXPECT_EQ(cache->atlas().clears(), 1u);
  const Glyph late = cache->glyph(cp, FontStyle::Regular, 24.0f);
  EXPECT_TRUE(late.drawable());
  EXPECT_GT(ink(*cache, late).alpha, 0);
}

TEST(GlyphCache, FirstGlyphOfAFrameMayClearAFullAtlas) {
  GlyphCache::Options o;
  o.atlas_initial = 64;
  o.atlas_max = 128;
  auto cache = make(o);
  while (cache->atlas().allocate(20, 20, false)) {
  }
  ASSERT_EQ(cache->atlas().clears(), 0u);
  cache->begin_frame();
  EXPECT_TRUE(cache->glyph(0x4E2D, FontStyle::Regular, 24.0f).drawable());
  EXPECT_EQ(cache->atlas().clears(), 1u);
}

TEST(GlyphCache, EntryCountIsBounded) {
  GlyphCache::Options o;
  o.max_entries = 50;
  auto cache = make(o);
  for (char32_t cp = 0x100; cp < 0x100 + 200; ++cp) cache->glyph(cp, FontStyle::Regular, kSize);
  EXPECT_LE(cache->entry_count(), 50u);
  EXPECT_TRUE(cache->glyph('x', FontStyle::Regular, kSize).drawable());
}

TEST(GlyphCache, AsciiGlyphsFollowAtlasGrowth) {
  GlyphCache::Options o;
  o.atlas_initial = 64;
  o.atlas_max = 1024;
  auto cache = make(o);
  const Glyph before = cache->glyph('a', FontStyle::Regular, kSize);
  const long alpha = ink(*cache, before).alpha;
  const int width = cache->atlas().width();
  for (char32_t cp = 0x4E00; cache->atlas().width() == width; ++cp) {
    cache->glyph(cp, FontStyle::Regular, kSize);
  }
  ASSERT_EQ(cache->atlas().clears(), 0u);
  const Glyph after = cache->glyph('a', FontStyle::Regular, kSize);
  EXPECT_NE(after.uv, before.uv);
  EXPECT_EQ(ink(*cache, after).alpha, alpha);
  // And the other styles and sizes keep their own glyphs.
  EXPECT_NE(cache->glyph('a', FontStyle::Bold, kSize).uv, after.uv);
  EXPECT_NE(cache->glyph('a', FontStyle::Regular, 20.0f).uv, after.uv);
  EXPECT_EQ(cache->glyph('a', FontStyle::Regular, kSize).uv, after.uv);
}

TEST(GlyphCache, PlacementSnapsToPixelsAndCentresFallbackGlyphs) {
  auto cache = make();
  const FontMetrics m = cache->metrics(kSize);
  const float baseline = m.baseline(22.0f);
  // Own faces start at the cell's fractional x; the quad lands on whole pixels.
  for (const float x : {10.0f, 18.4f, 26.8f, 35.2f}) {
    const Glyph g = cache->glyph('H', FontStyle::Regular, kSize);
    const GlyphQuad q = place_glyph(g, x, m.advance, 40.0f + baseline);
    EXPECT_EQ(q.x0, std::round(q.x0));
    EXPECT_EQ(q.y0, std::round(q.y0));
    EXPECT_NEAR(q.x0, x + g.left, 0.5f);
    EXPECT_EQ(q.x1 - q.x0, g.width);
    EXPECT_EQ(q.y1 - q.y0, g.height);
    EXPECT_EQ(q.uv, g.uv);
  }
  // A CJK glyph narrower than its two cells sits in their middle.
  const Glyph cjk = cache->glyph(0x4E2D, FontStyle::Regular, kSize);
  const float span = 2 * m.advance;
  const GlyphQuad q = place_glyph(cjk, 10.0f, span, 40.0f + baseline);
  const float left_gap = q.x0 - 10.0f, right_gap = 10.0f + span - q.x1;
  EXPECT_LE(std::abs(left_gap - right_gap), 2.5f) << left_gap << " " << right_gap;
}

class MirrorTexture : public AtlasUploader {
 public:
  bool resize(int w, int h) override {
    width = w;
    pixels.assign(static_cast<std::size_t>(w) * h * 4, 0);
    return true;
  }
  void update(const AtlasRect& r, const std::uint8_t* src, int stride) override {
    for (int y = 0; y < r.height; ++y) {
      std::memcpy(&pixels[(static_cast<std::size_t>(r.y + y) * width + r.x) * 4],
                  src + static_cast<std::ptrdiff_t>(y) * stride * 4,
                  static_cast<std::size_t>(r.width) * 4);
    }
  }
  int width = 0;
  std::vector<std::uint8_t> pixels;
};

TEST(GlyphCache, UploadsKeepTheTextureEqualToTheAtlas) {
  auto cache = make();
  MirrorTexture tex;
  for (const char32_t cp : {U'a', U'中', U'😀', U'─'}) {
    cache->glyph(cp, FontStyle::Regular, kSize);
    cache->upload(tex);
    EXPECT_EQ(tex.pixels, std::vector<std::uint8_t>(cache->atlas().pixels().begin(),
                                                    cache->atlas().pixels().end()));
  }
}

}  // namespace
}  // namespace brisklane::ui
