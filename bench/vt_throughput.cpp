// Throughput of the terminal core against libvterm on the same bytes, at
// 160x48: plain ASCII, dense SGR colour changes, scrolling inside a region
// with cursor motion, mixed Unicode, and scripts of mixed widths. libvterm
// runs with its screen layer and a scrollback callback that copies each line,
// as a terminal would. Also: bytes per cell, and the heap taken by a full
// 10000-line scrollback at 120 columns.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <vterm.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "paired.hpp"
#include "vt/row_memory.hpp"
#include "vt/terminal.hpp"

namespace {

using brisklane::vt::Terminal;
using brisklane::vt::TerminalConfig;

constexpr int kCols = 160;
constexpr int kRows = 48;
constexpr size_t kTarget = 4 << 20;  // bytes of input per workload

std::string plain_ascii() {
  std::mt19937 rng(1);
  std::string s;
  while (s.size() < kTarget) {
    const int len = 40 + int(rng() % 110);
    for (int i = 0; i < len; ++i) s.push_back(char(0x20 + rng() % 95));
    s += "\r\n";
  }
  return s;
}

std::string dense_sgr() {
  std::mt19937 rng(2);
  std::string s;
  int col = 0;
  while (s.size() < kTarget) {
    switch (rng() % 4) {
      case 0:
        s += "\x1b[" + std::to_string(30 + rng() % 8) + "m";
        break;
      case 1:
        s += "\x1b[1;" + std::to_string(40 + rng() % 8) + "m";
        break;
      case 2:
        s += "\x1b[38;5;" + std::to_string(rng() % 256) + "m";
        break;
      default:
        s += "\x1b[38;2;" + std::to_string(rng() % 256) + ";" + std::to_string(rng() % 256) + ";" +
             std::to_string(rng() % 256) + "m";
        break;
    }
    const int n = 1 + int(rng() % 3);
    for (int i = 0; i < n; ++i) s.push_back(char('a' + rng() % 26));
    col += n;
    if (col > 140) {
      s += "\x1b[0m\r\n";
      col = 0;
    }
  }
  return s;
}

std::string region_scrolling() {
  std::mt19937 rng(3);
  std::string s = "\x1b[5;40r";
  while (s.size() < kTarget) {
    // Status lines outside the region, text at the bottom of the region that
    // scrolls it, a reverse index at its top, and an inserted line.
    s += "\x1b[1;1Hstatus " + std::to_string(rng() % 100000) + "\x1b[K";
    s += "\x1b[40;1H";
    for (int k = 0; k < 4; ++k) {
      const int len = 20 + int(rng() % 100);
      for (int i = 0; i < len; ++i) s.push_back(char('a' + rng() % 26));
      s += "\r\n";
    }
    s += "\x1b[5;1H\x1bM"
         "top line\x1b[20;1H\x1b[L"
         "inserted\x1b[30;10H\x1b[2M";
  }
  return s;
}

std::string mixed_unicode() {
  std::mt19937 rng(4);
  static const char* const kPieces[] = {
      "\xe4\xb8\xad\xe6\x96\x87",  // CJK
      "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e",
      "e\xcc\x81",
      "a\xcc\x88\xcc\xa3",  // combining
      "\xf0\x9f\x98\x80",
      "\xf0\x9f\x9a\x80",  // emoji
      "\xc3\xa9t\xc3\xa9",
      "stra\u00dfe",
      "\xce\xb1\xce\xb2\xce\xb3",  // Latin, Greek
      "hello ",
      "world ",
      " ",
  };
  std::string s;
  int col = 0;
  while (s.size() < kTarget) {
    s += kPieces[rng() % std::size(kPieces)];
    if (++col > 50) {
      s += "\r\n";
      col = 0;
    }
  }
  return s;
}

// Scripts in short runs, widths changing every few characters: ideographs
// and emoji (two cells), box drawing and Latin (one), letters under one to
// three combining marks, in lines of 35 to 204 characters.
std::string mixed_widths() {
  std::mt19937 rng(5);
  static const char* const kWide[] = {"\xe4\xb8\xad", "\xe6\x96\x87",     "\xed\x95\x9c",
                                      "\xe3\x81\x82", "\xf0\x9f\x98\x80", "\xf0\x9f\x8c\x8a"};
  static const char* const kNarrow[] = {
      "\xe2\x94\x80", "\xe2\x95\x90", "\xc3\xa9", "\xce\xb1", "x", " "};
  static const char* const kMarks[] = {"\xcc\x81", "\xcc\x88", "\xcc\xa3", "\xcd\x99"};
  std::string s;
  while (s.size() < kTarget) {
    const int len = 35 + int(rng() % 170);
    for (int i = 0; i < len;) {
      const unsigned kind = rng() % 3;
      for (int run = 1 + int(rng() % 6); run > 0 && i < len; --run, ++i) {
        if (kind == 0) {
          s += kWide[rng() % std::size(kWide)];
        } else if (kind == 1) {
          s += kNarrow[rng() % std::size(kNarrow)];
        } else {
          s += char('a' + rng() % 26);
          for (unsigned m = 1 + rng() % 3; m > 0; --m) s += kMarks[rng() % std::size(kMarks)];
        }
      }
    }
    s += "\r\n";
  }
  return s;
}

// The grid and history every run here uses.
TerminalConfig bench_config() {
  TerminalConfig cfg;
  cfg.columns = kCols;
  cfg.rows = kRows;
  cfg.scrollback = 10000;
  return cfg;
}

const std::string& workload(int which) {
  static const std::string w[] = {plain_ascii(), dense_sgr(), region_scrolling(), mixed_unicode(),
                                  mixed_widths()};
  return w[which];
}

void run_ours(benchmark::State& state, int which) {
  const std::string& data = workload(which);
  Terminal t(bench_config());
  for (auto _ : state) {
    // The terminal's own chunking: reads of up to 64 KiB.
    for (size_t pos = 0; pos < data.size(); pos += 65536)
      t.advance(std::string_view(data).substr(pos, 65536));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}

struct Scrollback {
  std::vector<std::vector<VTermScreenCell>> lines;
  size_t next = 0;
};

int push_line(int cols, const VTermScreenCell* cells, void* user) {
  auto* sb = static_cast<Scrollback*>(user);
  if (sb->lines.size() < 10000) {
    sb->lines.emplace_back(cells, cells + cols);
  } else {
    sb->lines[sb->next].assign(cells, cells + cols);
    sb->next = (sb->next + 1) % sb->lines.size();
  }
  return 1;
}

// A libvterm screen with altscreen and a scrollback kept as ours keeps it.
struct Libvterm {
  Libvterm() : vt(vterm_new(kRows, kCols)) {
    vterm_set_utf8(vt, 1);
    vterm_output_set_callback(
        vt, [](const char*, size_t, void*) {}, nullptr);
    screen = vterm_obtain_screen(vt);
    cb.sb_pushline = push_line;
    vterm_screen_set_callbacks(screen, &cb, &sb);
    vterm_screen_enable_altscreen(screen, 1);
    vterm_screen_reset(screen, 1);
  }
  ~Libvterm() { vterm_free(vt); }
  Libvterm(const Libvterm&) = delete;
  Libvterm& operator=(const Libvterm&) = delete;
  void feed(const std::string& data) {
    for (size_t pos = 0; pos < data.size(); pos += 65536)
      vterm_input_write(vt, data.data() + pos, std::min<size_t>(65536, data.size() - pos));
    vterm_screen_flush_damage(screen);
  }
  VTerm* vt;
  VTermScreen* screen = nullptr;
  VTermScreenCallbacks cb{};
  Scrollback sb;
};

void run_libvterm(benchmark::State& state, int which) {
  const std::string& data = workload(which);
  Libvterm v;
  for (auto _ : state) {
    v.feed(data);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}

void BM_Ours_PlainAscii(benchmark::State& s) {
  run_ours(s, 0);
}
void BM_Libvterm_PlainAscii(benchmark::State& s) {
  run_libvterm(s, 0);
}
void BM_Ours_DenseSgr(benchmark::State& s) {
  run_ours(s, 1);
}
void BM_Libvterm_DenseSgr(benchmark::State& s) {
  run_libvterm(s, 1);
}
void BM_Ours_RegionScrolling(benchmark::State& s) {
  run_ours(s, 2);
}
void BM_Libvterm_RegionScrolling(benchmark::State& s) {
  run_libvterm(s, 2);
}
void BM_Ours_MixedUnicode(benchmark::State& s) {
  run_ours(s, 3);
}
void BM_Libvterm_MixedUnicode(benchmark::State& s) {
  run_libvterm(s, 3);
}

// From an empty terminal each time: the scrollback fills from nothing, as
// in a new tab, so what the history's memory costs to take counts too.
void feed_ours_from_empty(const std::string& data) {
  auto t = std::make_unique<Terminal>(bench_config());
  for (size_t pos = 0; pos < data.size(); pos += 65536)
    t->advance(std::string_view(data).substr(pos, 65536));
  benchmark::ClobberMemory();
}
void BM_Ours_MixedUnicodeFromEmpty(benchmark::State& state) {
  const std::string& data = workload(3);
  for (auto _ : state) feed_ours_from_empty(data);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}
void BM_Libvterm_MixedUnicodeFromEmpty(benchmark::State& state) {
  const std::string& data = workload(3);
  for (auto _ : state) {
    Libvterm v;
    v.feed(data);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}

BENCHMARK(BM_Ours_PlainAscii)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libvterm_PlainAscii)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_DenseSgr)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libvterm_DenseSgr)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_RegionScrolling)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libvterm_RegionScrolling)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_MixedUnicode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libvterm_MixedUnicode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_MixedUnicodeFromEmpty)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libvterm_MixedUnicodeFromEmpty)->Unit(benchmark::kMillisecond);

// Both cores on the same bytes, alternating pass by pass so that the
// machine's load falls on both alike; the time reported is ours, with the
// medians of both and their ratio (libvterm / ours: how many times as fast).
template <class Ours, class Theirs>
void paired(benchmark::State& state, size_t bytes, Ours ours, Theirs theirs) {
  using brisklane::bench::seconds;
  const auto m = brisklane::bench::alternate(
      state, [&] { return seconds(ours); }, [&] { return seconds(theirs); });
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
  state.counters["ours_ms"] = m.ours * 1e3;
  state.counters["libvterm_ms"] = m.reference * 1e3;
  state.counters["ratio"] = m.ours > 0 ? m.reference / m.ours : 0;
}

void BM_Paired(benchmark::State& state) {
  const int which = int(state.range(0));
  const std::string& data = workload(which);
  Terminal t(bench_config());
  Libvterm v;
  paired(
      state, data.size(),
      [&] {
        for (size_t pos = 0; pos < data.size(); pos += 65536)
          t.advance(std::string_view(data).substr(pos, 65536));
        benchmark::ClobberMemory();
      },
      [&] {
        v.feed(data);
        benchmark::ClobberMemory();
      });
}
// 0 plain, 1 dense SGR, 2 scroll regions, 3 mixed Unicode, 4 mixed widths.
BENCHMARK(BM_Paired)
    ->ArgName("workload")
    ->DenseRange(0, 4)
    ->Iterations(15)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_PairedMixedUnicodeFromEmpty(benchmark::State& state) {
  const std::string& data = workload(3);
  paired(
      state, data.size(), [&] { feed_ours_from_empty(data); },
      [&] {
        Libvterm v;
        v.feed(data);
        benchmark::ClobberMemory();
      });
}
BENCHMARK(BM_PairedMixedUnicodeFromEmpty)
    ->Iterations(9)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Memory: a terminal of 120x48 whose 10000-line scrollback is full of
// 120-column lines, measured as the heap and the row slabs it holds.
// The same pairing on a file of one's own, such as the shared measuring
// streams: BRISKLANE_BENCH_VT_FILE names it. Both cores keep one terminal,
// so after the first pass the history is full, as in a long-lived pane.
void BM_PairedFile(benchmark::State& state, const std::string* data) {
  Terminal t(bench_config());
  Libvterm v;
  paired(
      state, data->size(),
      [&] {
        for (size_t pos = 0; pos < data->size(); pos += 65536)
          t.advance(std::string_view(*data).substr(pos, 65536));
        benchmark::ClobberMemory();
      },
      [&] {
        v.feed(*data);
        benchmark::ClobberMemory();
      });
}
[[maybe_unused]] const auto* const kPairedFile = []() -> benchmark::internal::Benchmark* {
  const char* path = std::getenv("BRISKLANE_BENCH_VT_FILE");
  if (!path || !*path) return nullptr;
  std::ifstream in(path, std::ios::binary);
  auto* data = new std::string(std::istreambuf_iterator<char>(in), {});  // for the whole run
  if (data->empty()) return nullptr;
  return benchmark::RegisterBenchmark("BM_PairedFile", BM_PairedFile, data)
      ->Iterations(9)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
}();

void BM_ScrollbackMemory(benchmark::State& state) {
  std::string line(120, 'x');
  line += "\r\n";
  for (auto _ : state) {
    const size_t before = mallinfo2().uordblks + brisklane::vt::row_memory::stats().slab_bytes;
    {
      TerminalConfig cfg;
      cfg.columns = 120;
      cfg.rows = 48;
      cfg.scrollback = 10000;
      auto* t = new Terminal(cfg);
      for (int i = 0; i < 10100; ++i) t->advance(line);
      const size_t after = mallinfo2().uordblks + brisklane::vt::row_memory::stats().slab_bytes;
      state.counters["history_lines"] = double(t->history_size());
      state.counters["heap_MB"] = double(after - before) / (1024.0 * 1024.0);
      state.counters["bytes_per_cell"] = double(sizeof(brisklane::vt::Cell));
      delete t;
    }
  }
}
BENCHMARK(BM_ScrollbackMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
