/*
 * Runs the program named by SYSDUMP through run_process and reads its output as one JSON object
 * per line. One test samples a small process tree of its own and also checks the key order and the
 * exit code for a bad argument; the other has the program load a GPU library from FAKE_NVML_DIR,
 * steered by environment variables the child inherits.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "system/run_process.hpp"

// POSIX leaves it to the program to declare environ.
extern char** environ;

namespace brisklane::system {
namespace {

namespace stdfs = std::filesystem;
using json = nlohmann::ordered_json;

// The ordered JSON type keeps keys as they were printed, which the order check below needs. A line
// that is not JSON, even an empty one, throws and fails the test.
std::vector<json> lines_of(const std::string& text) {
  std::vector<json> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(json::parse(line));
  return out;
}

TEST(Sysdump, SamplesAsJsonLines) {
  pid_t shell = -1;
  // Writable arrays, because posix_spawn takes its arguments as pointers to non-const char.
  char sh[] = "/bin/sh", c[] = "-c", script[] = "sleep 30 & sleep 31 & wait";
  char* args[] = {sh, c, script, nullptr};
  // In a group of its own, so that the sleeps go with it at the end.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attr, 0);
  ASSERT_EQ(::posix_spawn(&shell, sh, nullptr, &attr, args, environ), 0);
  posix_spawnattr_destroy(&attr);
  // A destructor, so the group is ended even when an ASSERT leaves the test early. Only the shell
  // is waited for, as the sleeps are not children of this program.
  struct EndGroup {
    pid_t leader;
    ~EndGroup() {
      ::kill(-leader, SIGKILL);
      ::waitpid(leader, nullptr, 0);
    }
  } end_group{shell};

  RunRequest r;
  r.program = SYSDUMP;
  // Two samples, since the first has no CPU figures yet.
  r.args = {"--samples", "2", "--interval-ms", "300", std::to_string(shell), "999999999"};
  std::vector<json> samples;
  for (int attempt = 0; attempt < 50; ++attempt) {  // until both sleeps have started
    auto run = run_process(r);
    ASSERT_TRUE(run.ok()) << run.error_text();
    ASSERT_EQ(run.value().exit_code, 0) << run.value().error;
    samples = lines_of(run.value().output);
    ASSERT_EQ(samples.size(), 2u);
    // 3 is the shell and its two sleeps. A missing key reads as null here, so the comparison is
    // false and the next attempt follows.
    if (samples[1]["process_trees"][std::to_string(shell)]["process_count"] == 3) break;
  }

  const json& first = samples[0];
  EXPECT_TRUE(first["cpu_percent"].is_null());
  EXPECT_EQ(first["gpu"], "not_sampled");
  EXPECT_GE(first["logical_cpus"].get<int>(), 1);
  EXPECT_GT(first["memory_total"].get<std::uint64_t>(), first["memory_used"].get<std::uint64_t>());
  const json& tree = samples[1]["process_trees"][std::to_string(shell)];
  EXPECT_EQ(tree["process_count"], 3);
  EXPECT_EQ(tree["names"], json::array({"sleep"}));
  EXPECT_TRUE(samples[1]["cpu_percent"].is_number());
  EXPECT_TRUE(tree["cpu_percent"].is_number());
  EXPECT_GT(tree["memory_bytes"].get<std::uint64_t>(), 0u);
  EXPECT_FALSE(samples[1]["process_trees"].contains("999999999"));

  const std::vector<std::string> keys = {"gpu",         "cpu_percent",  "process_trees",
                                         "memory_used", "memory_total", "logical_cpus"};
  std::vector<std::string> order;
  for (auto it = samples[1].begin(); it != samples[1].end(); ++it) order.push_back(it.key());
  EXPECT_EQ(order, keys);

  r.args = {"--samples", "x"};
  auto bad = run_process(r);
  ASSERT_TRUE(bad.ok());
  // The run itself is ok; the refusal shows only in the exit code.
  EXPECT_EQ(bad.value().exit_code, 2);
}

TEST(Sysdump, GpuThroughTheLibraryOnTheSearchPath) {
  const stdfs::path dir =
      stdfs::temp_directory_path() / ("brisklane-sysdump-" + std::to_string(::getpid()));
  stdfs::create_directories(dir);
  // Values left in this program's environment would otherwise reach the child.
  for (const char* name : {"FAKE_NVML_INIT", "FAKE_NVML_BLOCK", "FAKE_NVML_COUNT"})
    ::unsetenv(name);
  ::setenv("LD_LIBRARY_PATH", (std::string(FAKE_NVML_DIR) + "/v1").c_str(), 1);
  ::setenv("FAKE_NVML_DEVICES", "!;!|100|61|1000|8000", 1);
  ::setenv("FAKE_NVML_LOG", (dir / "calls").c_str(), 1);
  // No environment is set on the request, so the child takes over the variables set above.
  RunRequest r;
  r.program = SYSDUMP;
  r.args = {"--samples", "3", "--interval-ms", "10", "--gpu"};
  r.timeout = std::chrono::seconds(20);
  auto run = run_process(r);
  ::unsetenv("LD_LIBRARY_PATH");
  ::unsetenv("FAKE_NVML_DEVICES");
  ::unsetenv("FAKE_NVML_LOG");
  ASSERT_TRUE(run.ok());
  const auto samples = lines_of(run.value().output);
  ASSERT_EQ(samples.size(), 3u);
  // The list has two devices, yet each sample shows one GPU, with the second's figures.
  for (const json& s : samples)
    EXPECT_EQ(s["gpu"], json::parse(R"({"gpus": [{"memory_used": 1000, "memory_total": 8000,
        "name": "NVIDIA GPU 1", "utilization": 100, "temperature_c": 61, "source": "NVML"}]})"));
  std::ifstream calls(dir / "calls");
  std::stringstream text;
  text << calls.rdbuf();
  // Three samples but one init and one shutdown: the library is opened once per program, not per
  // sample.
  EXPECT_EQ(text.str(), "init\nshutdown\n");
  stdfs::remove_all(dir);
}

}  // namespace
}  // namespace brisklane::system
