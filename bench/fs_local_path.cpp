// Cost of the local-path test, asked before every listing, read and start.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "fs/local_path.hpp"
#include "fs/path_equal.hpp"

namespace {

namespace stdfs = std::filesystem;

// Measures is_local_path on a path through real folders and on one through a symbolic link, then
// paths_equal on two spellings of one path. Both is_local_path benchmarks build their own Tree
// before the timed loop, and its destructor removes the folders when the benchmark returns.
struct Tree {
  stdfs::path root;
  stdfs::path deep;
  Tree() {
    std::string tmpl = (stdfs::temp_directory_path() / "brisklane-bench-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
    // mkdtemp has replaced the X's inside tmpl by now, so root must be copied after the call.
    root = tmpl;
    deep = root;
    for (int i = 0; i < 8; ++i) deep /= "level" + std::to_string(i);
    stdfs::create_directories(deep);
    stdfs::create_symlink(deep, root / "link");
  }
  ~Tree() {
    // With an error code remove_all reports failure instead of throwing, which in a destructor
    // would end the program.
    std::error_code ec;
    stdfs::remove_all(root, ec);
  }
};

void BM_LocalPathReal(benchmark::State& state) {
  Tree t;
  for (auto _ : state) benchmark::DoNotOptimize(brisklane::fs::is_local_path(t.deep / "file"));
}
BENCHMARK(BM_LocalPathReal);

void BM_LocalPathThroughLink(benchmark::State& state) {
  Tree t;
  for (auto _ : state)
    benchmark::DoNotOptimize(brisklane::fs::is_local_path(t.root / "link" / "x"));
}
BENCHMARK(BM_LocalPathThroughLink);

void BM_PathsEqual(benchmark::State& state) {
  const stdfs::path a = "/home/someone/projects/brisklane/src/terminal/session.cpp";
  // Differs from a by a doubled slash, a "." component and a trailing slash.
  const stdfs::path b = "/home/someone//projects/./brisklane/src/terminal/session.cpp/";
  for (auto _ : state) benchmark::DoNotOptimize(brisklane::fs::paths_equal(a, b));
}
BENCHMARK(BM_PathsEqual);

}  // namespace
