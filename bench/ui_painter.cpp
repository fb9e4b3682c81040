// Draw-list building for one full pane: 200 x 60 cells whose colours change
// every frame, as a busy full-screen program produces.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "ui/cell_painter.hpp"
#include "ui/glyph_cache.hpp"

namespace {

using namespace brisklane::ui;

// Times filling a draw list from a grid of pseudo-random cells. Eight grids are generated before
// the loop and shown in rotation, so generating them is not measured while consecutive frames
// still differ. One glyph cache and one draw list serve all iterations; each iteration begins a
// cache frame, clears the list and then paints.
constexpr std::uint32_t kCols = 200, kLines = 60;

std::vector<RenderCell> make_cells(unsigned seed, bool box) {
  std::vector<RenderCell> cells(kCols * kLines);
  for (std::uint32_t i = 0; i < cells.size(); ++i) {
    RenderCell& c = cells[i];
    // The product wraps at 32 bits, which scatters neighbouring cells. Cell 0 with seed 977 gives
    // v = 977: character 0x21 + 37, 'F', foreground (209, 3, 0), background (61, 40, 60), bold.
    const unsigned v = (i * 2654435761u) ^ seed;
    // With box set, every seventh cell takes a code point from 0x2500 to 0x255F; the rest stay in
    // printable ASCII, 0x21 to 0x7E.
    c.ch = box && i % 7 == 0 ? char32_t(0x2500 + v % 0x60) : char32_t(0x21 + v % 94);
    c.fg = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
            static_cast<std::uint8_t>(v >> 16)};
    c.bg = (v & 3) == 0 ? Rgb8{} : Rgb8{static_cast<std::uint8_t>(v >> 4), 40, 60};
    c.bold = (v & 16) != 0;
  }
  return cells;
}

void paint(benchmark::State& state, bool box) {
  auto created = GlyphCache::create();
  if (!created.cache) {
    state.SkipWithError(created.error.c_str());
    return;
  }
  GlyphCacheSource glyphs(*created.cache);
  const CellMetrics metrics{14, 8.4f, 18};
  std::vector<std::vector<RenderCell>> frames;
  for (unsigned s = 0; s < 8; ++s) frames.push_back(make_cells(s * 977, box));
  DrawList list;
  std::size_t frame = 0;
  for (auto _ : state) {
    created.cache->begin_frame();
    PaintGrid grid;
    grid.cells = frames[frame++ % frames.size()];
    grid.columns = kCols;
    grid.lines = kLines;
    grid.cursor_shape = PaintCursor::Block;
    // Without this the quads of successive frames would pile up, and the count reported below
    // would cover more than the last frame.
    list.clear();
    paint_terminal(list, glyphs, grid, metrics, 1700, 1100, true);
    benchmark::DoNotOptimize(list.quads.data());
  }
  state.counters["quads"] = static_cast<double>(list.quads.size());
  state.SetItemsProcessed(state.iterations() * kCols * kLines);
}

void BM_PaintFullGridChangingColours(benchmark::State& state) {
  paint(state, false);
}
void BM_PaintFullGridWithBoxDrawing(benchmark::State& state) {
  paint(state, true);
}

BENCHMARK(BM_PaintFullGridChangingColours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintFullGridWithBoxDrawing)->Unit(benchmark::kMicrosecond);

}  // namespace
