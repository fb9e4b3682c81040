// The output hook scans every byte a shell prints before the emulator parses it,
// so its cost adds to every read. These measure 1 MiB of output: plain text,
// text with a prompt's worth of reports every 4 KiB, and one report per line.

#include <benchmark/benchmark.h>

#include <string>

#include "terminal/reports.hpp"
#include "terminal/status.hpp"

namespace {

using namespace brisklane::terminal;

constexpr std::size_t kMiB = 1 << 20;

std::string fill(std::string_view piece, std::size_t size) {
  std::string out;
  while (out.size() < size) out += piece;
  out.resize(size);
  return out;
}

const std::string kPrompt =
    "\x1b]133;D;0\x1b\\\x1b]7;file://localhost/home/user/src/project%20x\x1b\\"
    "\x1b]133;A\x1b\\\x1b]8;;brisklane-prompt:42\x1b\\user@box:~$ "
    "\x1b]8;;\x1b\\\x1b]133;B\x1b\\";

const std::string kPlain =
    fill("drwxr-xr-x  2 user user  4096 Dec 16 09:00 \x1b[01;34msrc\x1b[0m\r\n", kMiB);
const std::string kPrompted = fill(fill("total 48 -rw-r--r-- file.txt\r\n", 4096) + kPrompt, kMiB);
// Colour on every character: an escape every few bytes, none of them a report.
const std::string kSgrEveryChar =
    fill("\x1b[1;38;5;10;48;5;245mA\x1b[22;23;24;27;38;5;6;48;5;249mB", kMiB);
const std::string kDense = fill(
    "\x1b]7501;id=agent/task:state=working:progress=40:app=claude:title=UnVubmluZyB0ZXN0cw==\x07"
    "x\r\n",
    kMiB);

void BM_ScanAndClassify(benchmark::State& state, const std::string* output) {
  OscScanner scanner;
  std::vector<AgentStatus> status;
  std::size_t reports = 0;
  for (auto _ : state) {
    scanner.scan(*output, [&](std::string_view payload) {
      if (const auto r = classify_osc_payload(payload, "box")) {
        ++reports;
        if (const auto* s = std::get_if<StatusReport>(&*r)) apply_agent_status(status, *s);
      }
    });
  }
  benchmark::DoNotOptimize(reports);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * output->size()));
}

BENCHMARK_CAPTURE(BM_ScanAndClassify, plain_listing, &kPlain);
BENCHMARK_CAPTURE(BM_ScanAndClassify, prompt_every_4k, &kPrompted);
BENCHMARK_CAPTURE(BM_ScanAndClassify, status_every_line, &kDense);
BENCHMARK_CAPTURE(BM_ScanAndClassify, sgr_every_char, &kSgrEveryChar);

}  // namespace
