// sysdump: takes system samples the way the monitor does and prints each as
// one line of JSON.
//
//   sysdump [--samples N] [--interval-ms MS] [--gpu] PID...
//
// N samples (default 2) MS apart (default 2000) with one sampler and the
// PIDs as the roots of the process trees. With --gpu the GPU library is
// probed once, read in every sample, and let go at the end. A figure that
// was not measured is null.

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>
#include <thread>

#include <nlohmann/json.hpp>

#include "log/setup.hpp"
#include "system/monitor.hpp"

namespace {

using json = nlohmann::ordered_json;
namespace sys = brisklane::system;

template <class T>
json optional(const std::optional<T>& v) {
  return v ? json(*v) : json(nullptr);
}

json gpu_json(const sys::GpuReading& reading) {
  switch (reading.kind) {
    case sys::GpuReading::Kind::NotSampled:
      return "not_sampled";
    case sys::GpuReading::Kind::Failed:
      return json{{"failed", reading.failure}};
    case sys::GpuReading::Kind::Gpus:
      break;
  }
  json gpus = json::array();
  for (const sys::GpuSample& g : reading.gpus)
    gpus.push_back(json{{"memory_used", optional(g.memory_used)},
                        {"memory_total", optional(g.memory_total)},
                        {"name", g.name},
                        {"utilization", optional(g.utilization)},
                        {"temperature_c", optional(g.temperature_c)},
                        {"source", std::string(g.source)}});
  return json{{"gpus", gpus}};
}

json sample_json(const sys::SystemSample& s) {
  json trees = json::object();
  for (const auto& [pid, tree] : s.process_trees)
    trees[std::to_string(pid)] = json{{"names", tree.names},
                                      {"cpu_percent", optional(tree.cpu_percent)},
                                      {"memory_bytes", tree.memory_bytes},
                                      {"process_count", tree.process_count}};
  json out = json::object();
  out["gpu"] = gpu_json(s.gpu);
  out["cpu_percent"] = optional(s.cpu_percent);
  out["process_trees"] = trees;
  out["memory_used"] = s.memory_used;
  out["memory_total"] = s.memory_total;
  out["logical_cpus"] = s.logical_cpus;
  return out;
}

template <class T>
bool number(std::string_view text, T& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

int usage(const char* why) {
  std::fprintf(
      stderr, "sysdump: %s\nusage: sysdump [--samples N] [--interval-ms MS] [--gpu] PID...\n", why);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  unsigned samples = 2;
  unsigned interval_ms = 2000;
  bool gpu = false;
  std::vector<std::uint32_t> roots;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--gpu") {
      gpu = true;
    } else if (arg == "--samples" || arg == "--interval-ms") {
      if (i + 1 >= argc) return usage("a number must follow the option");
      unsigned& into = arg == "--samples" ? samples : interval_ms;
      if (!number(std::string_view(argv[++i]), into)) return usage("not a number");
    } else {
      std::uint32_t pid = 0;
      if (!number(arg, pid)) return usage("not a process id");
      roots.push_back(pid);
    }
  }
  if (samples == 0) return usage("at least one sample");

  // Standard output is for the samples; events go to standard error unless
  // a log file is named.
  brisklane::log::Config log_config = brisklane::log::config_from_environment();
  if (!log_config.file || log_config.file->empty()) log_config.file = "/dev/stderr";
  brisklane::log::install(log_config);

  sys::MonitorState state;
  for (unsigned n = 0; n < samples; ++n) {
    if (n > 0) std::this_thread::sleep_for(std::chrono::milliseconds(interval_ms));
    const sys::SystemSample s =
        sys::monitor_sample_job({roots, state.sampler, state.gpu_source, gpu});
    std::cout << sample_json(s).dump() << '\n' << std::flush;
  }
  // Shut the GPU library down and unload it before leaving.
  sys::take_gpu_source(*state.gpu_source).source.reset();
  return 0;
}
