/*
 * Tests the decisions made around the GPU and the desktop session: default environment variables,
 * the choice of backend, recognising software renderers by name, finding device nodes, reaching
 * the session bus and selecting the discrete adapter. Most of it is driven by tables of inputs and
 * expected results. Tests that change the process environment save the old values first and put
 * them back at the end, because that state is shared with other tests in the same process.
 */
#include "ui/gpu.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace brisklane::ui {
namespace {

// Returns a copy, because the pointer from getenv may not survive a later setenv. An absent
// variable gives nullopt and one set to nothing gives "", a difference the tests rely on.
std::optional<std::string> env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::optional<std::string>(v) : std::nullopt;
}

// The inverse of env(): nullopt removes the variable, so a saved value is restored exactly,
// absence included.
void set(const char* name, const std::optional<std::string>& v) {
  if (v)
    ::setenv(name, v->c_str(), 1);
  else
    ::unsetenv(name);
}

TEST(GpuDefaults, SetOnlyWhenAbsent) {
  const auto saved_power = env(kGpuPowerVariable), saved_backend = env(kGpuBackendVariable);
  const struct {
    std::optional<std::string> before, after;
  } cases[] = {
      {std::nullopt, "<default>"},
      {"", ""},
      {"vulkan", "vulkan"},
      {"software", "software"},
  };
  for (const char* var : {kGpuPowerVariable, kGpuBackendVariable}) {
    // Wrapping one side in std::string compares the text; two const char* would compare addresses.
    const std::string def = var == std::string(kGpuPowerVariable) ? "low" : "gl";
    for (const auto& c : cases) {
      set(var, c.before);
      // Success is expected even when the variable is already set and nothing has to change.
      ASSERT_TRUE(apply_gpu_defaults().ok());
      // "<default>" is a marker in the table, replaced here by def. An empty value counts as
      // present and stays empty.
      EXPECT_EQ(env(var), c.after == "<default>" ? def : *c.after)
          << var << " from " << c.before.value_or("(absent)");
    }
  }
  set(kGpuPowerVariable, saved_power);
  set(kGpuBackendVariable, saved_backend);
}

TEST(GpuBackend, Choice) {
  EXPECT_EQ(choose_backend(nullptr).backend, Backend::Gl);
  EXPECT_EQ(choose_backend("").backend, Backend::Gl);
  EXPECT_EQ(choose_backend("gl").backend, Backend::Gl);
  EXPECT_TRUE(choose_backend("gl").fallback_reason.empty());
  EXPECT_EQ(choose_backend("software").backend, Backend::Software);
  EXPECT_TRUE(choose_backend("software").fallback_reason.empty());
  // An unrecognised name selects Software, unlike an absent or empty one, which selects Gl. The
  // reason has to quote the name so that the user can see what was rejected.
  const auto unknown = choose_backend("dx12");
  EXPECT_EQ(unknown.backend, Backend::Software);
  EXPECT_NE(unknown.fallback_reason.find("dx12"), std::string::npos);
}

TEST(GpuBackend, SoftwareRasterisersAreToldFromRealGpus) {
  struct Case {
    const char* renderer;
    bool software;
  };
  // The AMD name also contains "LLVM 15.0.6", so finding LLVM in a name is not enough to call it
  // software. An empty name counts as not software.
  const Case cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Software Rasterizer", true},
      {"Mesa DRI swrast", true},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
      {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-9-amd64)", false},
      {"", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(is_software_rasteriser(c.renderer), c.software) << c.renderer;
}

TEST(GpuBackend, GpuDevicesAreFoundByTheirNodes) {
  // The process id keeps simultaneous runs out of each other's folder.
  const auto dev =
      std::filesystem::temp_directory_path() / ("brisklane-gpu-dev-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dev);
  EXPECT_FALSE(has_gpu_device(dev.string()));  // no dri folder at all
  // A dri folder that holds just a subfolder, without a device node, does not count.
  std::filesystem::create_directories(dev / "dri" / "by-path");
  EXPECT_FALSE(has_gpu_device(dev.string()));
  std::ofstream(dev / "dri" / "renderD128").put('x');
  EXPECT_TRUE(has_gpu_device(dev.string()));
  // With the render node gone, nvidia0 alone has to produce the next positive result.
  std::filesystem::remove(dev / "dri" / "renderD128");
  std::ofstream(dev / "nvidia0").put('x');
  EXPECT_TRUE(has_gpu_device(dev.string()));
  std::filesystem::remove_all(dev);
}

TEST(SessionBus, ReachableOnlyThroughAnAddressItsSocketOrTheLauncher) {
  const auto runtime =
      std::filesystem::temp_directory_path() / ("brisklane-bus-" + std::to_string(::getpid()));
  const auto empty = runtime / "empty";
  std::filesystem::create_directories(empty);
  // A plain file named bus is enough for this check; nothing listens on it.
  std::ofstream(runtime / "bus").put('x');
  const std::string with_bus = runtime.string(), without_bus = empty.string();
  const struct {
    const char* address;
    const char* runtime_dir;
    bool launcher;
    bool reachable;
  } cases[] = {
      {"unix:path=/run/user/0/bus", nullptr, false, true},
      {nullptr, with_bus.c_str(), false, true},
      {nullptr, without_bus.c_str(), true, true},
      {nullptr, without_bus.c_str(), false, false},
      {nullptr, "", false, false},
      {nullptr, nullptr, false, false},
  };
  // An address suffices by itself, then a runtime folder containing bus, then the launcher. An
  // empty runtime folder name is treated like a null one.
  for (const auto& c : cases)
    EXPECT_EQ(session_bus_reachable(c.address, c.runtime_dir, c.launcher), c.reachable)
        << (c.address ? c.address : "-") << " " << (c.runtime_dir ? c.runtime_dir : "-") << " "
        << c.launcher;
  std::filesystem::remove_all(runtime);
}

TEST(GpuPower, HighAsksForTheDiscreteAdapterUnlessChosen) {
  const auto saved = env("DRI_PRIME");
  ::unsetenv("DRI_PRIME");
  // "low" leaves the variable absent instead of writing a value such as "0".
  apply_power_preference("low");
  EXPECT_EQ(env("DRI_PRIME"), std::nullopt);
  apply_power_preference("high");
  EXPECT_EQ(env("DRI_PRIME"), "1");
  ::setenv("DRI_PRIME", "pci-0000_01_00_0", 1);
  // A value that is already there wins: the specific adapter is not replaced by "1".
  apply_power_preference("high");
  EXPECT_EQ(env("DRI_PRIME"), "pci-0000_01_00_0");
  set("DRI_PRIME", saved);
}

}  // namespace
}  // namespace brisklane::ui
