// A whole window drawn on the software back end: a 1200 x 760 frame with a
// full terminal of glyphs over coloured runs, as a flood of output leaves it.
// Ours blends the solid and glyph quads straight into the surface; the
// reference is SDL's own rasteriser taking every triangle, as the toolkit's
// SDL back end draws.

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "paired.hpp"
#include "ui/software_draw.hpp"

namespace brisklane::bench {
namespace {

constexpr int kWidth = 1200, kHeight = 760, kTex = 512;
constexpr int kCols = 140, kRows = 35, kCellW = 8, kCellH = 19, kGlyphW = 8, kGlyphH = 17;

void BM_WholeFrame(benchmark::State& state) {
  // Glyph coverage in alpha, white, with a white block at the origin: each
  // glyph a ring, empty around and inside, full on it, partial at its edges.
  std::vector<std::uint8_t> texels(kTex * kTex * 4, 255);
  for (int y = 0; y < kTex; ++y)
    for (int x = 0; x < kTex; ++x) {
      if (x < 4 && y < 4) continue;
      const float dx = (x - 8) % kGlyphW - kGlyphW / 2.0f + 0.5f;
      const float dy = ((y - 8) % kGlyphH - kGlyphH / 2.0f + 0.5f) * 0.5f;
      const float ring = std::abs(std::sqrt(dx * dx + dy * dy) - 2.5f);  // 0 on the ring
      texels[(y * kTex + x) * 4 + 3] = ring < 0.6f ? 255
                                       : ring < 1.4f
                                           ? static_cast<std::uint8_t>(255 * (1.4f - ring))
                                           : 0;
    }
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGB888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  SDL_Texture* texture =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, kTex, kTex);
  SDL_UpdateTexture(texture, nullptr, texels.data(), kTex * 4);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);

  ImDrawListSharedData shared;
  shared.TexUvWhitePixel = ImVec2(1.5f / kTex, 1.5f / kTex);
  shared.InitialFlags = ImDrawListFlags_AntiAliasedFill;
  shared.SetCircleTessellationMaxError(0.3f);
  ImDrawList list(&shared);
  list._ResetForNewFrame();
  list.PushClipRect({0, 0}, {kWidth, kHeight});
  list.PushTextureID(texture);
  list.AddRectFilled({0, 0}, {kWidth, kHeight}, IM_COL32(12, 14, 20, 255));
  list.AddRectFilled({0, 0}, {kWidth, 38}, IM_COL32(22, 26, 36, 255), 4.0f);  // rounded: SDL's
  for (int r = 0; r < kRows; ++r) {
    const float y = 40.0f + r * kCellH;
    list.AddRectFilled({10, y}, {10.0f + 40 * kCellW, y + kCellH}, IM_COL32(40, 60, 90, 255));
    for (int c = 0; c < kCols; ++c) {
      const float x = 10.0f + c * kCellW;
      const int u = 8 + (c * 11 + r * 7) % 60 * kGlyphW, v = 8 + (c + r) % 20 * kGlyphH;
      list.PrimReserve(6, 4);
      list.PrimRectUV({x, y + 1}, {x + kGlyphW, y + 1 + kGlyphH},
                      {float(u) / kTex, float(v) / kTex},
                      {float(u + kGlyphW) / kTex, float(v + kGlyphH) / kTex},
                      IM_COL32(200 + c % 50, 210, 220, 255));
    }
  }
  list.PopTextureID();
  list.PopClipRect();
  ImDrawList* lists[] = {&list};
  ImDrawData data;
  data.Valid = true;
  data.CmdLists = lists;
  data.CmdListsCount = 1;
  data.DisplaySize = ImVec2(kWidth, kHeight);
  data.FramebufferScale = ImVec2(1, 1);

  const ui::TextureSource pixels = [&](ImTextureID id) {
    return id == texture ? ui::TexturePixels{texels.data(), kTex, kTex} : ui::TexturePixels{};
  };
  const PairedMedians m = alternate(
      state, [&] { return seconds([&] { ui::draw_software(renderer, surface, &data, pixels); }); },
      [&] { return seconds([&] { ui::draw_software(renderer, surface, &data, {}); }); });
  state.counters["ours_ms"] = m.ours * 1e3;
  state.counters["sdl_ms"] = m.reference * 1e3;
  state.counters["ratio"] = m.ratio();
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
}
BENCHMARK(BM_WholeFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(60);

}  // namespace
}  // namespace brisklane::bench
