#pragma once
// Shared parts of the git benchmarks: a throw-away HOME and fixture folder,
// bare git with the same arguments as the reference, and timing of the two
// side by side in one run (alternated, so a busy machine slows both alike).

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "git/runner.hpp"
#include "paired.hpp"
#include "scratch_path.hpp"
#include "system/run_process.hpp"

namespace brisklane::bench {

namespace stdfs = std::filesystem;

// A temporary folder for the whole run, with HOME pointing inside it.
inline const stdfs::path& bench_dir() {
  static const ScratchPath dir = [] {
    const stdfs::path d = make_scratch_folder("brisklane-gitbench");
    std::ofstream(d / ".gitconfig") << "[user]\n\tname = Bench\n\temail = bench@example.org\n"
                                       "[init]\n\tdefaultBranch = main\n";
    ::setenv("HOME", d.c_str(), 1);
    ::setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
    return ScratchPath(d);
  }();
  return dir.path();
}

// git with exactly `args`, none of our leading options: the reference.
inline system::RunOutput bare_git(const stdfs::path& folder, std::vector<std::string> args,
                                  std::string input = {}) {
  system::RunRequest run;
  run.program = git::git_program().value_or("/usr/bin/git");
  run.args = std::move(args);
  run.folder = folder;
  if (!input.empty()) run.input = std::move(input);
  run.timeout = std::chrono::minutes(10);
  run.output_limit = std::size_t{1} << 31;
  auto r = system::run_process(run);
  if (!r.ok() || r.value().exit_code != 0) {
    std::fprintf(stderr, "git %s failed: %s\n", run.args.empty() ? "" : run.args[0].c_str(),
                 r.ok() ? r.value().error.c_str() : r.error().c_str());
    std::abort();
  }
  return std::move(r).value();
}

// A repository under the run's folder holding 50,000 committed files,
// 250 folders of 200 one-line files.
inline stdfs::path committed_tree_repo(const std::string& name) {
  const auto r = bench_dir() / name;
  stdfs::create_directories(r);
  bare_git(r, {"init", "-q"});
  for (int d = 0; d < 250; ++d) {
    const auto folder = r / ("dir" + std::to_string(d));
    stdfs::create_directories(folder);
    for (int f = 0; f < 200; ++f)
      std::ofstream(folder / ("file" + std::to_string(f) + ".txt")) << "line " << f << "\n";
  }
  bare_git(r, {"add", "-A"});
  bare_git(r, {"commit", "-q", "-m", "fixture"});
  return r;
}

// Our call against bare git, alternated (see paired.hpp); `between` runs
// untimed after each.
inline void compare(benchmark::State& state, const std::function<void()>& ours,
                    const std::function<void()>& reference,
                    const std::function<void()>& between = {}) {
  auto timed = [&](const std::function<void()>& f) {
    const double s = seconds(f);
    if (between) between();
    return s;
  };
  const PairedMedians m = alternate(
      state, [&] { return timed(ours); }, [&] { return timed(reference); });
  state.counters["ours_ms"] = m.ours * 1e3;
  state.counters["bare_git_ms"] = m.reference * 1e3;
  state.counters["ratio"] = m.ratio();
}

}  // namespace brisklane::bench
