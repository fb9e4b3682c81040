// Palette filtering cost: every keystroke rescores every item.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/command_table.hpp"
#include "app/registry.hpp"
#include "app/palette/fuzzy.hpp"
#include "app/palette/palette.hpp"

namespace {

using namespace brisklane::app;

std::vector<PaletteItem> items() {
  std::vector<PaletteItem> out;
  for (const Command& c : command_registry()) {
    out.push_back(
        {std::string(command_category(c)) + ": " + std::string(command_title(c)), std::nullopt, c});
  }
  for (std::size_t i = 0; i < 40; ++i) {
    out.push_back({"Tab: Go to Tab " + std::to_string(i + 1) + ": ~/src/project-" +
                       std::to_string(i) + " — make test",
                   std::nullopt, Command::select_tab(i)});
  }
  return out;
}

void BM_PaletteQuery(benchmark::State& state, const char* query) {
  CommandPalette palette = palette_new(items(), {});
  for (auto _ : state) {
    palette_set_query(palette, query);
    benchmark::DoNotOptimize(palette.rows.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(palette.items.size()));
}
BENCHMARK_CAPTURE(BM_PaletteQuery, one_letter, "t");
BENCHMARK_CAPTURE(BM_PaletteQuery, word, "newtab");
BENCHMARK_CAPTURE(BM_PaletteQuery, no_match, "zqxj");
BENCHMARK_CAPTURE(BM_PaletteQuery, blank, "  ");

// A long label (a pane title set by a program) where every position is a
// start and the last query character sits at the very end.
void BM_FuzzyLongLabel(benchmark::State& state) {
  std::string label(static_cast<std::size_t>(state.range(0)) - 1, 'a');
  label += 'b';
  for (auto _ : state) benchmark::DoNotOptimize(fuzzy_score("ab", label));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FuzzyLongLabel)->RangeMultiplier(4)->Range(64, 4096)->Complexity();

}  // namespace
