// Opening an 8 MiB source file for the viewer against `wc -l` of the same
// file, in the same run.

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

#include "scratch_path.hpp"
#include "viewer/document.hpp"

extern char** environ;

namespace {

namespace stdfs = std::filesystem;

// 8 MiB of code-like lines of varied length, some with tabs.
const stdfs::path& big_file() {
  // Both statics are built once, on the first call, and folder comes first because the initializer
  // of file uses its path. Later calls return the same path without writing again.
  static const brisklane::bench::ScratchPath folder(
      brisklane::bench::make_scratch_folder("brisklane-bench"));
  static const stdfs::path file = [] {
    const stdfs::path p = folder.path() / "big.cpp";
    std::string text;
    text.reserve(brisklane::viewer::kViewerSizeLimit);
    // The size is checked before a line is added, so the last line can pass the mark. A line is
    // well under 200 bytes, so the text still ends below kViewerSizeLimit.
    for (unsigned i = 0; text.size() < brisklane::viewer::kViewerSizeLimit - 200; ++i) {
      text += (i % 5 == 0 ? "\t" : "    ");
      text += "auto value_" + std::to_string(i) + " = compute(" + std::to_string(i * 7) + ");";
      text.append(i % 13, ' ');
      text += "// step " + std::to_string(i % 97) + "\n";
    }
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before the path is returned.
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }();
  return file;
}

void BM_OpenForViewing8MiB(benchmark::State& state) {
  // Fetched before the loop so that creating the file is not timed.
  const stdfs::path& file = big_file();
  for (auto _ : state) {
    auto doc = brisklane::viewer::open_for_viewing(file);
    if (!doc.ok()) state.SkipWithError(doc.error().c_str());
    benchmark::DoNotOptimize(doc);
  }
}
BENCHMARK(BM_OpenForViewing8MiB)->Unit(benchmark::kMillisecond);

void BM_WcL8MiB(benchmark::State& state) {
  const std::string file = big_file().native();
  for (auto _ : state) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Discards the count, which would otherwise mix with the benchmark's own output.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const char* argv[] = {"/usr/bin/wc", "-l", file.c_str(), nullptr};
    pid_t pid = 0;
    // posix_spawn returns an error number directly, so any nonzero result is a failure.
    if (::posix_spawn(&pid, "/usr/bin/wc", &actions, nullptr, const_cast<char**>(argv), environ) !=
        0)
      state.SkipWithError("wc could not start");
    posix_spawn_file_actions_destroy(&actions);
    // Waiting inside the loop makes the time cover wc's whole run, not only its start.
    int status = 0;
    ::waitpid(pid, &status, 0);
  }
}
BENCHMARK(BM_WcL8MiB)->Unit(benchmark::kMillisecond);

}  // namespace
