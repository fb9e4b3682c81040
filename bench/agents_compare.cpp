// compare_job on a repository of 3,000 files whose two linked worktrees
// each changed 300 files and hold 50 untracked ones, against the git command
// lines it cannot avoid run one after another through run_git: the worktree
// list, the merge base, and per side the configuration probe, the numstat
// diff and the untracked listing. The fixture is made on the first run.

#include <fstream>
#include <string>
#include <vector>

#include "agents/compare.hpp"
#include "git/repository.hpp"
#include "git_fixture.hpp"

namespace brisklane::bench {
namespace {

struct Fixture {
  stdfs::path repo, a, b;
  std::string base;
};

const Fixture& fixture() {
  static const Fixture f = [] {
    Fixture x;
    x.repo = bench_dir() / "compare";
    stdfs::create_directories(x.repo);
    bare_git(x.repo, {"init", "-q"});
    for (int d = 0; d < 30; ++d) {
      const auto folder = x.repo / ("dir" + std::to_string(d));
      stdfs::create_directories(folder);
      for (int f = 0; f < 100; ++f)
        std::ofstream(folder / ("file" + std::to_string(f) + ".txt"))
            << "line one of " << f << "\nline two\nline three\n";
    }
    bare_git(x.repo, {"add", "-A"});
    bare_git(x.repo, {"commit", "-q", "-m", "fixture"});
    x.a = bench_dir() / "compare-a";
    x.b = bench_dir() / "compare-b";
    int side = 0;
    for (const auto& wt : {x.a, x.b}) {
      bare_git(x.repo, {"worktree", "add", "-q", "-b", "side" + std::to_string(side), wt.string()});
      // Overlapping halves: 150 files changed on both sides.
      for (int i = 0; i < 300; ++i) {
        const int n = side * 150 + i;
        std::ofstream(
            wt / ("dir" + std::to_string(n % 30)) / ("file" + std::to_string(n / 30) + ".txt"),
            std::ios::app)
            << "changed in " << side << "\n";
      }
      for (int i = 0; i < 50; ++i)
        std::ofstream(wt / ("new" + std::to_string(i) + ".txt")) << "a\nb\nc\n";
      bare_git(wt, {"status", "--porcelain"});  // settle the index once
      ++side;
    }
    x.base = std::string(bare_git(x.repo, {"rev-parse", "HEAD"}).output.substr(0, 40));
    return x;
  }();
  return f;
}

void reference(const Fixture& f) {
  auto run = [](const stdfs::path& folder, std::vector<std::string> args) {
    if (!git::run_git(folder, args, std::chrono::minutes(1)).ok()) std::abort();
  };
  run(f.repo, {"worktree", "list", "--porcelain", "-z"});
  run(f.repo, {"merge-base", "--", "side0", "side1"});
  for (const auto& wt : {f.a, f.b}) {
    run(wt, {"config", "-z", "--show-scope", "--includes", "--get-regexp", git::kRiskPattern});
    run(wt, {"diff", "--numstat", "-z", "--no-renames", "--no-color", "--no-ext-diff",
             "--no-textconv", "--ignore-submodules=all", f.base, "--"});
    run(wt, {"ls-files", "--others", "--exclude-standard", "-z", "--"});
  }
}

void BM_CompareJob(benchmark::State& state) {
  const Fixture& f = fixture();
  std::size_t files = 0;
  compare(
      state,
      [&] {
        const agents::CompareResult r =
            agents::compare_job({f.repo, {}, std::nullopt, std::nullopt, 1});
        if (!r.sides || !r.sides->first.changes || !r.sides->second.changes) std::abort();
        files = r.files.size();
      },
      [&] { reference(f); });
  state.counters["files"] = static_cast<double>(files);
}
BENCHMARK(BM_CompareJob)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

// The reference alone.
void BM_CompareGitReference(benchmark::State& state) {
  const Fixture& f = fixture();
  for (auto _ : state) reference(f);
}
BENCHMARK(BM_CompareGitReference)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace brisklane::bench
