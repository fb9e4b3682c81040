// What finding a frame's changed rows costs, against the whole-frame hash it
// replaced (a byte-wise hash of every vertex and index), on a terminal-like
// frame: a 160×48 screen of glyph quads with a background quad per cell.
// Reported `ratio` = damage / whole-frame hash, from the same run.

#include <benchmark/benchmark.h>
#include <imgui.h>

#include <chrono>
#include <cstdint>

#include "ui/frame_damage.hpp"

namespace {

using brisklane::ui::FrameDamage;

// Draws a synthetic terminal screen through a windowless ImGui context and times two ways of
// examining the result. The benchmark builds one frame, compares it and marks it shown as the
// baseline, then builds a second frame with a different typed cell. Each iteration runs the damage
// comparison and the whole hash over that second frame, back to back. The draw data belongs to the
// context, so it stays valid only until the next build and while the context lives.
struct Frame {
  ImGuiContext* context = nullptr;
  Frame() {
    context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    // Asking for the pixels builds the font atlas, which NewFrame needs when no renderer back end
    // has done it; the pixels themselves are not used.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  }
  ~Frame() { ImGui::DestroyContext(context); }

  // One typed character changes cell (row, col).
  const ImDrawData& build(int row, int col) {
    ImGuiIO& io = ImGui::GetIO();
    // Exactly the grid: 160 columns of 8.4 by 48 rows of 19.
    io.DisplaySize = {1344, 912};
    io.DeltaTime = 1.0f / 60;
    ImGui::NewFrame();
    ImDrawList* dl = ImGui::GetBackgroundDrawList();
    for (int r = 0; r < 48; ++r)
      for (int c = 0; c < 160; ++c) {
        const float x = 8.4f * c, y = 19.0f * r;
        dl->AddRectFilled({x, y}, {x + 8.4f, y + 19}, IM_COL32(10, 12, 20, 255));
        const bool typed = r == row && c == col;
        dl->PrimReserve(6, 4);
        // Only the lower texture coordinate differs for the typed cell, so vertex and index counts
        // stay the same wherever it lies. PrimRectUV writes into the space reserved just above: 6
        // indices and 4 vertices for one quad.
        dl->PrimRectUV({x + 1, y + 3}, {x + 7, y + 16}, {0.1f * (c % 7), 0},
                       {0.1f, typed ? 0.2f : 0.1f}, IM_COL32(220, 220, 220, 255));
      }
    ImGui::Render();
    return *ImGui::GetDrawData();
  }
};

std::uint64_t whole_hash(const ImDrawData& d) {
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&](const void* p, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    // Multiplying after each xor makes the result depend on byte order as well as on byte values.
    for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  };
  for (int i = 0; i < d.CmdListsCount; ++i) {
    const ImDrawList* l = d.CmdLists[i];
    mix(l->VtxBuffer.Data, static_cast<std::size_t>(l->VtxBuffer.Size) * sizeof(ImDrawVert));
    mix(l->IdxBuffer.Data, static_cast<std::size_t>(l->IdxBuffer.Size) * sizeof(ImDrawIdx));
  }
  return h;
}

void BM_DamageAgainstWholeHash(benchmark::State& state) {
  Frame frame;
  FrameDamage damage;
  damage.compare(frame.build(0, 0), 1);
  damage.shown();
  // This must be the last build, since the loop reads the draw data in place. Typing moves from
  // cell (0, 0) to (20, 30), so two cells differ from the baseline.
  const ImDrawData& data = frame.build(20, 30);
  using Clock = std::chrono::steady_clock;
  double ours = 0, reference = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    auto r = damage.compare(data, 1);
    benchmark::DoNotOptimize(r.rects.data());
    const auto t1 = Clock::now();
    benchmark::DoNotOptimize(whole_hash(data));
    const auto t2 = Clock::now();
    ours += std::chrono::duration<double>(t1 - t0).count();
    reference += std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["damage_us"] = ours / static_cast<double>(state.iterations()) * 1e6;
  state.counters["whole_hash_us"] = reference / static_cast<double>(state.iterations()) * 1e6;
  // Below 1 means the damage comparison is cheaper: 2 ms against 8 ms gives 0.25.
  state.counters["ratio"] = reference > 0 ? ours / reference : 0;
}
BENCHMARK(BM_DamageAgainstWholeHash)->Unit(benchmark::kMillisecond);

}  // namespace
