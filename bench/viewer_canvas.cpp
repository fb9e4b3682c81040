// One frame of the code viewer canvas built from scratch (cache cleared, a
// new top line each iteration) over 50,000 coloured lines at 1200 × 760 and
// font size 14, against the terminal painter's full changing grid in the
// same run.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ui/cell_painter.hpp"
#include "ui/code_view.hpp"
#include "ui/glyph_cache.hpp"

namespace {

using namespace brisklane::ui;

// Supplies 50,000 generated source lines with colour spans to the code view painter, and times
// that painter beside the terminal grid painter. The text and spans sit in two vectors with
// matching indices, filled by the constructor and unchanged afterwards, so the views handed out
// stay valid for the object's lifetime. An index must be below count(), as the accessors do not
// check it. Both benchmarks reuse a glyph cache across iterations but empty their draw output
// before each paint.
class ColouredLines final : public CodeLines {
 public:
  ColouredLines() {
    for (std::size_t i = 0; i < 50'000; ++i) {
      std::string line = std::string(i % 4 * 4, ' ') + "auto value_" + std::to_string(i) +
                         " = compute(" + std::to_string(i * 7) + "); // step";
      std::vector<CodeSpan> spans;
      const std::size_t lead = i % 4 * 4;
      spans.push_back({lead, lead + 4, 4});
      // Ends are exclusive. For i = 7 the indent is 12, so "auto" is 12 to 16 and "value_7" is 17
      // to 24: the name starts at lead + 5 and has 6 characters plus the digits.
      spans.push_back({lead + 5, lead + 11 + std::to_string(i).size(), 0});
      // The comment "// step" is the last 7 characters, whatever the length of the numbers before
      // it.
      spans.push_back({line.size() - 7, line.size(), 1, false, true});
      lines_.push_back(std::move(line));
      spans_.push_back(std::move(spans));
    }
  }
  std::uint64_t count() const override { return lines_.size(); }
  std::string_view display(std::uint64_t i) const override { return lines_[i]; }
  bool has_spans(std::uint64_t) const override { return true; }
  std::span<const CodeSpan> spans(std::uint64_t i) const override { return spans_[i]; }

 private:
  std::vector<std::string> lines_;
  std::vector<std::vector<CodeSpan>> spans_;
};

void BM_CodeViewFrame50k(benchmark::State& state) {
  auto created = GlyphCache::create();
  if (!created.cache) {
    state.SkipWithError(created.error.c_str());
    return;
  }
  GlyphCacheSource glyphs(*created.cache);
  // Static because the library may call this function several times while settling the iteration
  // count; the lines are then built once.
  static const ColouredLines lines;
  CodeView view;
  view.lines = &lines;
  view.font_size = 14;
  for (int i = 0; i < 10; ++i) view.colors.code[i] = Color::rgb(0x203040u * (i + 1));
  CodeViewCache cache;
  std::uint64_t top = 0;
  for (auto _ : state) {
    created.cache->begin_frame();
    view.top_line = top;
    // Tops run from 0 to 49,959, leaving at least 40 lines below the last start. After 49,850
    // comes 50,847 % 49,960 = 887, and since 997 shares no factor with 49,960, no top repeats
    // until all have been used.
    top = (top + 997) % (50'000 - 40);
    // Clearing after the top line is set makes each iteration a full build, with nothing reused
    // from the previous frame's list.
    cache.clear();
    paint_code_view(cache.list, glyphs, view, 1200, 760);
    benchmark::DoNotOptimize(cache.list.quads.data());
  }
  state.counters["quads"] = static_cast<double>(cache.list.quads.size());
}
BENCHMARK(BM_CodeViewFrame50k)->Unit(benchmark::kMicrosecond);

// The reference: the terminal painter's 200 × 60 grid whose colours change
// every frame.
void BM_PaintFullGridChangingColours(benchmark::State& state) {
  auto created = GlyphCache::create();
  if (!created.cache) {
    state.SkipWithError(created.error.c_str());
    return;
  }
  GlyphCacheSource glyphs(*created.cache);
  constexpr std::uint32_t kCols = 200, kLines = 60;
  std::vector<std::vector<RenderCell>> frames;
  for (unsigned s = 0; s < 8; ++s) {
    std::vector<RenderCell> cells(kCols * kLines);
    for (std::uint32_t i = 0; i < cells.size(); ++i) {
      // The product wraps at 32 bits. Cell 1 of the first grid gives 0x9E3779B1: character '>',
      // foreground (177, 121, 55), background (155, 40, 60), bold.
      const unsigned v = (i * 2654435761u) ^ (s * 977);
      cells[i].ch = char32_t(0x21 + v % 94);
      cells[i].fg = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                     static_cast<std::uint8_t>(v >> 16)};
      // The low two bits are zero in a quarter of the cells, which get the default colour.
      cells[i].bg = (v & 3) == 0 ? Rgb8{} : Rgb8{static_cast<std::uint8_t>(v >> 4), 40, 60};
      cells[i].bold = (v & 16) != 0;
    }
    frames.push_back(std::move(cells));
  }
  DrawList list;
  std::size_t frame = 0;
  for (auto _ : state) {
    created.cache->begin_frame();
    PaintGrid grid;
    grid.cells = frames[frame++ % frames.size()];
    grid.columns = kCols;
    grid.lines = kLines;
    grid.cursor_shape = PaintCursor::Block;
    list.clear();
    paint_terminal(list, glyphs, grid, CellMetrics{14, 8.4f, 18}, 1700, 1100, true);
    benchmark::DoNotOptimize(list.quads.data());
  }
}
BENCHMARK(BM_PaintFullGridChangingColours)->Unit(benchmark::kMicrosecond);

}  // namespace
