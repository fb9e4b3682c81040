#pragma once
// The transport under every terminal: `cat` of a large file through a real
// pseudo-terminal and the reader loop, into any output sink. Benchmarks of
// heavier consumers (the emulator core, a whole session) plug their sink in
// here and compare against the bare reader.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "pty/event_loop.hpp"
#include "scratch_path.hpp"

namespace brisklane::bench {

// A file of `bytes` bytes of terminal-like text: 80-column lines of words,
// some of them coloured with SGR sequences. Made once per process, unless
// BRISKLANE_BENCH_CAT_FILE names a file of one's own to measure with.
inline const std::string& pty_cat_file(std::size_t bytes = std::size_t(32) << 20) {
  static const ScratchPath file = [bytes] {
    if (const char* own = std::getenv("BRISKLANE_BENCH_CAT_FILE"); own && *own)
      return ScratchPath(own, /*owned=*/false);
    std::string p = (std::filesystem::temp_directory_path() /
                     ("brisklane-bench-cat-" + std::to_string(::getpid())))
                        .string();
    std::string text;
    text.reserve(bytes);
    const char* words[] = {"build",
                           "warning:",
                           "src/vt/grid.cpp:120",
                           "ok",
                           "\x1b[32mPASS\x1b[0m",
                           "\x1b[1;31merror\x1b[0m",
                           "the",
                           "quick",
                           "brown",
                           "fox",
                           "0x7ffd"};
    std::size_t col = 0, w = 0;
    while (text.size() < bytes) {
      std::string word = words[w++ % (sizeof words / sizeof *words)];
      if (col + word.size() + 1 > 80) {
        text += '\n';
        col = 0;
      }
      text += word;
      text += ' ';
      col += word.size() + 1;
    }
    text.resize(bytes);
    std::ofstream(p, std::ios::binary).write(text.data(), std::streamsize(text.size()));
    return ScratchPath(p);
  }();
  static const std::string path = file.path().string();
  return path;
}

// Runs `cat path` in a new pseudo-terminal with `sink` as the consumer until
// cat has ended and its output is drained. Answers false when it could not
// start.
inline bool cat_through_pty(const std::string& path, std::unique_ptr<pty::OutputSink> sink,
                            pty::LoopOptions options = {}) {
  pty::StartOptions start;
  start.program = "/bin/cat";
  start.args = {path};
  auto console = pty::start_pseudo_console(start);
  if (!console) return false;
  auto loop = pty::EventLoop::create(std::move(console).value(), std::move(sink), options);
  if (!loop) return false;
  loop.value()->run();
  return true;
}

}  // namespace brisklane::bench
