// stage_paths of 1,000 untracked files against bare `git add -- PATHS`; the
// index is emptied again between runs, untimed.

#include <fstream>

#include "git/staging.hpp"
#include "git_fixture.hpp"

namespace brisklane::bench {
namespace {

// Writes the files, then has compare time stage_paths and bare git add on the same path list. Both
// sides must start with the files untracked, which the third callback restores after each one.
void BM_Stage1000Paths(benchmark::State& state) {
  const auto repo = bench_dir() / "stage";
  std::vector<std::string> paths;
  if (!stdfs::exists(repo)) {
    stdfs::create_directories(repo / "src");
    bare_git(repo, {"init", "-q"});
  }
  for (int i = 0; i < 1000; ++i) {
    paths.push_back("src/module_" + std::to_string(i) + ".cpp");
    std::ofstream(repo / paths.back()) << "int f" << i << "();\n";
  }
  std::vector<std::string> bare_args = {"add", "--"};
  bare_args.insert(bare_args.end(), paths.begin(), paths.end());
  compare(
      state,
      [&] {
        if (!git::stage_paths(repo, paths).ok()) std::abort();
      },
      [&] { bare_git(repo, bare_args); },
      [&] {
        // --cached drops only the index entries; the files stay on disk, ready to be added again.
        bare_git(repo, {"rm", "-q", "-r", "--cached", "src"});
      });
}
BENCHMARK(BM_Stage1000Paths)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40);

}  // namespace
}  // namespace brisklane::bench
