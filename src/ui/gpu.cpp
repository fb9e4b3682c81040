/*
 * Prepares the environment and decides between GL and software rendering from plain values and
 * device files, without making a GL context. Both functions that write the environment leave
 * variables that are already present alone. As `setenv` is not thread-safe, they belong before
 * other threads that read the environment.
 */
#include "ui/gpu.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "base/ascii.hpp"
#include "log/log.hpp"

namespace brisklane::ui {

base::Status apply_gpu_defaults() {
  static constexpr std::pair<const char*, const char*> kDefaults[] = {
      {kGpuPowerVariable, "low"},
      {kGpuBackendVariable, "gl"},
  };
  for (const auto& [name, value] : kDefaults) {
    if (std::getenv(name) != nullptr) continue;
    if (::setenv(name, value, 0) != 0)
      return base::Status::failure(std::string("Could not set the environment variable ") + name +
                                   " to \"" + value + "\": " + std::strerror(errno));
  }
  return base::Status::success();
}

// Matching is exact and case-sensitive: "opengl" means GL, but "GL" is unknown and gives the
// software renderer with a reason.
BackendChoice choose_backend(const char* value) {
  const std::string_view v = value ? value : "";
  if (v.empty() || v == "gl" || v == "opengl") return {Backend::Gl, {}};
  if (v == "software") return {Backend::Software, {}};
  return {Backend::Software,
          "unknown GPU back end \"" + std::string(v) + "\" (expected gl or software)"};
}

bool is_software_rasteriser(std::string_view renderer) {
  const std::string lower = base::ascii_lower(renderer);
  for (std::string_view name : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
    if (lower.find(name) != std::string::npos) return true;
  return false;
}

bool session_bus_reachable(const char* address, const char* runtime_dir, bool have_launcher) {
  // A non-null address is enough, even an empty one. An empty runtime folder is refused below,
  // because "bus" would then be looked up in the working directory.
  if (address || have_launcher) return true;
  if (!runtime_dir || !*runtime_dir) return false;
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::path(runtime_dir) / "bus", ec);
}

bool has_gpu_device(const std::string& dev) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::exists(fs::path(dev) / "nvidia0", ec)) return true;
  // A missing `dri` folder sets `ec` and skips the loop instead of throwing. The names are tested
  // by prefix: "renderD128" and "card0" count, "by-path" does not.
  for (fs::directory_iterator it(fs::path(dev) / "dri", ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind("renderD", 0) == 0 || name.rfind("card", 0) == 0) return true;
  }
  return false;
}

void apply_power_preference(const char* value) {
  // Any value but exactly "high" changes nothing.
  if (value != nullptr && std::string_view(value) == "high" && std::getenv("DRI_PRIME") == nullptr)
    ::setenv("DRI_PRIME", "1", 0);
}

}  // namespace brisklane::ui
