// The sampler over Linux's /proc: machine CPU from /proc/stat, memory from
// /proc/meminfo, one /proc/PID/stat per process, and the resident pages of
// /proc/PID/statm for the members of the measured trees only (stat's own
// resident count lags behind).

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <unordered_set>

#include "system/proc_files.hpp"
#include "system/sampler.hpp"

namespace brisklane::system {
namespace {

constexpr std::size_t kStatLimit = 1 << 20;  // the cpu lines come first
constexpr std::size_t kMeminfoLimit = 64 << 10;

float clamp_percent(double value) {
  return float(std::clamp(value, 0.0, 100.0));
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

SystemSampler::SystemSampler() : SystemSampler(Options{}) {}

SystemSampler::SystemSampler(Options options) : options_(std::move(options)) {
  if (!options_.clock) options_.clock = [] { return std::chrono::steady_clock::now(); };
  if (options_.ticks_per_second <= 0) {
    const long tps = ::sysconf(_SC_CLK_TCK);
    options_.ticks_per_second = tps > 0 ? tps : 100;
  }
  if (options_.page_size == 0) {
    const long page = ::sysconf(_SC_PAGESIZE);
    options_.page_size = page > 0 ? std::uint64_t(page) : 4096;
  }
}

SystemSample system_sample(SystemSampler& s, std::span<const std::uint32_t> roots) {
  // No CPU figures from a base that is missing or was cut short by a failure
  // in the middle of a refresh. An old base still counts: after the panel
  // was hidden, the figures cover the time since it was last shown.
  const bool had_base = !s.first_sample && !s.refreshing_ && s.last_refresh_;
  s.first_sample = false;
  s.refreshing_ = true;
  const auto now = s.options_.clock();
  const bool first = !had_base || now <= *s.last_refresh_;
  const double wall = first ? 0.0 : std::chrono::duration<double>(now - *s.last_refresh_).count();

  const std::filesystem::path& root = s.options_.proc_root;
  SystemSample out;

  if (auto cpu = parse_cpu_times(read_small_file((root / "stat").string(), kStatLimit))) {
    out.logical_cpus = std::max<std::uint64_t>(cpu->logical_cpus, 1);
    if (!first && cpu->total > s.machine_total_) {
      const std::uint64_t busy = cpu->busy > s.machine_busy_ ? cpu->busy - s.machine_busy_ : 0;
      out.cpu_percent = clamp_percent(100.0 * double(busy) / double(cpu->total - s.machine_total_));
    } else if (!first) {
      out.cpu_percent = 0.0f;  // no tick has passed
    }
    s.machine_busy_ = cpu->busy;
    s.machine_total_ = cpu->total;
  }
  if (auto mem = parse_meminfo(read_small_file((root / "meminfo").string(), kMeminfoLimit))) {
    out.memory_total = mem->total;
    out.memory_used = mem->total - mem->available;
  }

  std::vector<ProcessEntry>& table = s.table_;
  read_process_table(root, table);

  // Percent of one processor per process since the previous sample. A pid
  // with another start time is another process: its ticks count from zero.
  std::vector<float> cpu(table.size(), 0.0f);
  std::unordered_map<std::int32_t, SystemSampler::Ticks> ticks;
  ticks.reserve(table.size());
  const double per_tick = first ? 0.0 : 100.0 / double(s.options_.ticks_per_second) / wall;
  for (std::size_t i = 0; i < table.size(); ++i) {
    const ProcessEntry& e = table[i];
    std::uint64_t before = 0;
    if (auto it = s.ticks_.find(e.pid);
        it != s.ticks_.end() && it->second.start_time == e.start_time)
      before = it->second.ticks;
    cpu[i] = float(double(e.cpu_ticks >= before ? e.cpu_ticks - before : 0) * per_tick);
    ticks[e.pid] = {e.start_time, e.cpu_ticks};
  }
  s.ticks_.swap(ticks);

  if (!roots.empty()) {
    // (parent, index) and (pid, index), sorted: children and processes by
    // binary search, children in table order.
    std::vector<std::pair<std::int32_t, std::size_t>> by_parent, by_pid;
    by_parent.reserve(table.size());
    by_pid.reserve(table.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
      by_parent.emplace_back(table[i].parent, i);
      by_pid.emplace_back(table[i].pid, i);
    }
    std::sort(by_parent.begin(), by_parent.end());
    std::sort(by_pid.begin(), by_pid.end());
    auto find = [&](std::int32_t pid) -> const ProcessEntry* {
      auto it = std::lower_bound(by_pid.begin(), by_pid.end(), std::make_pair(pid, std::size_t(0)));
      return it != by_pid.end() && it->first == pid ? &table[it->second] : nullptr;
    };
    auto add_children = [&](std::int32_t pid, std::vector<std::size_t>& queue) {
      auto it =
          std::lower_bound(by_parent.begin(), by_parent.end(), std::make_pair(pid, std::size_t(0)));
      for (; it != by_parent.end() && it->first == pid; ++it) queue.push_back(it->second);
    };
    const Fd dir(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    std::string text;
    auto resident = [&](std::int32_t pid) -> std::uint64_t {
      char leaf[32];
      std::snprintf(leaf, sizeof leaf, "%d/statm", pid);
      read_small_file_at(dir.get(), leaf, 256, text);
      auto pages = parse_statm_resident(text);
      return pages ? *pages * s.options_.page_size : 0;
    };

    std::vector<std::size_t> queue;
    std::unordered_set<std::int32_t> visited;
    for (std::uint32_t id : roots) {
      if (id == 0 || id > std::uint32_t(INT32_MAX)) continue;
      const ProcessEntry* top = find(std::int32_t(id));
      if (!top) continue;
      ProcessTreeUsage usage;
      double cpu_sum = cpu[std::size_t(top - table.data())];
      usage.memory_bytes = resident(top->pid);
      usage.process_count = 1;
      visited.clear();
      visited.insert(top->pid);
      queue.clear();
      add_children(top->pid, queue);
      // Breadth first; the visited set ends a walk through a pid cycle.
      for (std::size_t next = 0; next < queue.size(); ++next) {
        const std::size_t i = queue[next];
        const ProcessEntry& e = table[i];
        if (!visited.insert(e.pid).second) continue;
        cpu_sum += cpu[i];
        usage.memory_bytes += resident(e.pid);
        ++usage.process_count;
        std::string name = full_name(e, root);
        if (std::find(usage.names.begin(), usage.names.end(), name) == usage.names.end())
          usage.names.push_back(std::move(name));
        add_children(e.pid, queue);
      }
      if (!first) usage.cpu_percent = clamp_percent(cpu_sum / double(out.logical_cpus));
      out.process_trees[id] = std::move(usage);
    }
  }

  s.last_refresh_ = now;
  s.refreshing_ = false;
  return out;
}

}  // namespace brisklane::system
