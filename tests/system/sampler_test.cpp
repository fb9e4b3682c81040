/*
 * Tests the system sampler on three levels: its parsers on literal text, the sampler on a made-up
 * /proc folder with a clock the test moves, and the sampler on real processes. CPU figures come
 * from the difference between two samples of one SystemSampler, so tests take a first sample, move
 * on the clock and the counters, and sample again. Made-up counters are running totals, not gains.
 * At 100 ticks a second, 200 more ticks in 2 s are one full processor, and shares are of the whole
 * machine: 50 % with two processors.
 */
#include "system/sampler.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "pty/pseudo_console.hpp"
#include "real_processes.hpp"

extern char** environ;

namespace brisklane::system {
namespace {

namespace stdfs = std::filesystem;
using namespace std::chrono_literals;

TEST(SamplerParsers, CpuTimesMemoryAndStatm) {
  // The first eight numbers add up to 1000, and 1000 - 800 - 40 leaves 160 busy. cpux has no
  // number and cpu7 comes after the intr line, so neither is counted as a processor.
  auto cpu = parse_cpu_times(
      "cpu  100 5 50 800 40 3 2 0 9 9\ncpu0 1 1 1 1 1 1 1 1\ncpu1 1 1 1 1\ncpux 1\n"
      "intr 1 2 3\ncpu7 1 1 1 1\n");
  ASSERT_TRUE(cpu);
  EXPECT_EQ(cpu->total, 1000u);      // user..steal; guest is inside user
  EXPECT_EQ(cpu->busy, 160u);        // less idle and iowait
  EXPECT_EQ(cpu->logical_cpus, 2u);  // cpuN lines before the first other line
  EXPECT_FALSE(parse_cpu_times("intr 1 2\n"));
  EXPECT_FALSE(parse_cpu_times(""));
  EXPECT_EQ(parse_cpu_times("cpu x y\ncpu 1 2 3 4\n")->total, 10u);  // a malformed line is skipped

  // Lines that cannot be read, such as the MemFree one, do not spoil the rest, but both MemTotal
  // and MemAvailable are required.
  auto mem =
      parse_meminfo("garbage\nMemTotal:   16384 kB\nMemFree: x kB\nMemAvailable:    4096 kB\n");
  ASSERT_TRUE(mem);
  EXPECT_EQ(mem->total, 16384u * 1024);
  EXPECT_EQ(mem->available, 4096u * 1024);
  EXPECT_FALSE(parse_meminfo("MemTotal: 10 kB\n"));
  // Available memory is cut to the total; otherwise total less available, an unsigned difference,
  // would wrap to a huge figure.
  EXPECT_EQ(parse_meminfo("MemTotal: 10 kB\nMemAvailable: 20 kB\n")->available, 10u * 1024);

  // The second field is the resident size in pages; a line without it gives nothing rather than 0.
  EXPECT_EQ(parse_statm_resident("2000 300 100 1 0 50 0\n"), 300u);
  EXPECT_FALSE(parse_statm_resident("2000"));
  EXPECT_FALSE(parse_statm_resident("a b c"));
}

// A /proc look-alike with a clock the test moves.
class FixtureProc : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pid and the test's name keep tests running side by side apart; leftovers of an earlier
    // run with the same pid are removed first.
    root_ = stdfs::temp_directory_path() /
            ("brisklane-sampler-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    stdfs::remove_all(root_);
    stdfs::create_directories(root_);
    cpu(0, 0, 2);
    write("meminfo", "MemTotal: 1000 kB\nMemAvailable: 250 kB\n");
  }
  void TearDown() override { stdfs::remove_all(root_); }

  void write(const std::string& rel, const std::string& text) {
    // Makes the process folder on first use, so a test can name "106/stat" directly. The stream
    // closes at the end of its statement, so a sample taken next sees the full text.
    stdfs::create_directories((root_ / rel).parent_path());
    std::ofstream(root_ / rel) << text;
  }
  void cpu(std::uint64_t busy, std::uint64_t idle, int cpus) {
    // Busy time goes into the first field and idle time into the fourth, so the total is just
    // their sum. The cpuN lines serve only to be counted.
    std::string text =
        "cpu " + std::to_string(busy) + " 0 0 " + std::to_string(idle) + " 0 0 0 0\n";
    for (int i = 0; i < cpus; ++i) text += "cpu" + std::to_string(i) + " 0 0 0 0\n";
    write("stat", text + "intr 0\n");
  }
  // A process with `ticks` of CPU time so far and `pages` resident.
  void process(int pid, int parent, const std::string& name, std::uint64_t ticks,
               std::uint64_t pages = 1, std::uint64_t start = 1000) {
    // Ticks go into field 14, user time, with system time 0, and start into field 22. The line's
    // own resident figure stays at 2 pages, so the memory the tests expect can come only from
    // statm.
    write(std::to_string(pid) + "/stat", std::to_string(pid) + " (" + name + ") S " +
                                             std::to_string(parent) + " 1 1 0 -1 0 0 0 0 0 " +
                                             std::to_string(ticks) + " 0 0 0 20 0 1 0 " +
                                             std::to_string(start) + " 100 2\n");
    write(std::to_string(pid) + "/statm", "100 " + std::to_string(pages) + " 0 0 0 0 0\n");
  }
  SystemSampler sampler() {
    SystemSampler::Options o;
    o.proc_root = root_;
    // Reads now_ at each call, so moving it also moves the clock of a sampler already made. The
    // fixed tick rate and page size keep the figures the same on any machine.
    o.clock = [this] { return now_; };
    o.ticks_per_second = 100;
    o.page_size = 4096;
    return SystemSampler(o);
  }
  SystemSample sample(SystemSampler& s, std::vector<std::uint32_t> roots) {
    return system_sample(s, roots);
  }

  stdfs::path root_;
  std::chrono::steady_clock::time_point now_{std::chrono::hours(1)};
};

TEST_F(FixtureProc, FirstSampleHasNoCpuTheSecondHasAll) {
  // The tree is 100 over 101 and 103, 101 over 102, and 102 over 104.
  process(100, 1, "bash", 10, 10);
  process(101, 100, "node", 0, 20);
  process(102, 101, "Node.exe", 0, 30);
  process(103, 100, "node", 0, 40);
  process(104, 102, "inner) S 1 (x", 0, 50);
  process(200, 1, "other", 0);
  stdfs::create_directories(root_ / "105");  // gone between listing and reading
  write("106/stat", "106 (junk) S\n");       // malformed: skipped
  SystemSampler s = sampler();
  EXPECT_TRUE(s.first_sample);

  SystemSample first = sample(s, {100, 999, 200});
  EXPECT_FALSE(s.first_sample);
  EXPECT_FALSE(first.cpu_percent);
  EXPECT_EQ(first.memory_total, 1000u * 1024);
  EXPECT_EQ(first.memory_used, 750u * 1024);
  EXPECT_EQ(first.logical_cpus, 2u);
  EXPECT_EQ(first.gpu.kind, GpuReading::Kind::NotSampled);
  ASSERT_EQ(first.process_trees.size(), 2u);  // the missing root has no entry
  // Its memory is 10 + 20 + 30 + 40 + 50 = 150 pages. The names leave out the root's bash, list
  // node once for 101 and 103, and show Node.exe without its ending but apart from node, as case
  // counts.
  const ProcessTreeUsage& tree = first.process_trees.at(100);
  EXPECT_EQ(tree.process_count, 5u);
  EXPECT_EQ(tree.memory_bytes, 150u * 4096);
  // Descendants only, distinct by bytes, breadth first.
  EXPECT_EQ(tree.names, (std::vector<std::string>{"node", "Node", "inner) S 1 (x"}));
  EXPECT_FALSE(tree.cpu_percent);
  EXPECT_EQ(first.process_trees.at(200), (ProcessTreeUsage{{}, std::nullopt, 4096, 1}));

  // 2 s later: 101 used one full processor, 103 half of one; the machine
  // was busy 150 of 200 ticks.
  now_ += 2s;
  cpu(150, 50, 2);
  process(101, 100, "node", 200, 20);
  process(103, 100, "node", 100, 40);
  // 101 gained 200 ticks and 103 gained 100: 3 s of processor time in 2 s, so 150 % of one
  // processor and 75 % of two. The machine's 75 % is worked out separately, from the counters in
  // stat.
  SystemSample second = sample(s, {100});
  ASSERT_TRUE(second.cpu_percent);
  EXPECT_FLOAT_EQ(*second.cpu_percent, 75.0f);
  ASSERT_TRUE(second.process_trees.at(100).cpu_percent);
  EXPECT_FLOAT_EQ(*second.process_trees.at(100).cpu_percent, 75.0f);  // 150 % of one of two
}

// A process is known by its pid together with its start time. Here the start moves from 1000 to
// 2000, so the old 5000 ticks are no base; 50 ticks are 0.5 s in 2 s, or 25 % of one processor.
TEST_F(FixtureProc, ReusedPidCountsFromItsStart) {
  process(100, 1, "bash", 0);
  process(101, 100, "old", 5000, 1, 1000);
  SystemSampler s = sampler();
  sample(s, {100});
  now_ += 2s;
  // Same pid, another process: its 50 ticks since it started, not 50 - 5000.
  process(101, 100, "new", 50, 1, 2000);
  SystemSample got = sample(s, {100});
  EXPECT_FLOAT_EQ(*got.process_trees.at(100).cpu_percent, 12.5f);  // 25 % of one of two
  EXPECT_EQ(got.process_trees.at(100).names, std::vector<std::string>{"new"});
}

TEST_F(FixtureProc, CpuSharesAreBoundedAndDividedByProcessors) {
  cpu(0, 0, 4);
  process(100, 1, "bash", 0);
  for (int i = 1; i <= 5; ++i) process(100 + i, 100, "spin", 0);
  process(200, 1, "bash", 0);
  for (int i = 1; i <= 3; ++i) process(200 + i, 200, "spin", 0);
  SystemSampler s = sampler();
  sample(s, {100, 200});
  now_ += 1s;
  // Each child gains 100 ticks in 1 s, one full processor. Five on four processors would make 125
  // %, which is cut to 100.
  for (int i = 1; i <= 5; ++i) process(100 + i, 100, "spin", 100);
  for (int i = 1; i <= 3; ++i) process(200 + i, 200, "spin", 100);
  SystemSample got = sample(s, {100, 200});
  EXPECT_FLOAT_EQ(*got.process_trees.at(200).cpu_percent, 75.0f);   // 3 of 4 processors
  EXPECT_FLOAT_EQ(*got.process_trees.at(100).cpu_percent, 100.0f);  // 5 of 4: at most 100
  EXPECT_EQ(got.logical_cpus, 4u);
}

TEST_F(FixtureProc, PidCycleEndsAndRootCountsOnce) {
  // A reused pid whose recorded parent is its own descendant.
  process(300, 302, "a", 0, 1);
  process(301, 300, "b", 0, 1);
  process(302, 301, "c", 0, 1);
  SystemSampler s = sampler();
  // The walk down from 300 comes back to 300 and must stop there. Naming the root twice does not
  // double its figures, and its own name stays out although it is also its own descendant.
  SystemSample got = sample(s, {300, 300});
  EXPECT_EQ(got.process_trees.at(300).process_count, 3u);
  EXPECT_EQ(got.process_trees.at(300).memory_bytes, 3u * 4096);
  EXPECT_EQ(got.process_trees.at(300).names, (std::vector<std::string>{"b", "c"}));
}

TEST_F(FixtureProc, AnOldBaseStillGivesFiguresAndMissingFilesGiveDefaults) {
  process(100, 1, "bash", 0);
  SystemSampler s = sampler();
  sample(s, {100});
  // An hour with the panel hidden: the next sample has figures, over the hour.
  now_ += 1h;
  cpu(1000, 1000, 2);
  process(100, 1, "bash", 90000);  // 900 s of one processor in 3600 s
  SystemSample later = sample(s, {100});
  ASSERT_TRUE(later.cpu_percent);
  EXPECT_FLOAT_EQ(*later.cpu_percent, 50.0f);
  ASSERT_TRUE(later.process_trees.at(100).cpu_percent);
  EXPECT_FLOAT_EQ(*later.process_trees.at(100).cpu_percent, 12.5f);  // 25 % of one of two
  now_ += 2s;
  // stat has not changed since the last sample, so the total grew by 0 ticks; a figure is still
  // given.
  EXPECT_TRUE(sample(s, {100}).cpu_percent);

  // No processor lines and no memory file: one processor, zero memory.
  write("stat", "cpu 1 2 3 4\n");
  stdfs::remove(root_ / "meminfo");
  now_ += 2s;
  SystemSample bare = sample(s, {100});
  EXPECT_EQ(bare.logical_cpus, 1u);
  EXPECT_EQ(bare.memory_total, 0u);
  EXPECT_EQ(bare.memory_used, 0u);
  // A missing statm counts the process with no memory.
  stdfs::remove(root_ / "100/statm");
  // The process stays in its tree: at would throw if the entry were gone.
  EXPECT_EQ(sample(s, {100}).process_trees.at(100).memory_bytes, 0u);
}

TEST_F(FixtureProc, RefreshCutShortIsNoBase) {
  process(100, 1, "bash", 0);
  SystemSampler::Options o;
  o.proc_root = root_;
  int calls = 0;
  o.clock = [&] {
    // The second call falls into the second sample, provided the first sample reads the clock
    // once.
    if (++calls == 2) throw std::runtime_error("cut short");
    return now_;
  };
  SystemSampler s(o);
  const std::uint32_t roots[] = {100};
  system_sample(s, roots);
  now_ += 2s;
  EXPECT_THROW(system_sample(s, roots), std::runtime_error);
  now_ += 2s;
  // The failed sample has dropped the old base and left none of its own, so this one counts as a
  // first sample and only the next has a figure.
  EXPECT_FALSE(system_sample(s, roots).cpu_percent);
  now_ += 2s;
  EXPECT_TRUE(system_sample(s, roots).cpu_percent);
}

// Adds up resident memory straight from /proc as a check on the sampler's own sum. A process that
// ends in between fails to read and adds nothing.
std::uint64_t statm_sum(pid_t root) {
  const auto table = read_process_table();
  const std::int32_t roots[] = {root};
  std::vector<std::int32_t> pids = {root};
  for (const auto& e : descendants_in(table, roots)) pids.push_back(e.pid);
  std::uint64_t sum = 0;
  for (std::int32_t pid : pids) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/statm");
    std::uint64_t size = 0, resident = 0;
    if (in >> size >> resident) sum += resident * std::uint64_t(::sysconf(_SC_PAGESIZE));
  }
  return sum;
}

TEST_F(RealProcesses, TwoHundredProcessesWithASpinner) {
  // The name imitates the fields that follow it in a stat line, so a parser that stops at the
  // first closing bracket misreads it. Its 13 characters fit the 15 that Linux keeps of a process
  // name.
  const stdfs::path odd = dir() / "inner) S 1 (x";
  stdfs::copy_file("/bin/sleep", odd);
  stdfs::permissions(odd, stdfs::perms::owner_all);
  // Nine oddly named sleeps, 189 plain ones, the spinning subshell and the root shell make 200.
  const std::string script = "i=0; while [ $i -lt 9 ]; do '" + odd.string() +
                             "' 300 & i=$((i+1)); done; i=0; while [ $i -lt 189 ]; do sleep 300 & "
                             "i=$((i+1)); done; (while :; do :; done) & wait";
  const pid_t root = spawn({"/bin/sh", "-c", script});
  const std::uint32_t roots[] = {std::uint32_t(root), 999999999};
  SystemSampler s;
  SystemSample got;
  for (int i = 0; i < 1000; ++i) {
    got = system_sample(s, roots);
    // A child just forked is still called sh until it runs its program, so the count alone would
    // not show that both kinds of sleep have appeared.
    if (got.process_trees.count(root) && got.process_trees.at(root).process_count == 200 &&
        got.process_trees.at(root).names.size() == 3)
      break;
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_TRUE(got.process_trees.count(root));
  const ProcessTreeUsage& tree = got.process_trees.at(root);
  EXPECT_EQ(tree.process_count, 200u);
  EXPECT_EQ(std::set<std::string>(tree.names.begin(), tree.names.end()),
            (std::set<std::string>{"inner) S 1 (x", "sleep", "sh"}));
  EXPECT_FALSE(got.process_trees.count(999999999));
  const double own = double(statm_sum(root));
  // The two sums are read at different moments, hence the 2 % of leeway.
  EXPECT_NEAR(double(tree.memory_bytes), own, own * 0.02);

  // The spinning subshell keeps one processor busy, as far as a loaded
  // machine lets it.
  std::this_thread::sleep_for(1s);
  // The base is the last sample of the loop above, about 1 s ago. With 8 processors the expected
  // share is 12.5 %, and 3.1 % to 16.25 % passes.
  got = system_sample(s, roots);
  const double expected = 100.0 / double(got.logical_cpus);
  ASSERT_TRUE(got.process_trees.at(root).cpu_percent);
  EXPECT_GT(*got.process_trees.at(root).cpu_percent, expected * 0.25);
  EXPECT_LT(*got.process_trees.at(root).cpu_percent, expected * 1.3);
  ASSERT_TRUE(got.cpu_percent);
  EXPECT_GE(*got.cpu_percent, 0.0f);
  EXPECT_LE(*got.cpu_percent, 100.0f);
  EXPECT_GT(got.memory_total, got.memory_used);
  EXPECT_GE(got.logical_cpus, 1u);
}

TEST_F(RealProcesses, BashInAPseudoTerminalWithABackgroundSleep) {
  pty::StartOptions options;
  options.program = "/bin/bash";
  // Skipping the start-up files keeps a user's settings from adding processes to the tree.
  options.args = {"--norc", "--noprofile", "-i"};
  auto console = pty::start_pseudo_console(options);
  ASSERT_TRUE(console.ok()) << console.error_text();
  auto& shell = *console.value();
  const std::string line = "sleep 100 &\n";
  shell.write(std::span<const char>(line.data(), line.size()));
  const std::uint32_t roots[] = {std::uint32_t(*shell.pid())};
  SystemSampler s;
  ProcessTreeUsage tree;
  char drain[4096];
  for (int i = 0; i < 1000; ++i) {
    // Takes away what the shell prints, so that it does not block on a full terminal.
    shell.read(drain);
    // A root not found gives an empty entry, which just means another round. The name is checked
    // too because the new child is called bash until it becomes sleep.
    tree = system_sample(s, roots).process_trees[roots[0]];
    if (tree.process_count == 2 && tree.names == std::vector<std::string>{"sleep"}) break;
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(tree.process_count, 2u);
  EXPECT_EQ(tree.names, std::vector<std::string>{"sleep"});
  shell.close(100ms);
}

}  // namespace
}  // namespace brisklane::system
