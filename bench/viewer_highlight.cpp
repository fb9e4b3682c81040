// Tokenizing C++ with the shipped grammar: a rule's patterns searched
// together (what short lines use) against the same lines searched pattern by
// pattern through the per-pattern cache (what long lines use), alternated in
// the same run; the ratio is of the medians. The whole-engine comparison with
// the reference TextMate engine is bench/highlight/compare.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "paired.hpp"
#include "viewer/syntax/tokenizer.hpp"
#include "viewer/syntax_set.hpp"

namespace {

using Clock = std::chrono::steady_clock;
namespace syntax = brisklane::viewer::syntax;

// 600 lines of varied C++: declarations, control flow, templates, comments,
// strings and preprocessor lines, numbered so few lines repeat.
std::vector<std::string> cpp_lines() {
  std::vector<std::string> out;
  for (int i = 0; out.size() < 600; ++i) {
    const std::string n = std::to_string(i);
    out.push_back("#include \"module_" + n + ".hpp\"");
    out.push_back("template <typename T" + n + ", class U = std::vector<int>>");
    out.push_back("static constexpr std::size_t kLimit" + n + " = " + n + "'000;  // bound " + n);
    out.push_back("auto Parser::step_" + n + "(const Input& in, int depth) -> Result<T" + n +
                  "> {");
    out.push_back("  if (depth > kLimit" + n + " && !in.empty()) return failure(\"deep " + n +
                  "\");");
    out.push_back("  for (auto& [key, value] : table_" + n + ") { sum += value * 0x" + n + "; }");
    out.push_back("  /* a comment " + n + " */ std::string s = R\"(raw " + n + ")\";");
    out.push_back("  switch (kind) { case Kind::A: break; default: ++count_" + n + "; }");
    out.push_back("}");
    out.push_back("");
  }
  return out;
}

void BM_TokenizeCpp(benchmark::State& state) {
  const syntax::Grammar* g = brisklane::viewer::syntax_set().registry().grammar("source.cpp");
  if (!g) {
    state.SkipWithError("no C++ grammar");
    return;
  }
  const auto lines = cpp_lines();
  auto timed = [&](std::size_t joint_max) {
    const auto start = Clock::now();
    syntax::Tokenizer tok(*g, joint_max);
    std::vector<syntax::Token> tokens;
    for (const auto& l : lines) {
      if (!tok.tokenize_line(l, tokens).ok()) std::abort();
      benchmark::DoNotOptimize(tokens.data());
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
  };
  timed(syntax::kJointSearchMaxLength);  // compiles the patterns each way uses
  timed(0);
  const auto m = brisklane::bench::alternate(
      state, [&] { return timed(syntax::kJointSearchMaxLength); }, [&] { return timed(0); });
  state.counters["lines_per_s"] = static_cast<double>(lines.size()) / m.ours;
  state.counters["single_lines_per_s"] = static_cast<double>(lines.size()) / m.reference;
  state.counters["ratio"] = m.reference > 0 && m.ours > 0 ? m.reference / m.ours : 0;
}
BENCHMARK(BM_TokenizeCpp)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

}  // namespace
