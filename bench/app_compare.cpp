// A headless frame of the window with the compare page open: 500 changed
// files and a side-by-side view of N rows. /2000 is timed against /50 in the
// same run (alternated); only the rows in view are laid out and drawn, so a
// long view should cost about what a short one does.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/view.hpp"
#include "paired.hpp"
#include "ui/headless.hpp"

namespace brisklane::bench {
namespace {

using app::App;
using Clock = std::chrono::steady_clock;

App compare_window(std::size_t rows) {
  App app;
  app.git.snapshot = app::GitReady{"/r", {}};
  app.screen.page = app::Page::Compare;
  app::CompareResult r;
  r.repository = "/r";
  git::Worktree a, b;
  a.path = "/r/wt-a";
  b.path = "/r/wt-b";
  a.head = b.head = "0123456789abcdef0123456789abcdef01234567";
  a.branch = "a";
  b.branch = "b";
  r.worktrees = std::vector<git::Worktree>{a, b};
  r.base = std::string(*a.head);
  std::vector<git::ChangedFile> in_a, in_b;
  for (std::uint32_t i = 0; i < 500; ++i) {
    const std::string path =
        "src/module" + std::to_string(i / 20) + "/file" + std::to_string(i) + ".cpp";
    in_a.push_back({path, i % 40, i % 7, false});
    if (i % 3 == 0) in_b.push_back({path, i % 11, i % 5, false});
  }
  for (std::uint32_t i = 0; i < in_a.size(); ++i) {
    agents::CompareFile f{i, std::nullopt, in_a[i].path};
    r.files.push_back(f);
  }
  for (std::uint32_t j = 0; j < in_b.size(); ++j)
    for (auto& f : r.files)
      if (f.path == in_b[j].path) f.in_b = j;
  r.sides.emplace(agents::CompareSide{in_a, a}, agents::CompareSide{in_b, b});
  r.finished_at = Clock::now();
  app.compare.result = std::move(r);

  git::SideBySideDiff diff;
  for (std::uint32_t i = 0; i < rows; ++i) {
    git::SideBySideRow row;
    if (i % 50 == 0) {
      row.kind = git::SideRowKind::HunkHeader;
      row.left = git::NumberedLine{
          0, "@@ -" + std::to_string(i) + ",50 +" + std::to_string(i) + ",50 @@ void function()"};
    } else {
      row.kind = i % 4 == 0 ? git::SideRowKind::Changed : git::SideRowKind::Context;
      row.left = git::NumberedLine{i, "\tint value_" + std::to_string(i) + " = compute(left);"};
      row.right = git::NumberedLine{i, "\tint value_" + std::to_string(i) + " = compute(right);"};
    }
    diff.rows.push_back(std::move(row));
  }
  app.compare.selected_file = app.compare.result->files.front().path;
  app.compare.side_by_side =
      app::SideBySideState{*app.compare.selected_file,
                           std::make_shared<const app::CompareFileResult>(app::CompareFileResult{
                               "/r/wt-a", "/r/wt-b", *app.compare.selected_file, diff, false, 1})};
  return app;
}

bool shows(const app::View& v, const std::string& text) {
  if (v.kind() == app::View::Kind::Text && v.text() == text) return true;
  for (const app::View& c : v.children())
    if (shows(c, text)) return true;
  return false;
}

// The view built, laid out and drawn for N rows, alternated with the same
// for 50 rows; the ratio is of the medians.
void BM_ComparePageFrame(benchmark::State& state) {
  App ours = compare_window(static_cast<std::size_t>(state.range(0)));
  App reference = compare_window(50);
  // The window shows the page with the file's rows, not a placeholder.
  if (!shows(app::app_view(ours), "SIDE BY SIDE") ||
      !shows(app::app_view(ours), ours.compare.selected_file.value_or("")))
    std::abort();
  ui::Headless h({1280, 800});
  auto timed = [&](const App& app) {
    return seconds([&] { benchmark::DoNotOptimize(h.frame(app::app_view(app)).size()); });
  };
  const PairedMedians m = alternate(
      state, [&] { return timed(ours); }, [&] { return timed(reference); });
  state.counters["frame_ms"] = m.ours * 1e3;
  state.counters["frame_50_rows_ms"] = m.reference * 1e3;
  state.counters["ratio"] = m.ratio();
}
BENCHMARK(BM_ComparePageFrame)
    ->Arg(50)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(60);

}  // namespace
}  // namespace brisklane::bench
