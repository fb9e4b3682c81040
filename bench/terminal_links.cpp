// Link lookup runs on every pointer move while Ctrl is held, once per row
// under the pointer; these measure one full-width row.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "terminal/filelink.hpp"
#include "terminal/input.hpp"
#include "terminal/url.hpp"

namespace {

using namespace brisklane::terminal;

// Builds four sample rows of exactly 1000 characters at start-up and passes their addresses to the
// registered benchmarks, which run the file-link finder, the URL finder or the lookup at one
// column over them. A row is whole copies of its piece with the excess cut off, so the last copy
// may stop mid-word; the piece must not be empty, or the loop would not end. The paste benchmark
// builds its own text.
std::u32string repeat_to(std::u32string_view piece, std::size_t columns) {
  std::u32string row;
  while (row.size() < columns) row += piece;
  row.resize(columns);
  return row;
}

const std::u32string kCompilerRow =
    repeat_to(U"src/terminal/url.cpp:123:45: warning: unused ", 1000);
const std::u32string kUrlRow = repeat_to(U"see https://example.com/a/b?c=(d) and ", 1000);
const std::u32string kProseRow = repeat_to(U"the quick brown fox jumps over the lazy dog. ", 1000);
const std::u32string kPathologicalRow = repeat_to(U"File \"a(b:1:2)\", line 3 ", 1000);

void BM_FindFileLinks(benchmark::State& state, const std::u32string* row) {
  for (auto _ : state) benchmark::DoNotOptimize(find_file_links(*row));
}
void BM_FindUrls(benchmark::State& state, const std::u32string* row) {
  for (auto _ : state) benchmark::DoNotOptimize(find_urls(std::u32string_view(*row)));
}
void BM_LinkAtColumn(benchmark::State& state, const std::u32string* row) {
  std::vector<RowGlyph> glyphs;
  for (std::uint32_t i = 0; i < row->size(); ++i) glyphs.push_back(RowGlyph{(*row)[i], i, 1});
  // Column 500 falls inside a link in both captured rows: the compiler piece is 45 characters and
  // 500 % 45 = 5, in its path; the URL piece is 38 and 500 % 38 = 6, in "https".
  for (auto _ : state) benchmark::DoNotOptimize(link_at_column(glyphs, 500));
}

BENCHMARK_CAPTURE(BM_FindFileLinks, compiler, &kCompilerRow);
BENCHMARK_CAPTURE(BM_FindFileLinks, prose, &kProseRow);
BENCHMARK_CAPTURE(BM_FindFileLinks, pathological, &kPathologicalRow);
BENCHMARK_CAPTURE(BM_FindUrls, urls, &kUrlRow);
BENCHMARK_CAPTURE(BM_FindUrls, prose, &kProseRow);
BENCHMARK_CAPTURE(BM_LinkAtColumn, compiler, &kCompilerRow);
BENCHMARK_CAPTURE(BM_LinkAtColumn, urls, &kUrlRow);

// A large paste goes through prepare_paste once; 1 MiB of text.
void BM_PreparePaste(benchmark::State& state) {
  std::string text;
  while (text.size() < (1u << 20)) text += "echo caf\xc3\xa9 \x1b[31mred\x1b[0m\r\n";
  const bool bracketed = state.range(0) != 0;
  for (auto _ : state) benchmark::DoNotOptimize(prepare_paste(text, bracketed));
  // Uses the real size: 41,944 pieces of 25 bytes make 1,048,600 bytes, 24 over 1 MiB.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_PreparePaste)->Arg(0)->Arg(1);

}  // namespace
