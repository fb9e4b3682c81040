#pragma once
// Timing our code against its reference in the same run: both run once per
// iteration, alternating which goes first so that a busy machine's load
// falls on both alike, and the medians are compared (outliers move a mean,
// not a median).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace brisklane::bench {

inline double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The seconds `f` takes.
template <class F>
double seconds(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct PairedMedians {
  double ours = 0;       // seconds
  double reference = 0;  // seconds
  double ratio() const { return reference > 0 ? ours / reference : 0; }
};

// `ours` and `reference` each return the seconds they timed, so set-up they
// do around it stays out. The iteration time reported is ours.
template <class Ours, class Reference>
PairedMedians alternate(benchmark::State& state, Ours ours, Reference reference) {
  std::vector<double> o, r;
  bool ours_first = true;
  for (auto _ : state) {
    if (ours_first) {
      o.push_back(ours());
      r.push_back(reference());
    } else {
      r.push_back(reference());
      o.push_back(ours());
    }
    ours_first = !ours_first;
    state.SetIterationTime(o.back());
  }
  return {median(o), median(r)};
}

}  // namespace brisklane::bench
