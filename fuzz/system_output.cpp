// Feeds arbitrary bytes to the readers of program output and /proc files we
// parse: the container listing, docker's error text, and the process, CPU,
// memory and statm readers.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "docker/docker.hpp"
#include "system/processes.hpp"
#include "system/sampler.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  using namespace brisklane;
  auto list = docker::parse_container_lines(bytes);
  docker::sort_containers(list);
  for (const auto& c : list)
    if (!docker::check_container_id(c.id).ok()) __builtin_trap();
  (void)docker::docker_error_message(bytes);
  if (auto e = system::parse_proc_stat(bytes)) (void)system::display_name(e->name);
  (void)system::parse_cpu_times(bytes);
  (void)system::parse_meminfo(bytes);
  (void)system::parse_statm_resident(bytes);
  (void)system::strip_exe_suffix(bytes);
  return 0;
}
