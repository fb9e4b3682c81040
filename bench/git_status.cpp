// read_status on 50,000 files with 1,000 changed against bare `git status`
// with the same arguments. The fixture is made on the first run.

#include <fstream>

#include "git/status.hpp"
#include "git_fixture.hpp"

namespace brisklane::bench {
namespace {

const stdfs::path& status_repo() {
  static const stdfs::path repo = [] {
    const auto r = committed_tree_repo("status");
    for (int i = 0; i < 1000; ++i) {
      std::ofstream(
          r / ("dir" + std::to_string(i % 250)) / ("file" + std::to_string(i / 250) + ".txt"),
          std::ios::app)
          << "changed\n";
    }
    bare_git(r, {"status", "--porcelain"});  // settle the index once
    return r;
  }();
  return repo;
}

void BM_ReadStatus50kFiles(benchmark::State& state) {
  const auto& repo = status_repo();
  std::size_t entries = 0;
  compare(
      state,
      [&] {
        auto s = git::read_status(repo);
        if (!s.ok()) std::abort();
        entries = s.value().entries.size();
      },
      [&] {
        bare_git(repo, {"status", "--porcelain=v2", "--branch", "-z", "--untracked-files=all",
                        "--ignore-submodules=all"});
      });
  state.counters["entries"] = static_cast<double>(entries);
}
BENCHMARK(BM_ReadStatus50kFiles)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

}  // namespace
}  // namespace brisklane::bench
