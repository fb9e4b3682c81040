// Mission Control's frame with 16 agents against the same 16 screens drawn
// as a 4 × 4 pane grid, headless, in one run. Each screen is 120 × 40 cells
// of dense coloured text. "Changed" frames follow a change of every screen
// (the pane drops its drawing caches, as a refresh does); "unchanged"
// frames draw the stored miniatures. The mission frames report their CPU
// time per frame as a share of the grid's (vs_grid) and in ms (frame_ms).

#include <benchmark/benchmark.h>
#include <imgui.h>
#include <time.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/agents/mission_views.hpp"
#include "app/app.hpp"
#include "app/panes/view_terminal.hpp"
#include "ui/headless.hpp"

namespace {

using namespace brisklane;
using app::View;

constexpr std::uint32_t kColumns = 120, kLines = 40;
constexpr int kPanes = 16;
constexpr ui::Size kDisplay{1920, 1080};

double thread_cpu_seconds() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

terminal::TerminalSnapshot dense_screen(int seed) {
  terminal::TerminalSnapshot s;
  s.columns = kColumns;
  s.lines = kLines;
  s.background = {12, 16, 24};
  s.cursor_color = {200, 200, 200};
  s.cells.resize(static_cast<std::size_t>(kColumns) * kLines);
  for (std::uint32_t r = 0; r < kLines; ++r) {
    for (std::uint32_t c = 0; c < kColumns; ++c) {
      terminal::RenderCell& cell = s.cells[r * kColumns + c];
      const int k = static_cast<int>(r * 7 + c * 3) + seed;
      cell.ch = static_cast<char32_t>(U'!' + (k % 90));
      cell.fg = {static_cast<std::uint8_t>(80 + k * 13 % 170),
                 static_cast<std::uint8_t>(80 + k * 7 % 170),
                 static_cast<std::uint8_t>(80 + k * 5 % 170)};
      cell.bg = (c / 8 + r) % 3 == 0 ? terminal::Rgb{30, 40, 60} : s.background;
      cell.bold = k % 5 == 0;
    }
  }
  return s;
}

struct Workspace {
  app::App app;
  std::vector<std::uint64_t> ids;
  Workspace() {
    for (int i = 0; i < kPanes; ++i) {
      const std::uint64_t id = static_cast<std::uint64_t>(i) + 1;
      app::TerminalPane p;
      p.id = id;
      p.profile.name = "Claude Code";
      p.agent = i % 2 ? app::AgentKind::Codex : app::AgentKind::Claude;
      p.start_folder = "/work/agent-" + std::to_string(i);
      p.awaiting_first_size = false;
      p.started_at = std::chrono::steady_clock::now();
      p.snapshot = dense_screen(i);
      app.terminals.emplace(id, std::move(p));
      app::Tab tab;
      tab.panes = app::PaneGrid::single(id);
      tab.focused = id;
      app.tabs.push_back(std::move(tab));
      ids.push_back(id);
    }
    app.screen.page = app::Page::MissionControl;
  }
  // A refresh that stores a changed screen drops both drawing caches.
  void change_screens(int round) {
    for (std::uint64_t id : ids) {
      app::TerminalPane& p = app.terminals.at(id);
      p.snapshot.cells[static_cast<std::size_t>(round) % p.snapshot.cells.size()].ch = U'#';
      p.cache.clear();
      p.preview_cache.clear();
    }
  }
  View grid() const {
    std::vector<View> rows;
    for (int r = 0; r < 4; ++r) {
      std::vector<View> row;
      for (int c = 0; c < 4; ++c)
        row.push_back(app::terminal_view(app, app.terminals.at(ids[r * 4 + c]), false));
      rows.push_back(View::row(std::move(row)).width(ui::Fill).height(ui::Fill));
    }
    return View::column(std::move(rows)).width(ui::Fill).height(ui::Fill);
  }
};

// A window's renderer takes draw lists past 64k vertices (16 full screens
// are); the headless toolkit is told the same.
void large_draw_lists() {
  ImGui::GetIO().BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
}

double g_grid_frame = 0;  // CPU seconds per grid frame, from the reference

// Runs `frame` once per iteration and reports its CPU time per frame.
template <class F>
double measure(benchmark::State& state, F frame) {
  double total = 0;
  std::int64_t frames = 0;
  for (auto _ : state) {
    const double start = thread_cpu_seconds();
    frame(static_cast<int>(frames));
    total += thread_cpu_seconds() - start;
    ++frames;
  }
  const double per_frame = frames ? total / static_cast<double>(frames) : 0;
  state.counters["frame_ms"] = per_frame * 1e3;
  return per_frame;
}

void BM_PaneGridFrame16(benchmark::State& state) {
  Workspace w;
  ui::Headless h(kDisplay);
  large_draw_lists();
  g_grid_frame = measure(state, [&](int round) {
    w.change_screens(round);
    benchmark::DoNotOptimize(h.frame(w.grid()).size());
  });
}
BENCHMARK(BM_PaneGridFrame16)->Unit(benchmark::kMillisecond);

void mission_frames(benchmark::State& state, bool changed) {
  Workspace w;
  ui::Headless h(kDisplay);
  large_draw_lists();
  h.frame(app::mission_page_view(w.app, std::chrono::steady_clock::now()));
  const double per_frame = measure(state, [&](int round) {
    if (changed) w.change_screens(round);
    benchmark::DoNotOptimize(
        h.frame(app::mission_page_view(w.app, std::chrono::steady_clock::now())).size());
  });
  if (g_grid_frame > 0) state.counters["vs_grid"] = per_frame / g_grid_frame;
}

void BM_MissionFrameChanged(benchmark::State& state) {
  mission_frames(state, true);
}
BENCHMARK(BM_MissionFrameChanged)->Unit(benchmark::kMillisecond);

void BM_MissionFrameUnchanged(benchmark::State& state) {
  mission_frames(state, false);
}
BENCHMARK(BM_MissionFrameUnchanged)->Unit(benchmark::kMillisecond);

}  // namespace
