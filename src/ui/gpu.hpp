#pragma once
// The GPU layer's own environment variables and the choice of back end.
//   BRISKLANE_GPU_POWER   "low" (default) or "high" (asks Mesa for the
//                         discrete adapter through DRI_PRIME)
//   BRISKLANE_GPU_BACKEND "gl" (default) or "software"; left unset, a machine
//                         whose OpenGL can only be a software rasteriser gets
//                         the software renderer

#include <string>
#include <string_view>

#include "base/result.hpp"

namespace brisklane::ui {

inline constexpr const char* kGpuPowerVariable = "BRISKLANE_GPU_POWER";
inline constexpr const char* kGpuBackendVariable = "BRISKLANE_GPU_BACKEND";

// Sets each variable to its default only when it is absent; a variable that
// is present keeps its value, even an empty one. Fails naming the variable
// and value that could not be set.
base::Status apply_gpu_defaults();

enum class Backend { Gl, Software };

struct BackendChoice {
  Backend backend = Backend::Gl;
  // Why the choice differs from what was asked for; empty when it does not.
  std::string fallback_reason;
};

// Reads the back-end variable's value (null when absent; empty means the
// default).
BackendChoice choose_backend(const char* value);

// Whether a GL renderer string names a rasteriser that runs on the CPU
// (Mesa's llvmpipe, softpipe, swrast). There the software renderer starts
// faster, holds far less memory and shows a changed frame sooner, so it is
// the default unless the back end was named.
bool is_software_rasteriser(std::string_view renderer);

// Whether `dev` (normally "/dev") has a GPU device node a hardware OpenGL
// driver could use: a DRM card or render node, or NVIDIA's device. Without
// one, OpenGL can only be a software rasteriser, and finding that out by
// making a context would load it into the process for good.
bool has_gpu_device(const std::string& dev = "/dev");

// Whether libdbus, asked for the session bus, could reach or start one: an
// address is named (DBUS_SESSION_BUS_ADDRESS), the bus socket is in the
// runtime folder, or dbus-launch is there to start one. Without any, it
// would fork the whole process only to fail.
bool session_bus_reachable(const char* address, const char* runtime_dir, bool have_launcher);

// Applies the power preference to the driver's variables before the first
// GL context is made.
void apply_power_preference(const char* value);

}  // namespace brisklane::ui
