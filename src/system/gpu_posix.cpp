// NVIDIA's management library, opened with dlopen while GPU figures are
// wanted. The few declarations below are all we use of it.

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <variant>

#include <fmt/format.h>

#include "log/log.hpp"
#include "system/gpu.hpp"
#include "system/processes.hpp"

namespace brisklane::system {
namespace {

constexpr std::string_view kTarget = "brisklane::system::gpu";

using nvmlReturn_t = int;
using nvmlDevice_t = struct nvmlDevice_st*;
constexpr nvmlReturn_t NVML_SUCCESS = 0;
constexpr unsigned kNameBuffer = 96;  // the library's longest device name, NUL included
constexpr unsigned NVML_TEMPERATURE_GPU = 0;

// The library writes straight into these records, so field order and types must match its own
// layout.
struct nvmlMemory_t {
  unsigned long long total, free, used;
};
// The caller has to set `version` before the call; the library reads it to learn which layout it
// was given.
struct nvmlMemory_v2_t {
  unsigned int version;
  unsigned long long total, reserved, free, used;
};
// Record size in the low bits, layout number 2 from bit 24 up. On a 64-bit build the size is 40 (4
// bytes, 4 of padding, four 8-byte fields), giving 0x02000028.
constexpr unsigned kMemoryV2Version = unsigned(sizeof(nvmlMemory_v2_t)) | (2u << 24);
struct nvmlUtilization_t {
  unsigned int gpu, memory;
};

}  // namespace

// The loaded library: its handle and the functions resolved from it.
class Nvml {
 public:
  // Shutdown comes first because its code lives in the library that dlclose may unmap. A non-null
  // `shutdown` here means init succeeded; load() clears it on its failure paths. Ownership moves
  // by unique_ptr, so each handle is closed once.
  ~Nvml() {
    if (shutdown) shutdown();
    if (handle) ::dlclose(handle);
  }
  // Needs the library still loaded, and returns a copy that outlives it. Without nvmlErrorString,
  // or when that gives null, code 9 reads "NVML error 9".
  std::string error_text(nvmlReturn_t code) const {
    const char* text = error_string ? error_string(code) : nullptr;
    if (!text) return fmt::format("NVML error {}", code);
    return display_name(std::string_view(text, ::strnlen(text, 256)));
  }

  void* handle = nullptr;
  // These signatures must match the library's exactly, as resolve() casts to them without a check.
  // Those up to `temperature` are set in every Nvml that load() returns; the later ones may be
  // null.
  nvmlReturn_t (*init)() = nullptr;
  nvmlReturn_t (*shutdown)() = nullptr;
  nvmlReturn_t (*count)(unsigned*) = nullptr;
  nvmlReturn_t (*by_index)(unsigned, nvmlDevice_t*) = nullptr;
  nvmlReturn_t (*name)(nvmlDevice_t, char*, unsigned) = nullptr;
  nvmlReturn_t (*utilization)(nvmlDevice_t, nvmlUtilization_t*) = nullptr;
  nvmlReturn_t (*temperature)(nvmlDevice_t, unsigned, unsigned*) = nullptr;
  // Older drivers lack the second form of the memory record.
  nvmlReturn_t (*memory_v2)(nvmlDevice_t, nvmlMemory_v2_t*) = nullptr;
  nvmlReturn_t (*memory_v1)(nvmlDevice_t, nvmlMemory_t*) = nullptr;
  const char* (*error_string)(nvmlReturn_t) = nullptr;
};

namespace {

// dlerror hands out its text once and then clears it, so call this right after the failure and
// before any other dl call.
std::string dl_error() {
  const char* text = ::dlerror();
  return text ? display_name(std::string_view(text, ::strnlen(text, 1024))) : "unknown error";
}

template <class F>
bool resolve(void* handle, const char* symbol, F& out) {
  out = reinterpret_cast<F>(::dlsym(handle, symbol));
  return out != nullptr;
}

// Loads and initialises the library; the reason text when that fails.
std::variant<std::unique_ptr<Nvml>, std::string> load(const std::string& library) {
  ::dlerror();
  // RTLD_NOW makes unresolved symbols fail here instead of at a later call; RTLD_LOCAL keeps the
  // library's symbols out of later lookups by other libraries.
  void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return dl_error();
  auto nvml = std::make_unique<Nvml>();
  // Stored at once, so that every early return below unloads the library through the destructor.
  nvml->handle = handle;
  ::dlerror();
  // The && chain stops at the first missing symbol, so the pending dlerror text is about that one.
  const bool required = resolve(handle, "nvmlInit_v2", nvml->init) &&
                        resolve(handle, "nvmlShutdown", nvml->shutdown) &&
                        resolve(handle, "nvmlDeviceGetCount_v2", nvml->count) &&
                        resolve(handle, "nvmlDeviceGetHandleByIndex_v2", nvml->by_index) &&
                        resolve(handle, "nvmlDeviceGetName", nvml->name) &&
                        resolve(handle, "nvmlDeviceGetUtilizationRates", nvml->utilization) &&
                        resolve(handle, "nvmlDeviceGetTemperature", nvml->temperature);
  if (!required) {
    // Fetched before the return destroys `nvml`, whose dlclose could replace the message.
    std::string why = dl_error();
    nvml->shutdown = nullptr;  // never initialised
    return why;
  }
  // Optional functions: a failed lookup leaves a null pointer, which the callers test.
  resolve(handle, "nvmlDeviceGetMemoryInfo_v2", nvml->memory_v2);
  resolve(handle, "nvmlDeviceGetMemoryInfo", nvml->memory_v1);
  resolve(handle, "nvmlErrorString", nvml->error_string);
  ::dlerror();
  if (const nvmlReturn_t rc = nvml->init(); rc != NVML_SUCCESS) {
    // The text is copied while the library is loaded; clearing `shutdown` then keeps the
    // destructor from shutting down what never started.
    std::string why = nvml->error_text(rc);
    nvml->shutdown = nullptr;
    return why;
  }
  return nvml;
}

GpuSource give_up(std::string reason) {
  log::info(kTarget, "GPU not measured: {}; {}", reason, kGpuNote);
  return GpuSource::unavailable(fmt::format("{}; {}", reason, kGpuNote));
}

}  // namespace

GpuSource GpuSource::unavailable(std::string why) {
  GpuSource source;
  source.why_ = std::move(why);
  return source;
}
// The members are defined here because Nvml is incomplete in the header, and unique_ptr needs the
// full type to delete it.
GpuSource::GpuSource(std::unique_ptr<Nvml> nvml) : nvml_(std::move(nvml)) {}
GpuSource::GpuSource(GpuSource&&) noexcept = default;
GpuSource& GpuSource::operator=(GpuSource&&) noexcept = default;
GpuSource::~GpuSource() = default;

// When the count fails or is zero, `nvml` goes out of scope on return, so the library is shut down
// and unloaded again.
GpuSource gpu_probe(const std::string& library) {
  auto loaded = load(library);
  if (auto* why = std::get_if<std::string>(&loaded))
    return give_up(fmt::format("no NVIDIA driver (NVML: {})", *why));
  auto nvml = std::move(std::get<std::unique_ptr<Nvml>>(loaded));
  unsigned count = 0;
  if (const nvmlReturn_t rc = nvml->count(&count); rc != NVML_SUCCESS)
    return give_up(fmt::format("NVIDIA driver: {}", nvml->error_text(rc)));
  if (count == 0) return give_up("the NVIDIA driver reports no GPU");
  return GpuSource(std::move(nvml));
}

GpuReading gpu_sample(const GpuSource& source) {
  const Nvml* nvml = source.nvml();
  if (!nvml) return GpuReading::failed(source.unavailable_reason());
  // Asked again for each sample, so a count that changed since the probe is followed.
  unsigned count = 0;
  if (const nvmlReturn_t rc = nvml->count(&count); rc != NVML_SUCCESS)
    return GpuReading::failed(fmt::format("NVIDIA driver: {}", nvml->error_text(rc)));
  std::vector<GpuSample> gpus;
  // A driver reporting an absurd count is not believed past this.
  count = std::min(count, 1024u);
  for (unsigned i = 0; i < count; ++i) {
    nvmlDevice_t device = nullptr;
    // An unreadable GPU is left out, and the rest keep their driver index in the fallback name.
    if (nvml->by_index(i, &device) != NVML_SUCCESS) continue;
    GpuSample gpu;
    // Used and total are set together or not at all. The first form is used when the second was
    // not found in the library.
    if (nvml->memory_v2) {
      nvmlMemory_v2_t m{};
      m.version = kMemoryV2Version;
      if (nvml->memory_v2(device, &m) == NVML_SUCCESS) {
        gpu.memory_used = m.used;
        gpu.memory_total = m.total;
      }
    } else if (nvml->memory_v1) {
      nvmlMemory_t m{};
      if (nvml->memory_v1(device, &m) == NVML_SUCCESS) {
        gpu.memory_used = m.used;
        gpu.memory_total = m.total;
      }
    }
    // One byte more than the library may fill, so a name without its NUL
    // still ends inside the buffer.
    char name[kNameBuffer + 1] = {};
    if (nvml->name(device, name, kNameBuffer) == NVML_SUCCESS)
      gpu.name = display_name(std::string_view(name, ::strnlen(name, kNameBuffer)));
    else
      gpu.name = fmt::format("NVIDIA GPU {}", i);
    nvmlUtilization_t rates{};
    // A failed call leaves the figure empty rather than zero, so "unknown" and "idle" stay apart.
    if (nvml->utilization(device, &rates) == NVML_SUCCESS)
      gpu.utilization = std::min(rates.gpu, 100u);
    unsigned temperature = 0;
    if (nvml->temperature(device, NVML_TEMPERATURE_GPU, &temperature) == NVML_SUCCESS)
      gpu.temperature_c = temperature;
    gpus.push_back(std::move(gpu));
  }
  // Covers a count of zero as well as every handle failing, and keeps `Gpus` readings non-empty.
  if (gpus.empty()) return GpuReading::failed("the NVIDIA driver gave no readable GPU");
  return GpuReading::of(std::move(gpus));
}

}  // namespace brisklane::system
