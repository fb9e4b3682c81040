// commit_activity over 100,000 commits of the last 30 days against bare
// `git log --since=... --format=%at`. The history is made on the first run.

#include <ctime>

#include "git/history.hpp"
#include "git_fixture.hpp"

namespace brisklane::bench {
namespace {

// Builds a repository of empty commits through one fast-import stream, then times commit_activity
// and git log on it in turn through compare. The repository is made once and reused by later calls
// in the process.
const stdfs::path& activity_repo() {
  static const stdfs::path repo = [] {
    const auto r = bench_dir() / "activity";
    stdfs::create_directories(r);
    bare_git(r, {"init", "-q"});
    const long now = static_cast<long>(std::time(nullptr));
    std::string stream;
    stream.reserve(100'000 * 80);
    for (int i = 0; i < 100'000; ++i) {
      // Oldest first: i = 0 lies 2,503,600 seconds back, about 28.98 days, and i = 99,999 only
      // 3,625 seconds. The whole history so stays inside the 30-day window.
      const long when = now - 3600 - static_cast<long>(100'000 - i) * 25;  // within 29 days
      // With no "from" line, fast-import makes the branch's current tip the parent, giving one
      // linear chain.
      stream += "commit refs/heads/main\ncommitter B <b@example.org> " + std::to_string(when) +
                " +0000\ndata 0\n\n";
    }
    bare_git(r, {"fast-import", "--quiet"}, stream);
    return r;
  }();
  return repo;
}

void BM_CommitActivity100kCommits(benchmark::State& state) {
  const auto& repo = activity_repo();
  std::uint32_t total = 0;
  compare(
      state,
      [&] {
        auto a = git::commit_activity(repo, 30);
        if (!a.ok()) std::abort();
        total = a.value().total;
      },
      [&] {
        // Worked out afresh for each run, so the window moves with the clock.
        const auto since = git::activity_since(static_cast<std::int64_t>(std::time(nullptr)), 30);
        bare_git(repo, {"log", "--since=" + std::to_string(since), "-n100000",
                        "--no-show-signature", "--format=%at"});
      });
  state.counters["commits"] = total;
}
BENCHMARK(BM_CommitActivity100kCommits)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);

}  // namespace
}  // namespace brisklane::bench
