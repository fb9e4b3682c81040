/*
 * Tests the reading of processes from the text of a stat line up to live process trees. The
 * parser, the tree walks and the name rules run on hand-written strings and tables, and a
 * look-alike /proc folder then feeds the readers. The last tests start real shells through the
 * RealProcesses fixture. Those shells fork and change programs in their own time, so the tests
 * poll until the process table shows the expected state before they compare details.
 */
#include "system/processes.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "real_processes.hpp"

extern char** environ;

namespace brisklane::system {
namespace {

namespace stdfs = std::filesystem;

// The name goes between the parentheses unescaped, as the kernel writes it, so it may itself hold
// parentheses, blanks or line feeds.
std::string stat_line(std::string_view pid, std::string_view name, std::string_view after) {
  return std::string(pid) + " (" + std::string(name) + ") " + std::string(after);
}
// state ppid pgrp session, then tty .. itrealvalue (15 fields), start time, more.
constexpr std::string_view kTail = "S 10 20 30 0 -1 4194304 1 2 3 4 5 6 7 8 20 0 1 0 98765 1000 2";

TEST(ParseProcStat, FieldsAroundAnyName) {
  struct Case {
    std::string name;
  } cases[] = {{"bash"}, {"a) (b"}, {"x y z"}, {")"}, {"("}, {"tab\there"}, {"line\nfeed"}, {""}};
  for (const auto& c : cases) {
    // The name has to run from the first "(" to the last ")". For "a) (b" the line starts `42 (a)
    // (b) S 10`; stopping at the first ")" would give the name "a" and shift the fields after it.
    auto e = parse_proc_stat(stat_line("42", c.name, kTail) + "\n");
    ASSERT_TRUE(e) << c.name;
    EXPECT_EQ(e->pid, 42);
    EXPECT_EQ(e->name, c.name);
    EXPECT_EQ(e->state, 'S');
    EXPECT_EQ(e->parent, 10);
    EXPECT_EQ(e->group, 20);
    EXPECT_EQ(e->session, 30);
    EXPECT_EQ(e->start_time, 98765u) << c.name;
    // User and system time added up, 5 + 6 in kTail. The 7 and 8 after them are the times of
    // waited-for children and do not count.
    EXPECT_EQ(e->cpu_ticks, 11u) << c.name;
  }
}

TEST(ParseProcStat, MalformedTextsGiveNothing) {
  // Beyond the shape of the line, the pid must be a number above zero, the state a single
  // character and the start time not negative.
  const std::string cases[] = {
      "",
      "42 bash S 1 2 3",
      stat_line("42", "bash", "S 1 2 3"),  // too few fields
      stat_line("x", "bash", kTail),
      stat_line("0", "bash", kTail),
      stat_line("-5", "bash", kTail),
      stat_line("42", "bash", "SS 10 20 30 0 -1 4194304 1 2 3 4 5 6 7 8 20 0 1 0 98765"),
      stat_line("42", "bash", "S ten 20 30 0 -1 4194304 1 2 3 4 5 6 7 8 20 0 1 0 98765"),
      stat_line("42", "bash", "S 10 20 30 0 -1 4194304 1 2 3 4 5 6 7 8 20 0 1 0 -1"),
      "42 )bash( " + std::string(kTail),
  };
  for (const auto& text : cases) EXPECT_FALSE(parse_proc_stat(text)) << text;
}

ProcessEntry entry(std::int32_t pid, std::int32_t parent, std::string name = "p",
                   char state = 'S') {
  ProcessEntry e;
  e.pid = pid;
  e.parent = parent;
  e.group = pid;
  e.session = pid;
  e.state = state;
  e.name = std::move(name);
  return e;
}

std::vector<std::int32_t> pids(const std::vector<ProcessEntry>& list) {
  std::vector<std::int32_t> out;
  for (const auto& e : list) out.push_back(e.pid);
  return out;
}

TEST(ProcessTable, DescendantsParentsFirstEachOnce) {
  const std::vector<ProcessEntry> table = {entry(1, 0), entry(100, 1), entry(101, 100),
                                           entry(102, 100), entry(103, 101), entry(200, 1),
                                           entry(201, 200),
                                           // A table read while pids were reused can hold a loop.
                                           entry(300, 301), entry(301, 300)};
  const std::int32_t shell[] = {100};
  // The walk goes level by level: 103 is a child of 101 but comes after 102, its parent's sibling.
  // The starting pid itself is not in the result.
  EXPECT_EQ(pids(descendants_in(table, shell)), (std::vector<std::int32_t>{101, 102, 103}));
  const std::int32_t two[] = {101, 200};
  EXPECT_EQ(pids(descendants_in(table, two)), (std::vector<std::int32_t>{103, 201}));
  const std::int32_t loop[] = {300};
  // 300 and 301 name each other as parent. The walk must stop when it comes back to 300, and must
  // not list that root as its own descendant.
  EXPECT_EQ(pids(descendants_in(table, loop)), (std::vector<std::int32_t>{301}));
  const std::int32_t none[] = {999};
  EXPECT_TRUE(descendants_in(table, none).empty());
}

TEST(ProcessTable, RunningChildrenByPid) {
  const std::vector<ProcessEntry> table = {
      entry(100, 1, "bash"),          entry(110, 100, "vim"),
      entry(105, 100, "sleep"),       entry(103, 100, "sleep"),
      entry(104, 100, "git", 'Z'),    entry(106, 100, "old", 'X'),
      entry(107, 105, "grandchild"),  entry(108, 100, "bad\x1b]0;x\x07"),
      entry(109, 100, "conhost.EXE"), entry(111, 100, "OpenConsole"),
      entry(112, 100, "Node.exe"),    entry(102, 100, "node")};
  // Ended children (states Z and X), the grandchild and the two console hosts are left out, the
  // hosts regardless of case and of an .exe ending. The rest come by pid although the table is
  // unsorted, and both sleeps stay because equal names are not merged. ESC and BEL each turn into
  // one U+FFFD.
  EXPECT_EQ(children_in(table, 100),
            (std::vector<ChildProcess>{{"node", 102},
                                       {"sleep", 103},
                                       {"sleep", 105},
                                       {"bad\xEF\xBF\xBD]0;x\xEF\xBF\xBD", 108},
                                       {"vim", 110},
                                       {"Node", 112}}));
  EXPECT_TRUE(children_in(table, 999).empty());
}

TEST(ProcessNames, StripExeSuffix) {
  struct Case {
    std::string_view in, want;
  } cases[] = {{"pwsh.EXE", "pwsh"}, {"exe", "exe"}, {"notepad.exe.bak", "notepad.exe.bak"},
               {".exe", ""},         {".ExE", ""},   {"node.exe", "node"},
               {"a.ex", "a.ex"},     {"", ""},       {"caf\xC3\xA9.EXE", "caf\xC3\xA9"}};
  // The ending is matched without regard to case, and only at the very end with its dot. A name
  // that is nothing but the ending becomes empty.
  for (const auto& c : cases) EXPECT_EQ(strip_exe_suffix(c.in), c.want) << c.in;
}

TEST(ProcessNames, DisplayAndProgramNames) {
  EXPECT_EQ(display_name("vim"), "vim");
  EXPECT_EQ(display_name("caf\xC3\xA9"), "caf\xC3\xA9");
  // The literal is split because a "b" right after \xBD would be read as another digit of the
  // escape.
  EXPECT_EQ(display_name("a\nb\x7f"),
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD");
  // C2 9B is one control character, U+009B, so it gives one replacement mark. The two bytes of é
  // above are kept, so the test is on characters, not on high bytes.
  EXPECT_EQ(display_name("c1\xC2\x9B"), "c1\xEF\xBF\xBD");
  EXPECT_EQ(display_name("bad\xFF"), "bad\xEF\xBF\xBD");

  struct Case {
    std::string_view comm, exe, argv0, want;
  } cases[] = {
      {"sleep", "/usr/bin/sleep", "sleep", "sleep"},
      // Cut to 15 bytes: the program file or argv[0] gives the rest.
      {"a-very-long-pro", "/opt/a-very-long-program", "x", "a-very-long-program"},
      {"a-very-long-pro", "/usr/bin/bash", "./a-very-long-progress", "a-very-long-progress"},
      // Neither continues the cut name (a script run by its interpreter).
      {"my-long-script-", "/usr/bin/bash", "/bin/bash", "my-long-script-"},
      {"exactly-fifteen", "/usr/bin/exactly-fifteen", "", "exactly-fifteen"},
  };
  // Linux keeps at most 15 bytes of a command name, so a name of that length may be cut. The file
  // name from `exe` or `argv0` replaces it only if it begins with the cut name; otherwise the
  // short form stands.
  for (const auto& c : cases) EXPECT_EQ(program_name(c.comm, c.exe, c.argv0), c.want) << c.comm;
}

// A /proc look-alike: entries that vanish or hold junk are left out.
TEST(ProcessTable, ReadsAFolderOfStatFiles) {
  const stdfs::path root =
      stdfs::temp_directory_path() / ("brisklane-proc-" + std::to_string(::getpid()));
  stdfs::remove_all(root);
  auto write = [&](const std::string& rel, const std::string& text) {
    stdfs::create_directories((root / rel).parent_path());
    std::ofstream(root / rel) << text;
  };
  write("12/stat", stat_line("12", "one (x)", kTail));
  stdfs::create_directories(root / "13");  // ended between listing and reading
  write("14/stat", "garbage");
  write("15/stat", stat_line("16", "wrong pid", kTail));
  write("self/stat", stat_line("12", "self", kTail));
  write("17x/stat", stat_line("17", "not a pid", kTail));
  auto table = read_process_table(root);
  // Only folder 12 counts. The others have no stat file, hold junk, contain a pid that differs
  // from the folder's name, or are not named by a plain number; accepting "self" would list pid 12
  // twice.
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(table[0].pid, 12);
  EXPECT_EQ(table[0].name, "one (x)");
  EXPECT_FALSE(read_process(13, root));
  EXPECT_FALSE(read_process(15, root));
  // A folder that is not there gives an empty table instead of an error.
  EXPECT_FALSE(read_process_table(root / "missing").size());
  stdfs::remove_all(root);
}

// Tries up to 2000 times with 5 ms between, about 10 s. Callers let the condition fill variables
// outside it, which then hold the result of the last try.
bool eventually(const std::function<bool()>& done) {
  for (int i = 0; i < 2000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

std::vector<std::string> names(const std::vector<ChildProcess>& children) {
  std::vector<std::string> out;
  for (const auto& c : children) out.push_back(c.name);
  return out;
}

TEST_F(RealProcesses, DirectChildrenOfEachShell) {
  // The `wait` keeps each shell alive as the parent. In the second script `; true` gives the
  // subshell more to do after the sleep; without it a shell may replace itself with its last
  // command, and no "sh" would be left to find.
  const pid_t a = spawn({"/bin/sh", "-c", "sleep 300 & tail -f /dev/null & sleep 301 & wait"});
  const pid_t b = spawn({"/bin/sh", "-c", "(sleep 302; true) & wait"});
  // The last id lies above any pid Linux hands out, so it stands for a process that is gone.
  const std::uint32_t ids[] = {std::uint32_t(a), std::uint32_t(b), 999999999};
  std::map<std::uint32_t, std::vector<ChildProcess>> got;
  // The size is tested before got[a] and got[b] are touched, since indexing a map adds missing
  // keys and could make up the count of 2.
  ASSERT_TRUE(eventually([&] {
    got = child_processes(ids);
    // Forked shells take their programs' names once they have run them.
    return got.size() == 2 && names(got[a]) == std::vector<std::string>{"sleep", "tail", "sleep"} &&
           names(got[b]) == std::vector<std::string>{"sh"};
  })) << got.size();
  // In the order they were started (by pid), not by name.
  EXPECT_EQ(names(got[a]), (std::vector<std::string>{"sleep", "tail", "sleep"}));
  // Only direct children: the subshell, not the sleep below it.
  EXPECT_EQ(names(got[b]), std::vector<std::string>{"sh"});
  EXPECT_FALSE(got.contains(999999999));
  // The list form keeps the given order and answers a gone pid with nothing.
  const std::int32_t signed_ids[] = {b, 999999999, a};
  const auto lists = child_process_lists(signed_ids);
  ASSERT_EQ(lists.size(), 3u);
  EXPECT_EQ(lists[0], got[b]);
  EXPECT_TRUE(lists[1].empty());
  EXPECT_EQ(lists[2], got[a]);

  // Every level below the shell, each with its group and session.
  std::vector<ProcessEntry> below;
  const std::int32_t root[] = {b};
  ASSERT_TRUE(eventually([&] {
    below = descendants_in(read_process_table(), root);
    return below.size() == 2 && below[1].name == "sleep";
  }));
  // The sleep is in the group led by the shell, whose id is the shell's pid, but still in the
  // session of the test program.
  EXPECT_EQ(below[1].group, b);
  EXPECT_EQ(below[1].session, read_process(::getpid())->session);
}

TEST_F(RealProcesses, ChildrenThatEndedAreNotRunning) {
  // `true` ends at once; the program that replaces the shell never reaps it.
  const pid_t p = spawn({"/bin/sh", "-c", "true & exec sleep 300"});
  // Both halves are needed: an ended child of `p`, and `p` already turned into sleep. While it is
  // still a shell it could collect the child, and the check below would then pass with no ended
  // child present.
  ASSERT_TRUE(eventually([&] {
    auto table = read_process_table();
    for (const auto& e : table)
      if (e.parent == p && e.ended()) return read_process(p)->name == "sleep";
    return false;
  }));
  const std::uint32_t ids[] = {std::uint32_t(p)};
  // A live process without running children still has an entry, an empty one; at() would throw if
  // the entry were missing.
  EXPECT_TRUE(child_processes(ids).at(p).empty());
}

TEST_F(RealProcesses, NamesWithBlanksParenthesesAndPastFifteenBytes) {
  const stdfs::path odd = dir() / "odd) (n x";
  const stdfs::path longer = dir() / "sleep-with-a-very-long-name";
  // Copies are used because a process takes its command name from the file it runs. The longer
  // name has 27 bytes and is cut to "sleep-with-a-ve" in the stat file, so the full one has to
  // come from elsewhere.
  stdfs::copy_file("/bin/sleep", odd);
  stdfs::copy_file("/bin/sleep", longer);
  stdfs::permissions(odd, stdfs::perms::owner_all);
  stdfs::permissions(longer, stdfs::perms::owner_all);
  // The quotes keep the shell from treating the blanks and parentheses in the first path as
  // syntax.
  const std::string script = "'" + odd.string() + "' 300 & '" + longer.string() + "' 300 & wait";
  const pid_t p = spawn({"/bin/sh", "-c", script});
  const std::uint32_t ids[] = {std::uint32_t(p)};
  // The forked shells take the programs' names once they have run them.
  const std::vector<std::string> want = {"odd) (n x", "sleep-with-a-very-long-name"};
  std::vector<std::string> got;
  EXPECT_TRUE(eventually([&] {
    got = names(child_processes(ids)[std::uint32_t(p)]);
    return got == want;
  })) << ::testing::PrintToString(got);
  // A program file removed while it runs keeps its name.
  stdfs::remove(longer);
  // Once the file is gone, Linux adds " (deleted)" to the target of the process's exe link. That
  // addition must not show up in the name.
  EXPECT_EQ(names(child_processes(ids)[std::uint32_t(p)]), want);
}

}  // namespace
}  // namespace brisklane::system
