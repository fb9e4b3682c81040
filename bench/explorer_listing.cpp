// Listing a folder of 100,000 files against `ls -f` of the same folder, in
// the same run.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "explorer/listing.hpp"
#include "scratch_path.hpp"

// Times two ways of listing one shared folder: list_folder called in this process, and a freshly
// spawned /bin/ls that is waited for. Both take the folder from big_folder before their timed
// loops, so making the files is never counted, whichever benchmark runs first.
extern char** environ;

namespace {

namespace stdfs = std::filesystem;

const stdfs::path& big_folder() {
  static const brisklane::bench::ScratchPath folder = [] {
    const stdfs::path p = brisklane::bench::make_scratch_folder("brisklane-bench");
    // Each unnamed stream creates an empty file and closes it at once, so descriptors don't pile
    // up.
    for (int i = 0; i < 100000; ++i) std::ofstream(p / ("File" + std::to_string(i) + ".txt"));
    return brisklane::bench::ScratchPath(p);
  }();
  return folder.path();
}

void BM_ListFolder100k(benchmark::State& state) {
  const stdfs::path& folder = big_folder();
  for (auto _ : state) {
    auto listing = brisklane::explorer::list_folder(folder);
    benchmark::DoNotOptimize(listing);
  }
}
BENCHMARK(BM_ListFolder100k)->Unit(benchmark::kMillisecond);

void BM_LsF100k(benchmark::State& state) {
  const std::string folder = big_folder().native();
  for (auto _ : state) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output goes to /dev/null, so no terminal or pipe reader adds to the
    // time.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const char* argv[] = {"/bin/ls", "-f", folder.c_str(), nullptr};
    pid_t pid = 0;
    if (::posix_spawn(&pid, "/bin/ls", &actions, nullptr, const_cast<char**>(argv), environ) != 0)
      state.SkipWithError("ls could not start");
    posix_spawn_file_actions_destroy(&actions);
    // Waiting inside the loop counts the child's whole run and reaps it before the next spawn.
    int status = 0;
    ::waitpid(pid, &status, 0);
  }
}
BENCHMARK(BM_LsF100k)->Unit(benchmark::kMillisecond);

}  // namespace
