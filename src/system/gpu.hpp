#pragma once
// NVIDIA GPU figures through the driver's management library, loaded at run
// time while figures are wanted. Machines without the driver get a line
// saying why instead of figures.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brisklane::system {

inline constexpr std::string_view kNvmlLibrary = "libnvidia-ml.so.1";
inline constexpr std::string_view kGpuNote =
    "AMD and Intel GPUs are not measured on this system yet";

struct GpuSample {
  std::optional<std::uint64_t> memory_used;
  std::optional<std::uint64_t> memory_total;  // present exactly when `memory_used` is
  std::string name;
  std::optional<std::uint32_t> utilization;  // percent, at most 100
  std::optional<std::uint32_t> temperature_c;
  std::string_view source = "NVML";
  friend bool operator==(const GpuSample&, const GpuSample&) = default;
};

// The GPU part of a sample.
struct GpuReading {
  enum class Kind : std::uint8_t { Gpus, Failed, NotSampled };
  Kind kind = Kind::NotSampled;
  std::vector<GpuSample> gpus;  // never empty for `Gpus`
  std::string failure;          // why, for `Failed`

  static GpuReading of(std::vector<GpuSample> list) { return {Kind::Gpus, std::move(list), {}}; }
  static GpuReading failed(std::string why) { return {Kind::Failed, {}, std::move(why)}; }
  static GpuReading not_sampled() { return {}; }
  friend bool operator==(const GpuReading&, const GpuReading&) = default;
};

class Nvml;

// What a probe found: the loaded library, or why there is none. Dropping a
// loaded source shuts the library down and unloads it.
class GpuSource {
 public:
  static GpuSource unavailable(std::string why);
  explicit GpuSource(std::unique_ptr<Nvml> nvml);
  GpuSource(GpuSource&&) noexcept;
  GpuSource& operator=(GpuSource&&) noexcept;
  ~GpuSource();

  bool loaded() const { return nvml_ != nullptr; }
  const std::string& unavailable_reason() const { return why_; }
  const Nvml* nvml() const { return nvml_.get(); }

 private:
  GpuSource() = default;
  std::unique_ptr<Nvml> nvml_;
  std::string why_;
};

// Loads `library` and initialises it; never fails: every failure is an
// unavailable source with its reason (and one log event). May take as long
// as the driver needs to start.
GpuSource gpu_probe(const std::string& library = std::string(kNvmlLibrary));

// Reads every GPU of the source: `Gpus` or `Failed`, never `NotSampled`.
GpuReading gpu_sample(const GpuSource& source);

}  // namespace brisklane::system
