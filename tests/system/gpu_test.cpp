#include "system/gpu.hpp"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "log/setup.hpp"
#include "system/monitor.hpp"

namespace brisklane::system {
namespace {

namespace stdfs = std::filesystem;
using namespace std::chrono_literals;

// The variants share one file name and differ by folder: "full" has every function, "v1" only the
// first memory call, and "broken" lacks the temperature call.
std::string fake(const char* variant) {
  return std::string(FAKE_NVML_DIR) + "/" + variant + "/libnvidia-ml.so.1";
}

// RTLD_NOLOAD gives a handle only if the library is already in the process. That handle counts as
// a reference, so it must be closed or the check itself would keep the library loaded.
bool still_loaded(const std::string& path) {
  void* h = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (h) ::dlclose(h);
  return h != nullptr;
}

// A file that does not exist reads as an empty string, so calls() is "" until the first init is
// logged.
std::string read_file(const stdfs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The fake's steering variables and a log of its initialisations, and our
// own log in a file, fresh for each test.
class FakeNvml : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep tests that run side by side out of each other's
    // folder.
    dir_ = stdfs::temp_directory_path() /
           ("brisklane-gpu-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    stdfs::remove_all(dir_);
    stdfs::create_directories(dir_);
    for (const char* name :
         {"FAKE_NVML_INIT", "FAKE_NVML_BLOCK", "FAKE_NVML_COUNT", "FAKE_NVML_DEVICES"})
      ::unsetenv(name);
    ::setenv("FAKE_NVML_LOG", (dir_ / "calls").c_str(), 1);
    log::Config config;
    config.file = (dir_ / "events.log").string();
    log::install(config);
  }
  static void clear_steering() {
    for (const char* name : {"FAKE_NVML_INIT", "FAKE_NVML_BLOCK", "FAKE_NVML_COUNT",
                             "FAKE_NVML_DEVICES", "FAKE_NVML_LOG"})
      ::unsetenv(name);
  }
  void TearDown() override {
    clear_steering();
    // Replaces the log setup that names a file in dir_ before that folder is removed.
    log::install(log::Config{});
    stdfs::remove_all(dir_);
  }
  std::string calls() const { return read_file(dir_ / "calls"); }
  // Counts occurrences of the text, not lines.
  int events(const std::string& text) const {
    const std::string all = read_file(dir_ / "events.log");
    int n = 0;
    for (auto at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
    return n;
  }
  stdfs::path dir_;
};

// Ends the reason of a failed probe. Failures met later, while sampling a loaded source, come
// without it.
const std::string kNote = "; AMD and Intel GPUs are not measured on this system yet";

TEST_F(FakeNvml, ProbeFailuresBecomeOneLineAndOneEvent) {
  struct Case {
    const char* variant;
    const char* init;
    const char* count;
    const char* devices;
    std::string reason;
    const char* calls;
  } cases[] = {
      {"full", "fail", nullptr, "A|1|2|3|4", "no NVIDIA driver (NVML: Driver Not Loaded)",
       "init\n"},
      {"full", nullptr, nullptr, "", "the NVIDIA driver reports no GPU", "init\nshutdown\n"},
      {"full", nullptr, "fail", "A|1|2|3|4", "NVIDIA driver: Unknown Error", "init\nshutdown\n"},
      {"broken", nullptr, nullptr, "A|1|2|3|4", "", ""},
  };
  // The expected calls follow how far the probe got: a failed init is owed no shutdown, a failure
  // after init is, and a library that lacks a function is never started.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    stdfs::remove(dir_ / "calls");
    c.init ? ::setenv("FAKE_NVML_INIT", c.init, 1) : ::unsetenv("FAKE_NVML_INIT");
    c.count ? ::setenv("FAKE_NVML_COUNT", c.count, 1) : ::unsetenv("FAKE_NVML_COUNT");
    ::setenv("FAKE_NVML_DEVICES", c.devices, 1);
    // The call log is deleted for each case but the event log keeps growing, so the total is
    // compared with its earlier value. The full reason differs from case to case and must
    // therefore occur exactly once.
    const int before = events("GPU not measured: ");
    GpuSource source = gpu_probe(fake(c.variant));
    EXPECT_FALSE(source.loaded());
    if (c.reason.empty()) {
      // A required function missing: the loader's own text names it.
      EXPECT_EQ(source.unavailable_reason().rfind("no NVIDIA driver (NVML: ", 0), 0u);
      EXPECT_NE(source.unavailable_reason().find("nvmlDeviceGetTemperature"), std::string::npos)
          << source.unavailable_reason();
    } else {
      EXPECT_EQ(source.unavailable_reason(), c.reason + kNote);
    }
    EXPECT_EQ(calls(), c.calls);
    EXPECT_EQ(events("GPU not measured: " + source.unavailable_reason()), 1);
    EXPECT_EQ(events("GPU not measured: "), before + 1);
    EXPECT_FALSE(still_loaded(fake(c.variant)));
    // A source that failed its probe can still be sampled; it answers with the reason it stored.
    EXPECT_EQ(gpu_sample(source), GpuReading::failed(source.unavailable_reason()));
  }
}

TEST_F(FakeNvml, NoLibraryAtAll) {
  GpuSource missing = gpu_probe((dir_ / "libnvidia-ml.so.1").string());
  // The text between the prefix and the closing note comes from the loader, so only the file name
  // is looked for in it.
  EXPECT_EQ(missing.unavailable_reason().rfind("no NVIDIA driver (NVML: ", 0), 0u);
  EXPECT_NE(missing.unavailable_reason().find("libnvidia-ml.so.1"), std::string::npos);
  EXPECT_TRUE(missing.unavailable_reason().ends_with(kNote));
  // By its name alone, as the program asks; this machine has no driver.
  if (void* h = ::dlopen("libnvidia-ml.so.1", RTLD_NOW | RTLD_LOCAL)) {
    ::dlclose(h);
    GTEST_SKIP() << "this machine has an NVIDIA driver";
  }
  GpuSource by_name = gpu_probe();
  EXPECT_EQ(by_name.unavailable_reason().rfind("no NVIDIA driver (NVML: libnvidia-ml.so.1", 0), 0u)
      << by_name.unavailable_reason();
}

// An empty optional stands for a figure the driver would not give.
GpuSample gpu(std::string name, std::optional<std::uint32_t> util,
              std::optional<std::uint32_t> temp, std::optional<std::uint64_t> used,
              std::optional<std::uint64_t> total) {
  GpuSample g;
  g.name = std::move(name);
  g.utilization = util;
  g.temperature_c = temp;
  g.memory_used = used;
  g.memory_total = total;
  return g;
}

// A GPU without a handle is dropped, while one with failing figures stays in the list with those
// figures empty. The substitute name uses the driver's index, counted from 0, not the place in the
// result: the second device is "NVIDIA GPU 1" even when it is the only one returned.
TEST_F(FakeNvml, SamplesEveryReadableGpu) {
  struct Case {
    const char* variant;
    const char* devices;
    GpuReading want;
  } cases[] = {
      // The first GPU gives no handle, the second no name; its utilization is capped.
      {"full", "!;!|250|61|1000|8000", GpuReading::of({gpu("NVIDIA GPU 1", 100, 61, 1000, 8000)})},
      // An older driver: the first memory call only.
      {"v1", "!;!|100|61|1000|8000", GpuReading::of({gpu("NVIDIA GPU 1", 100, 61, 1000, 8000)})},
      {"full", "A|0|40|1|2;B|!|!|!|!",
       GpuReading::of({gpu("A", 0, 40, 1, 2), gpu("B", {}, {}, {}, {})})},
      // A name that fills the whole buffer without its end mark.
      {"full", "#|5|6|7|8", GpuReading::of({gpu(std::string(96, 'G'), 5, 6, 7, 8)})},
      {"full", "!;!", GpuReading::failed("the NVIDIA driver gave no readable GPU")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.devices);
    ::setenv("FAKE_NVML_DEVICES", c.devices, 1);
    GpuSource source = gpu_probe(fake(c.variant));
    ASSERT_TRUE(source.loaded()) << source.unavailable_reason();
    EXPECT_EQ(gpu_sample(source), c.want);
  }
}

TEST_F(FakeNvml, DriverFailingAfterTheProbeAndComingBack) {
  ::setenv("FAKE_NVML_DEVICES", "A|1|2|3|4", 1);
  {
    // The inner block matters: the source is destroyed at its end, and the checks after it look at
    // what that destruction did.
    GpuSource source = gpu_probe(fake("full"));
    ASSERT_TRUE(source.loaded());
    ::setenv("FAKE_NVML_COUNT", "fail", 1);
    EXPECT_EQ(gpu_sample(source), GpuReading::failed("NVIDIA driver: Unknown Error"));
    ::unsetenv("FAKE_NVML_COUNT");
    // The same source recovers by itself. The single init in the log shows that no new probe was
    // made.
    EXPECT_EQ(gpu_sample(source), GpuReading::of({gpu("A", 1, 2, 3, 4)}));
    EXPECT_EQ(calls(), "init\n");
    EXPECT_TRUE(still_loaded(fake("full")));
  }
  // Dropped: shut down and unloaded.
  EXPECT_EQ(calls(), "init\nshutdown\n");
  EXPECT_FALSE(still_loaded(fake("full")));
}

// Sampler and GPU source come from `state`, so repeated calls act like successive jobs of one
// monitor.
SystemSample job(MonitorState& state, bool gpu_wanted) {
  return monitor_sample_job({{}, state.sampler, state.gpu_source, gpu_wanted});
}

TEST_F(FakeNvml, OneProbePerOpeningOfThePanel) {
  ::setenv("FAKE_NVML_DEVICES", "A|1|2|3|4", 1);
  MonitorState state;
  state.gpu_source->library = fake("full");
  for (int opening = 1; opening <= 2; ++opening) {
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(job(state, true).gpu, GpuReading::of({gpu("A", 1, 2, 3, 4)}));
    // Closed: the next job lets the library go.
    EXPECT_EQ(job(state, false).gpu, GpuReading::not_sampled());
    EXPECT_FALSE(still_loaded(fake("full")));
  }
  // Three samples per opening, yet one init each: the source is kept between jobs until a job runs
  // with the GPU unwanted.
  EXPECT_EQ(calls(), "init\nshutdown\ninit\nshutdown\n");

  // Without a driver: one event per opening, the reason in every sample.
  state.gpu_source->library = (dir_ / "missing.so").string();
  for (int opening = 1; opening <= 2; ++opening) {
    for (int i = 0; i < 3; ++i) EXPECT_EQ(job(state, true).gpu.kind, GpuReading::Kind::Failed);
    job(state, false);
  }
  // Six failed samples but two events. A failed probe is remembered too, and only the job with the
  // GPU unwanted lets the next opening try again.
  EXPECT_EQ(events("GPU not measured: no NVIDIA driver"), 2);
}

TEST_F(FakeNvml, TakingTheSourceNeverWaitsForAStartingDriver) {
  ::setenv("FAKE_NVML_DEVICES", "A|1|2|3|4", 1);
  ::setenv("FAKE_NVML_BLOCK", (dir_ / "go").c_str(), 1);
  MonitorState state;
  state.gpu_source->library = fake("full");
  std::thread sampling([&] { job(state, true); });
  for (int i = 0; i < 2000 && calls().empty(); ++i) std::this_thread::sleep_for(5ms);
  ASSERT_EQ(calls(), "init\n");  // the job is inside the driver's start

  const auto before = std::chrono::steady_clock::now();
  // While a job is using the source, taking it must return at once, marked busy and without a
  // source.
  GpuTake take = take_gpu_source(*state.gpu_source);
  EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
  EXPECT_TRUE(take.busy);
  EXPECT_FALSE(take.source);

  std::ofstream(dir_ / "go") << "";
  // Joining first ensures the job has finished with the source, so the second take can get it.
  sampling.join();
  take = take_gpu_source(*state.gpu_source);
  EXPECT_FALSE(take.busy);
  ASSERT_TRUE(take.source);
  // Taking moves ownership to the caller: nothing stays behind in the state, and the driver is
  // shut down when the caller drops the source.
  EXPECT_FALSE(state.gpu_source->source);
  // Let go on another thread, as a job would.
  std::thread([source = std::move(take.source)]() mutable { source.reset(); }).join();
  EXPECT_EQ(calls(), "init\nshutdown\n");
  EXPECT_FALSE(still_loaded(fake("full")));
  EXPECT_FALSE(take_gpu_source(*state.gpu_source).source);
}

}  // namespace
}  // namespace brisklane::system
