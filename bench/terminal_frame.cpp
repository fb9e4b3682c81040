// The terminal side of a frame of 16 live panes of 80x24: each pane's
// snapshot brought up to date and handed to the painter as its grid. A frame
// where one row changed per pane, alternated with a frame where every row
// changed; the ratio is of the medians. The writes themselves are not timed.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "paired.hpp"
#include "terminal/colors.hpp"
#include "terminal/snapshot.hpp"
#include "vt/terminal.hpp"

namespace brisklane::bench {
namespace {

constexpr int kPanes = 16, kColumns = 80, kLines = 24;

// One screen line of coloured words, different per seed.
std::string line_text(int row, unsigned seed) {
  std::string s = "\x1b[" + std::to_string(row + 1) + ";1H";
  for (int c = 0; c + 8 <= kColumns; c += 8) {
    s += "\x1b[3" + std::to_string((seed + unsigned(c)) % 8) + "m";
    std::string w = "w" + std::to_string((seed * 7919u + unsigned(c) * 31u) % 100000u);
    w.resize(8, ' ');
    s += w;
  }
  s += "\x1b[0m";
  return s;
}

struct Pane {
  std::unique_ptr<vt::Terminal> term;
  terminal::SharedSessionState state;
  terminal::TerminalSnapshot snapshot;
};

void write(Pane& p, int rows, unsigned seed) {
  std::string out;
  for (int r = 0; r < rows; ++r)
    out += line_text(rows == 1 ? int(seed % kLines) : r, seed + unsigned(r));
  p.term->advance(out);
}

// What a wake does per pane: the snapshot updated; the painter then reads
// its cells where they lie.
void frame(std::vector<Pane>& panes) {
  const auto& palette = terminal::default_terminal_palette();
  for (Pane& p : panes) {
    benchmark::DoNotOptimize(terminal::update_snapshot(*p.term, palette, p.state, p.snapshot));
    benchmark::DoNotOptimize(p.snapshot.cells.data());
  }
}

void BM_SixteenPanesOneRowChanged(benchmark::State& state) {
  std::vector<Pane> panes(kPanes);
  for (int i = 0; i < kPanes; ++i) {
    panes[size_t(i)].term = std::make_unique<vt::Terminal>();
    panes[size_t(i)].term->resize(kColumns, kLines);
    write(panes[size_t(i)], kLines, unsigned(i));
  }
  frame(panes);
  unsigned seed = 100;
  auto timed = [&](int rows) {
    for (Pane& p : panes) write(p, rows, ++seed);
    return seconds([&] { frame(panes); });
  };
  const PairedMedians m = alternate(
      state, [&] { return timed(1); }, [&] { return timed(kLines); });
  state.counters["one_row_us"] = m.ours * 1e6;
  state.counters["every_row_us"] = m.reference * 1e6;
  state.counters["ratio"] = m.ratio();
}
BENCHMARK(BM_SixteenPanesOneRowChanged)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Iterations(2000);

}  // namespace
}  // namespace brisklane::bench
