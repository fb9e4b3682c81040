#include "ui/gpu.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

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

BackendChoice choose_backend(const char* value) {
  const std::string_view v = value ? value : "";
  if (v.empty() || v == "gl" || v == "opengl") return {Backend::Gl, {}};
  if (v == "software") return {Backend::Software, {}};
  return {Backend::Software,
          "unknown GPU back end \"" + std::string(v) + "\" (expected gl or software)"};
}

void apply_power_preference(const char* value) {
  if (value != nullptr && std::string_view(value) == "high" && std::getenv("DRI_PRIME") == nullptr)
    ::setenv("DRI_PRIME", "1", 0);
}

}  // namespace brisklane::ui
