// The git panel's and the Git Control Center's jobs against the same git
// command lines spawned bare one after another, and the main thread's share
// of a frame: applying a panel result and drawing the window with the panel
// open, and a frame with a 5,000-line diff open. The fixture (50,000 files,
// 1,000 changes, 300 commits, the main and two linked worktrees) is made on
// the first run.

#include <ctime>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/git/actions.hpp"
#include "app/git/jobs.hpp"
#include "app/update.hpp"
#include "app/view.hpp"
#include "git/repository.hpp"
#include "git_fixture.hpp"
#include "ui/headless.hpp"

namespace brisklane::bench {
namespace {

using app::App;

// git with exactly `args`; any exit code (the config probe exits 1 when
// nothing matches).
void bare_any(const stdfs::path& folder, std::vector<std::string> args) {
  system::RunRequest run;
  run.program = git::git_program().value_or("/usr/bin/git");
  run.args = std::move(args);
  run.folder = folder;
  run.timeout = std::chrono::minutes(10);
  run.output_limit = std::size_t{1} << 31;
  if (!system::run_process(run).ok()) std::abort();
}

const stdfs::path& panel_repo() {
  static const stdfs::path repo = [] {
    const auto r = committed_tree_repo("panel");
    for (int i = 1; i < 300; ++i)
      bare_git(r, {"commit", "-q", "--allow-empty", "-m", "commit " + std::to_string(i)});
    for (int w = 0; w < 2; ++w)
      bare_git(r, {"worktree", "add", "-q", "-b", "wt" + std::to_string(w),
                   (bench_dir() / ("panel-wt" + std::to_string(w))).string()});
    for (int i = 0; i < 1000; ++i)
      std::ofstream(
          r / ("dir" + std::to_string(i % 250)) / ("file" + std::to_string(i / 250) + ".txt"),
          std::ios::app)
          << "changed\n";
    bare_git(r, {"status", "--porcelain"});  // settle the index once
    return r;
  }();
  return repo;
}

const std::vector<std::string> kStatus = {
    "status", "--porcelain=v2",        "--branch",
    "-z",     "--untracked-files=all", "--ignore-submodules=all"};
std::vector<std::string> probe_args() {
  return {"config", "-z", "--show-scope", "--includes", "--get-regexp", git::kRiskPattern};
}

const std::vector<std::string> kBranches = {
    "for-each-ref", "--sort=-committerdate",
    "--format=%(refname)%00%(refname:short)%00%(HEAD)%00%(upstream:short)%00%("
    "upstream:track,nobracket)%00%(committerdate:unix)%00%(subject)",
    "refs/heads", "refs/remotes"};

std::size_t panel_ours() {
  auto refresh = app::git_panel_job({panel_repo(), {}, std::nullopt, true, 1});
  const auto* ready = std::get_if<app::GitReady>(&refresh.snapshot);
  if (!ready) std::abort();
  return ready->status.entries.size();
}

void panel_bare() {
  const auto& repo = panel_repo();
  bare_any(repo, {"rev-parse", "--show-toplevel"});
  bare_any(repo, probe_args());
  bare_any(repo, kStatus);
  bare_any(repo, {"log", "-n15", "--no-color", "--no-show-signature",
                  "--format=%h%x1f%an%x1f%ar%x1f%s%x1e"});
  bare_any(repo, kBranches);
}

std::size_t dashboard_ours() {
  auto data = app::dashboard_job(panel_repo(), {});
  if (!data.worktrees.ok() || !data.unstaged.ok() || !data.activity.ok()) std::abort();
  return data.worktrees.value().size();
}

void dashboard_bare() {
  const auto& repo = panel_repo();
  bare_any(repo, {"worktree", "list", "--porcelain", "-z"});
  for (int w = 0; w < 2; ++w) {
    const auto folder = bench_dir() / ("panel-wt" + std::to_string(w));
    bare_any(folder, probe_args());
    bare_any(folder, kStatus);
  }
  const std::vector<std::string> numstat = {"diff",
                                            "--numstat",
                                            "-z",
                                            "--no-color",
                                            "--no-ext-diff",
                                            "--no-textconv",
                                            "--ignore-submodules=all"};
  bare_any(repo, numstat);
  auto cached = numstat;
  cached.emplace_back("--cached");
  bare_any(repo, cached);
  bare_any(repo, {"log", "--since=" + std::to_string(std::time(nullptr) - 31 * 86400), "-n100000",
                  "--no-show-signature", "--format=%at"});
  bare_any(repo, {"log", "-n8", "--no-color", "--no-show-signature", "--decorate=short",
                  "--format=%H%x1f%h%x1f%an%x1f%at%x1f%ar%x1f%D%x1f%s%x1e"});
  bare_any(repo, kBranches);
}

// Each job benchmark alternates with its bare reference and reports the
// ratio of the medians; the Bare entries time the reference on its own.
void BM_GitPanelJob(benchmark::State& state) {
  panel_repo();  // the fixture is made before anything is timed
  std::size_t entries = 0;
  compare(
      state, [&] { entries = panel_ours(); }, panel_bare);
  state.counters["entries"] = static_cast<double>(entries);
}
BENCHMARK(BM_GitPanelJob)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void BM_GitPanelBare(benchmark::State& state) {
  panel_repo();
  for (auto _ : state) panel_bare();
}
BENCHMARK(BM_GitPanelBare)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_DashboardJob(benchmark::State& state) {
  std::size_t worktrees = 0;
  compare(
      state, [&] { worktrees = dashboard_ours(); }, dashboard_bare);
  state.counters["worktrees"] = static_cast<double>(worktrees);
}
BENCHMARK(BM_DashboardJob)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void BM_DashboardBare(benchmark::State& state) {
  for (auto _ : state) dashboard_bare();
}
BENCHMARK(BM_DashboardBare)->Unit(benchmark::kMillisecond)->Iterations(10);

// The median frame against one refresh of a 60 Hz display (16.7 ms).
void frame_budget(benchmark::State& state, const std::function<void()>& frame) {
  std::vector<double> times;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    frame();
    const double s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    times.push_back(s);
    state.SetIterationTime(s);
  }
  const double m = median(times);
  state.counters["frame_ms"] = m * 1e3;
  state.counters["of_60hz_refresh"] = m / (1.0 / 60.0);
}

// A window of one pane with the git panel open, and the panel's refresh
// already read (the job's value, reused for each frame).
struct PanelWindow {
  App app;
  app::GitPanelRefresh refresh;
  PanelWindow() {
    app.start_folder = panel_repo();
    app.side_panel = app::SidePanel::Git;
    refresh = app::git_panel_job({panel_repo(), {}, std::nullopt, true, 1});
  }
};

void BM_GitPanelFrame(benchmark::State& state) {
  PanelWindow w;
  ui::Headless h({1200, 760});
  std::uint64_t sequence = 1;
  app::GitPanelRefresh copy;
  frame_budget(state, [&] {
    copy = w.refresh;  // the copy stands for the job's value arriving
    copy.sequence = ++sequence;
    benchmark::DoNotOptimize(app::apply_git_panel_refresh(w.app, w.app, copy));
    benchmark::DoNotOptimize(h.frame(app::app_view(w.app)).size());
  });
}
BENCHMARK(BM_GitPanelFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);

void BM_DiffOverlayFrame(benchmark::State& state) {
  PanelWindow w;
  app::GitPanelRefresh copy = w.refresh;
  app::apply_git_panel_refresh(w.app, w.app, copy);
  git::DiffText diff;
  diff.lines.push_back("diff --git a/f b/f");
  diff.lines.push_back("@@ -1,2500 +1,2500 @@");
  for (std::size_t i = 2; i < git::kDiffLineLimit; ++i)
    diff.lines.push_back((i % 2 ? "+added line " : "-removed line ") + std::to_string(i));
  w.app.git.diff = app::DiffView{"f", app::DiffMode::WorkingTree, diff, 0};
  ui::Headless h({1200, 760});
  frame_budget(state, [&] { benchmark::DoNotOptimize(h.frame(app::app_view(w.app)).size()); });
}
BENCHMARK(BM_DiffOverlayFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);

}  // namespace
}  // namespace brisklane::bench
