// Glyph cache costs: the first use of a glyph (fallback look-up, FreeType
// rasterisation, atlas placement) and the cached look-up the painter makes
// for every cell of every frame.

#include <benchmark/benchmark.h>

#include <vector>

#include "ui/box_drawing.hpp"
#include "ui/font_fallback.hpp"
#include "ui/glyph_cache.hpp"

namespace {

using brisklane::ui::FontStyle;
using brisklane::ui::GlyphCache;

constexpr float kSize = 16.0f;

std::vector<char32_t> ascii() {
  std::vector<char32_t> out;
  for (char32_t cp = 0x21; cp <= 0x7E; ++cp) out.push_back(cp);
  return out;
}

std::vector<char32_t> cjk() {
  std::vector<char32_t> out;
  for (char32_t cp = 0x4E00; cp < 0x4E00 + 200; ++cp) out.push_back(cp);
  return out;
}

std::vector<char32_t> emoji() {
  std::vector<char32_t> out;
  for (char32_t cp = 0x1F600; cp < 0x1F600 + 50; ++cp) out.push_back(cp);
  return out;
}

// Each iteration starts from an empty cache (not timed) and draws every
// code point of the set once.
void first_use(benchmark::State& state, const std::vector<char32_t>& set) {
  for (auto _ : state) {
    state.PauseTiming();
    auto cache = GlyphCache::create().cache;
    state.ResumeTiming();
    for (char32_t cp : set) benchmark::DoNotOptimize(cache->glyph(cp, FontStyle::Regular, kSize));
    state.PauseTiming();
    cache.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(set.size()));
}

void BM_FirstUseAscii(benchmark::State& state) {
  first_use(state, ascii());
}
BENCHMARK(BM_FirstUseAscii)->Unit(benchmark::kMicrosecond);

// One fontconfig query, then the found font serves the rest.
void BM_FirstUseCjk(benchmark::State& state) {
  first_use(state, cjk());
}
BENCHMARK(BM_FirstUseCjk)->Unit(benchmark::kMicrosecond);

// Colour bitmaps at the font's fixed strike, scaled to two cells.
void BM_FirstUseEmoji(benchmark::State& state) {
  first_use(state, emoji());
}
BENCHMARK(BM_FirstUseEmoji)->Unit(benchmark::kMicrosecond);

// The fontconfig query alone, for a code point no font found so far has.
void BM_FallbackQuery(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    brisklane::ui::FontFallback fb;
    state.ResumeTiming();
    benchmark::DoNotOptimize(fb.find(0x4E2D, false, false));
  }
}
BENCHMARK(BM_FallbackQuery)->Unit(benchmark::kMicrosecond);

void cached(benchmark::State& state, const std::vector<char32_t>& set) {
  auto cache = GlyphCache::create().cache;
  for (char32_t cp : set) cache->glyph(cp, FontStyle::Regular, kSize);
  for (auto _ : state) {
    for (char32_t cp : set) benchmark::DoNotOptimize(cache->glyph(cp, FontStyle::Regular, kSize));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(set.size()));
}

void BM_CachedAscii(benchmark::State& state) {
  cached(state, ascii());
}
BENCHMARK(BM_CachedAscii);

void BM_CachedMixed(benchmark::State& state) {
  auto set = ascii();
  for (char32_t cp : cjk()) set.push_back(cp);
  for (char32_t cp : emoji()) set.push_back(cp);
  cached(state, set);
}
BENCHMARK(BM_CachedMixed);

// A full 200 × 50 grid of line-drawing and block characters.
void BM_BoxGlyphGrid(benchmark::State& state) {
  std::vector<char32_t> rules;
  for (char32_t cp = 0x2500; cp <= 0x259F; ++cp)
    if (brisklane::ui::has_box_rule(cp)) rules.push_back(cp);
  for (auto _ : state) {
    for (int row = 0; row < 50; ++row) {
      for (int col = 0; col < 200; ++col) {
        const auto cell = brisklane::ui::CellBounds::of(10.0, 10.0, 8.4, 18.9, col, row);
        benchmark::DoNotOptimize(brisklane::ui::box_glyph(
            rules[static_cast<std::size_t>(col + row) % rules.size()], cell));
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * 200 * 50);
}
BENCHMARK(BM_BoxGlyphGrid);

}  // namespace
