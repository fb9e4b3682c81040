// Costs of the runtime's periodic work: encoding a window-sized screenshot,
// laying out and drawing a view without a window, and rasterising the icon.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <variant>

#include "ui/element.hpp"
#include "ui/headless.hpp"
#include "ui/icon.hpp"
#include "ui/png.hpp"

namespace {

using namespace brisklane::ui;
using Msg = std::variant<int>;
using E = Element<Msg>;

// Times three separate jobs, each with its input prepared before the timed loop where it needs
// one. The PNG benchmark saves a synthetic RGBA image repeatedly to one temporary path, the
// headless benchmark draws one fixed view of 40 rows over and over, and the icon benchmark renders
// from nothing each time. The image has flat bands at top and bottom and scattered light blocks,
// so the encoder meets both long runs and edges.
Screenshot window_like(int w, int h) {
  Screenshot s;
  s.width = w;
  s.height = h;
  s.rgba.resize(static_cast<std::size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = &s.rgba[(static_cast<std::size_t>(y) * w + x) * 4];
      // At height 760 the bands are rows 0 to 39 and rows 735 to 759.
      const bool band = y < 40 || y > h - 26;
      p[0] = band ? 0x11 : 0x09;
      p[1] = band ? 0x18 : 0x0d;
      p[2] = band ? 0x27 : 0x14;
      p[3] = 255;
      // Blocks of 7 x 13 pixels, lit where column plus row of the block is a multiple of 11, which
      // gives diagonals.
      if ((x / 7 + y / 13) % 11 == 0) p[0] = p[1] = p[2] = 0xd6;  // some "text"
    }
  return s;
}

void BM_SavePngWindow(benchmark::State& state) {
  const Screenshot shot = window_like(1200, 760);
  // The process id keeps two simultaneous runs from writing the same file.
  const auto path = std::filesystem::temp_directory_path() /
                    ("brisklane-bench-" + std::to_string(::getpid()) + ".png");
  for (auto _ : state) benchmark::DoNotOptimize(save_png(path, shot).ok());
  std::filesystem::remove(path);
}
BENCHMARK(BM_SavePngWindow)->Unit(benchmark::kMillisecond);

void BM_HeadlessFrame(benchmark::State& state) {
  Headless h;
  std::vector<E> rows;
  for (int i = 0; i < 40; ++i)
    rows.push_back(E::row(
        {E::text("row " + std::to_string(i)), E::space(Fill, Shrink), E::button("open", Msg{i})}));
  const E view = E::column(std::move(rows)).width(Fill).height(Fill).padding(8).spacing(2);
  for (auto _ : state) benchmark::DoNotOptimize(h.frame(view).size());
}
BENCHMARK(BM_HeadlessFrame)->Unit(benchmark::kMicrosecond);

void BM_RenderIcon(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(render_icon().rgba.data());
}
BENCHMARK(BM_RenderIcon)->Unit(benchmark::kMillisecond);

}  // namespace
