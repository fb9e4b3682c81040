/*
 * Exercises the atlas through its working cycle: allocate a slot, write coverage or RGBA pixels
 * into it, then upload what changed to a texture. MirrorTexture stands in for the GPU side, so
 * comparing its bytes with the atlas shows whether an upload left anything out. The tests also
 * follow the atlas as it fills up: it grows until it reaches its cap and is then cleared, and both
 * steps change the generation because texture coordinates obtained earlier no longer hold.
 */
#include "ui/glyph_atlas.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace brisklane::ui {
namespace {

// A texture in memory that applies uploads the way a GPU texture would, so
// tests can check that what was uploaded reproduces the atlas exactly.
class MirrorTexture : public AtlasUploader {
 public:
  bool resize(int w, int h) override {
    ++resizes;
    width = w;
    height = h;
    // A new texture's contents are undefined; make stale bytes visible.
    pixels.assign(static_cast<std::size_t>(w) * h * 4, 0xAB);
    return true;
  }
  // The source pointer is the rectangle's top-left pixel and the stride counts pixels, not bytes,
  // hence the factor of 4. A failed ASSERT returns from this function, so the copy below does not
  // run with a rectangle outside the texture.
  void update(const AtlasRect& r, const std::uint8_t* src, int stride) override {
    updates.push_back(r);
    area += static_cast<long>(r.width) * r.height;
    ASSERT_GE(r.x, 0);
    ASSERT_GE(r.y, 0);
    ASSERT_LE(r.right(), width);
    ASSERT_LE(r.bottom(), height);
    for (int y = 0; y < r.height; ++y) {
      std::memcpy(&pixels[(static_cast<std::size_t>(r.y + y) * width + r.x) * 4],
                  src + static_cast<std::ptrdiff_t>(y) * stride * 4,
                  static_cast<std::size_t>(r.width) * 4);
    }
  }
  int width = 0, height = 0, resizes = 0;
  long area = 0;
  std::vector<AtlasRect> updates;
  std::vector<std::uint8_t> pixels;
};

// Right and bottom edges are exclusive: a slot starting at x = 3 does not overlap a block covering
// x = 0 to 2.
bool overlaps(const AtlasRect& a, const AtlasRect& b) {
  return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}

// A pattern that differs from pixel to pixel, so shifted or swapped rows show up. The bytes wrap
// at 256 and can therefore be zero: with seed 3, pixel 36 is 3 + 252 + 1 = 256, stored as 0. Tests
// that count lit pixels have to allow for that.
std::vector<std::uint8_t> coverage(int w, int h, std::uint8_t seed) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::uint8_t>(seed + i * 7 + 1);
  return out;
}

std::vector<std::uint8_t> image(const GlyphAtlas& a) {
  return {a.pixels().begin(), a.pixels().end()};
}

// Reads the four bytes as one integer, so on a little-endian machine red is the lowest byte and
// alpha the highest.
std::uint32_t pixel(const GlyphAtlas& a, int x, int y) {
  std::uint32_t v;
  std::memcpy(&v, &a.pixels()[(static_cast<std::size_t>(y) * a.width() + x) * 4], 4);
  return v;
}

TEST(GlyphAtlas, WhiteBlockSamplesWhite) {
  GlyphAtlas atlas(64, 256);
  const int x = static_cast<int>(atlas.white_u() * static_cast<float>(atlas.width()));
  const int y = static_cast<int>(atlas.white_v() * static_cast<float>(atlas.height()));
  // The sampled texel and its eight neighbours (linear filtering) are white.
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) EXPECT_EQ(pixel(atlas, x + dx, y + dy), 0xFFFFFFFFu);
  // No slot is ever placed over it.
  for (int i = 0; i < 50; ++i) {
    const auto r = atlas.allocate(5, 7);
    ASSERT_TRUE(r);
    EXPECT_FALSE(overlaps(*r, {0, 0, 3, 3}));
  }
}

TEST(GlyphAtlas, SlotsNeverOverlapAndStayInside) {
  GlyphAtlas atlas(128, 1024);
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> side(1, 40);
  std::vector<AtlasRect> slots;
  // A clear would free old positions for reuse, and the overlap check against earlier slots would
  // then mean nothing.
  const auto clears = atlas.clears();
  while (slots.size() < 600) {
    const auto r = atlas.allocate(side(rng), side(rng));
    ASSERT_TRUE(r);
    ASSERT_EQ(atlas.clears(), clears) << "cleared after " << slots.size();
    EXPECT_GE(r->x, 0);
    EXPECT_GE(r->y, 0);
    EXPECT_LE(r->right(), atlas.width());
    EXPECT_LE(r->bottom(), atlas.height());
    EXPECT_FALSE(overlaps(*r, {0, 0, 3, 3}));
    // Padding: slots keep a pixel apart.
    const AtlasRect padded{r->x, r->y, r->width + GlyphAtlas::kPadding,
                           r->height + GlyphAtlas::kPadding};
    for (const auto& s : slots) ASSERT_FALSE(overlaps(padded, s));
    slots.push_back(*r);
  }
}

TEST(GlyphAtlas, DirtyRectanglesCoverExactlyWhatChanged) {
  GlyphAtlas atlas(256, 256);
  MirrorTexture tex;
  atlas.upload(tex);  // first upload: create and send everything
  EXPECT_EQ(tex.resizes, 1);
  EXPECT_EQ(tex.area, 256L * 256);
  EXPECT_EQ(tex.pixels, image(atlas));

  for (int round = 0; round < 3; ++round) {
    tex.updates.clear();
    tex.area = 0;
    // Taken before the writes, so that the scan below can tell which pixels this round changed.
    const auto before = image(atlas);
    std::vector<AtlasRect> written;
    for (int i = 0; i < 5; ++i) {
      const int w = 3 + i + round, h = 9 + i;
      const auto r = atlas.allocate(w, h);
      ASSERT_TRUE(r);
      const auto cov = coverage(w, h, static_cast<std::uint8_t>(i * 31 + round));
      atlas.write_coverage(*r, cov.data(), w);
      written.push_back(*r);
    }
    // The list holds one entry per written slot, in writing order and without merging. This also
    // limits it from above, as the pixel scan below only proves that no change is missed.
    EXPECT_EQ(atlas.dirty(), written);
    EXPECT_FALSE(atlas.whole_dirty());
    // Every changed pixel lies in a dirty rectangle.
    for (int y = 0; y < atlas.height(); ++y) {
      for (int x = 0; x < atlas.width(); ++x) {
        const std::size_t i = (static_cast<std::size_t>(y) * atlas.width() + x) * 4;
        if (std::memcmp(&before[i], &atlas.pixels()[i], 4) == 0) continue;
        bool covered = false;
        for (const auto& d : atlas.dirty())
          covered |= x >= d.x && x < d.right() && y >= d.y && y < d.bottom();
        ASSERT_TRUE(covered) << x << "," << y;
      }
    }
    atlas.upload(tex);
    // The size is unchanged, so the texture is kept and only the five slots are sent.
    EXPECT_EQ(tex.resizes, 1);
    EXPECT_EQ(tex.updates, written);
    EXPECT_EQ(tex.pixels, image(atlas));
    EXPECT_TRUE(atlas.dirty().empty());
  }
  // Nothing changed, nothing sent.
  tex.updates.clear();
  atlas.upload(tex);
  EXPECT_TRUE(tex.updates.empty());
}

TEST(GlyphAtlas, CoverageIsWhiteWithAlphaAndRgbaIsCopied) {
  GlyphAtlas atlas(64, 64);
  const auto a = atlas.allocate(2, 1);
  const std::uint8_t cov[] = {0x10, 0xF0};
  atlas.write_coverage(*a, cov, 2);
  EXPECT_EQ(atlas.pixels()[(a->y * 64 + a->x) * 4 + 3], 0x10);
  EXPECT_EQ(atlas.pixels()[(a->y * 64 + a->x) * 4 + 0], 0xFF);
  const auto b = atlas.allocate(1, 2);
  // The pitch is in bytes: each row uses 4 of its 8, and the 9s must not reach the atlas.
  const std::uint8_t rgba[] = {1, 2, 3, 4, 9, 9, 9, 9, 5, 6, 7, 8};  // pitch 8: one pad pixel
  atlas.write_rgba(*b, rgba, 8);
  EXPECT_EQ(pixel(atlas, b->x, b->y), 0x04030201u);
  EXPECT_EQ(pixel(atlas, b->x, b->y + 1), 0x08070605u);
}

TEST(GlyphAtlas, GrowsKeepingContentsAndChangesGeneration) {
  GlyphAtlas atlas(32, 128);
  MirrorTexture tex;
  const auto first = atlas.allocate(10, 10);
  const auto cov = coverage(10, 10, 3);
  atlas.write_coverage(*first, cov.data(), 10);
  atlas.upload(tex);
  const auto uv_before = atlas.uv(*first);
  const auto gen = atlas.generation();
  while (atlas.width() == 32) ASSERT_TRUE(atlas.allocate(10, 10));
  EXPECT_EQ(atlas.width(), 64);
  EXPECT_EQ(atlas.height(), 64);
  EXPECT_GT(atlas.generation(), gen);
  EXPECT_EQ(atlas.clears(), 0u);
  // The slot keeps its pixel position, but its coordinates are fractions of a width that has
  // doubled from 32 to 64.
  EXPECT_NE(atlas.uv(*first), uv_before);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x)
      EXPECT_EQ(atlas.pixels()[((first->y + y) * 64 + first->x + x) * 4 + 3], cov[y * 10 + x]);
  atlas.upload(tex);
  // The new texture starts out filled with stale bytes, so the comparison below passes only if the
  // whole atlas is sent again.
  EXPECT_EQ(tex.resizes, 2);
  EXPECT_EQ(tex.width, 64);
  EXPECT_EQ(tex.pixels, image(atlas));
}

// Images of several megabytes live in memory of their own (huge pages where
// the system gives them): growing keeps every glyph, the new part reads as
// transparent, and a clear leaves only the white block.
TEST(GlyphAtlas, LargeImagesGrowAndClearLikeSmallOnes) {
  GlyphAtlas atlas(1024, 2048);
  MirrorTexture tex;
  struct Written {
    AtlasRect slot;
    std::vector<std::uint8_t> cov;
  };
  std::vector<Written> written;
  while (atlas.width() == 1024) {
    // Passing false forbids clearing to make room but still lets the atlas grow, so the glyphs
    // written earlier stay in place.
    const auto r = atlas.allocate(60, 60, false);
    ASSERT_TRUE(r);
    written.push_back({*r, coverage(60, 60, static_cast<std::uint8_t>(written.size()))});
    atlas.write_coverage(*r, written.back().cov.data(), 60);
  }
  ASSERT_EQ(atlas.width(), 2048);
  // Counts pixels with nonzero alpha over the whole image. Comparing the total with what was
  // written also catches garbage in the area added by growing, which the per-glyph checks do not
  // look at.
  std::size_t lit_expected = 9;  // the white block
  for (const auto& w : written) {
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 60; ++x)
        ASSERT_EQ(atlas.pixels()[((w.slot.y + y) * 2048 + w.slot.x + x) * 4 + 3],
                  w.cov[y * 60 + x]);
    // The last slot is left out here and added once after the loop, so every glyph counts once.
    // Zero coverage bytes are not lit and must not be counted.
    if (w.slot != written.back().slot)  // the last slot was placed after growing
      for (auto c : w.cov) lit_expected += c != 0;
  }
  std::size_t lit = 0;
  for (std::size_t i = 3; i < atlas.pixels().size(); i += 4) lit += atlas.pixels()[i] != 0;
  for (auto c : written.back().cov) lit_expected += c != 0;
  EXPECT_EQ(lit, lit_expected);
  atlas.upload(tex);
  EXPECT_EQ(tex.pixels, image(atlas));

  atlas.clear();
  lit = 0;
  for (std::size_t i = 3; i < atlas.pixels().size(); i += 4) lit += atlas.pixels()[i] != 0;
  EXPECT_EQ(lit, 9u);
  EXPECT_EQ(pixel(atlas, 1, 1), 0xFFFFFFFFu);
}

TEST(GlyphAtlas, FullAtTheCapClearsAndRecovers) {
  GlyphAtlas atlas(32, 64);
  MirrorTexture tex;
  std::vector<AtlasRect> slots;
  const auto gen = atlas.generation();
  while (atlas.clears() == 0) {
    const auto r = atlas.allocate(12, 12);
    ASSERT_TRUE(r);
    const auto cov = coverage(12, 12, 5);
    atlas.write_coverage(*r, cov.data(), 12);
    slots.push_back(*r);
    // Stops the loop if no clear ever happens: by area, at most 28 slots of 12 by 12 fit in 64 by
    // 64 pixels.
    ASSERT_LT(slots.size(), 100u);
  }
  EXPECT_EQ(atlas.width(), 64);  // grew to the cap first
  // Growing and clearing each raise the generation, so it has to move by at least two.
  EXPECT_GT(atlas.generation(), gen + 1);
  EXPECT_TRUE(atlas.whole_dirty());
  EXPECT_EQ(atlas.slot_count(), 1u);  // only the slot that triggered the clear
  // The slot handed out by the clearing call holds nothing yet; older glyphs are gone.
  std::size_t lit = 0;
  for (std::size_t i = 3; i < atlas.pixels().size(); i += 4) lit += atlas.pixels()[i] != 0;
  // All 144 pixels count as lit because, with seed 5, the pattern first reaches zero at index 182,
  // past the last index of 143.
  EXPECT_EQ(lit, 9u + 12u * 12u);  // the white block and the last write
  atlas.upload(tex);
  EXPECT_EQ(tex.pixels, image(atlas));
  // And it keeps working.
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(atlas.allocate(12, 12));
}

TEST(GlyphAtlas, RefusesSlotsThatCanNeverFit) {
  GlyphAtlas atlas(32, 64);
  EXPECT_FALSE(atlas.allocate(0, 5));
  EXPECT_FALSE(atlas.allocate(5, -1));
  // A slot needs its padding as well: 64 + 1 exceeds the cap of 64, while the 63 allocated below
  // just fits.
  EXPECT_FALSE(atlas.allocate(64, 10));
  EXPECT_FALSE(atlas.allocate(10, 64));
  // Impossible sizes are turned down before anything is evicted for them.
  EXPECT_EQ(atlas.clears(), 0u);
  EXPECT_TRUE(atlas.allocate(63, 10));
}

// Refuses to create a texture until fail is switched off, then behaves like its base class.
class FailingTexture : public MirrorTexture {
 public:
  bool resize(int w, int h) override {
    if (fail) return false;
    return MirrorTexture::resize(w, h);
  }
  bool fail = true;
};

TEST(GlyphAtlas, FailedTextureCreationIsRetried) {
  GlyphAtlas atlas(32, 64);
  FailingTexture tex;
  atlas.upload(tex);
  EXPECT_TRUE(tex.updates.empty());
  tex.fail = false;
  // Nothing was written in between, so the atlas itself must remember that the full image is still
  // owed.
  atlas.upload(tex);
  EXPECT_EQ(tex.pixels, image(atlas));
}

}  // namespace
}  // namespace brisklane::ui
