/*
 * Turns the text of the kernel's stat, meminfo and statm files into numbers, leaving the reading
 * to the caller. The two machine-wide parsers walk the text line by line through a callback, cut
 * each line into views of the caller's text, and skip lines that do not parse. If the needed
 * figures never turn up, the result is empty rather than zero.
 */
#include <charconv>

#include "system/sampler.hpp"

namespace brisklane::system {
namespace {

bool parse_u64(std::string_view text, std::uint64_t& out) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  // from_chars stops at the first non-digit, so the end check is what rejects "12kB".
  return ec == std::errc() && end == text.data() + text.size();
}

// Splits at blanks; at most `max` words.
std::size_t words(std::string_view line, std::string_view* out, std::size_t max) {
  std::size_t n = 0;
  while (n < max) {
    const auto start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos) break;
    line.remove_prefix(start);
    const auto end = line.find_first_of(" \t");
    out[n++] = line.substr(0, end);
    if (end == std::string_view::npos) break;
    line.remove_prefix(end);
  }
  return n;
}

// `f` returns false to stop the walk early.
template <class F>
void for_each_line(std::string_view text, F&& f) {
  while (!text.empty()) {
    const auto nl = text.find('\n');
    if (!f(text.substr(0, nl))) return;
    if (nl == std::string_view::npos) return;
    text.remove_prefix(nl + 1);
  }
}

}  // namespace

std::optional<CpuTimes> parse_cpu_times(std::string_view proc_stat) {
  std::optional<CpuTimes> out;
  std::uint64_t cpus = 0;
  for_each_line(proc_stat, [&](std::string_view line) {
    if (line.substr(0, 3) != "cpu") return false;  // the cpu lines come first
    std::string_view w[11];
    const std::size_t n = words(line, w, 11);
    // The line starts with "cpu", so w[0] has at least three characters and substr(3) cannot
    // throw.
    if (w[0] != "cpu") {
      std::uint64_t index = 0;
      if (parse_u64(w[0].substr(3), index)) ++cpus;
      return true;
    }
    // user nice system idle iowait irq softirq steal; guest time is already
    // counted in user.
    if (n < 5) return true;
    // Columns the line lacks stay zero. "cpu 10 0 5 80 5" gives total 100, idle 85 and busy 15.
    std::uint64_t v[8] = {};
    for (std::size_t i = 0; i < 8 && i + 1 < n; ++i)
      if (!parse_u64(w[i + 1], v[i])) return true;
    CpuTimes t;
    for (std::uint64_t x : v) t.total += x;
    const std::uint64_t idle = v[3] + v[4];
    t.busy = t.total >= idle ? t.total - idle : 0;
    out = t;
    return true;
  });
  if (out) out->logical_cpus = cpus;
  return out;
}

std::optional<MemoryFigures> parse_meminfo(std::string_view meminfo) {
  std::optional<std::uint64_t> total, available;
  for_each_line(meminfo, [&](std::string_view line) {
    std::string_view w[3];
    if (words(line, w, 3) < 2) return true;
    std::uint64_t kib = 0;
    // The bound keeps the conversion to bytes from wrapping.
    if (!parse_u64(w[1], kib) || kib > UINT64_MAX / 1024) return true;
    if (w[0] == "MemTotal:") total = kib * 1024;
    if (w[0] == "MemAvailable:") available = kib * 1024;
    return !(total && available);
  });
  if (!total || !available) return std::nullopt;
  // Capped at the total, since the sampler subtracts available from total in unsigned arithmetic.
  return MemoryFigures{*total, *available > *total ? *total : *available};
}

std::optional<std::uint64_t> parse_statm_resident(std::string_view statm) {
  std::string_view w[2];
  std::uint64_t pages = 0;
  // Resident is the second field: "5000 1200 300" gives 1200.
  if (words(statm.substr(0, statm.find('\n')), w, 2) < 2 || !parse_u64(w[1], pages))
    return std::nullopt;
  return pages;
}

}  // namespace brisklane::system
