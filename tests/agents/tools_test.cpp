/*
 * Finds, probes and launches two command line tools, using real files and real child processes.
 * Searches run over temporary folders that mix fake tools with decoys, and a mark file tells
 * whether a decoy was run. Probes steer the fake script through environment variables, so each
 * ScopedEnv has to outlive the call it is meant for. The Windows rules work on strings alone, with
 * a callback answering which files exist.
 */
#include "agents/tools.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <set>
#include <sstream>

#include "fake_agents.hpp"
#include "scoped_env.hpp"

namespace brisklane::agents {
namespace {

namespace stdfs = std::filesystem;
using namespace std::chrono_literals;
using testing::install_decoy;
using testing::install_fake_agent;
using testing::read_text;
using testing::TempFolder;

using test_support::ScopedEnv;

// Switches the current folder and restores the old one at scope exit. The current folder belongs
// to the whole process, so other threads see the change too. Declare it after the TempFolder it
// points into: destruction runs in reverse, so the process leaves the folder before it is removed.
class ScopedCwd {
 public:
  explicit ScopedCwd(const stdfs::path& to) : old_(stdfs::current_path()) {
    stdfs::current_path(to);
  }
  ~ScopedCwd() { stdfs::current_path(old_); }

 private:
  stdfs::path old_;
};

TEST(FindAgentCli, OnlyAbsoluteEntriesAndExecutableFilesMatch) {
  TempFolder t;
  const stdfs::path mark = t.path() / "DECOY-RAN";
  // The empty entry and "bin" would mean the current folder, where a cloned
  // repository could plant a program.
  install_decoy(t.path() / "cwd", "claude", mark);
  install_decoy(t.path() / "cwd" / "bin", "claude", mark);
  // A folder can exist and carry execute bits, so neither check alone would rule out this one
  // named like the tool.
  stdfs::create_directories(t.path() / "dir-named-claude" / "claude");
  install_decoy(t.path() / "noexec", "claude", mark, /*executable=*/false);
  const stdfs::path tools = install_fake_agent(t.path() / "tools", "claude");
  ScopedCwd cwd(t.path() / "cwd");

  // The one valid folder comes last, so each earlier entry has to be passed over: the empty one,
  // the relative one, the folder named claude and the file without execute permission.
  const std::string path = ":bin:" + (t.path() / "dir-named-claude").string() + ":" +
                           (t.path() / "noexec").string() + ":" + (t.path() / "tools").string();
  EXPECT_EQ(find_agent_cli(AgentKind::Claude, {path, std::nullopt}), tools);
  EXPECT_EQ(find_agent_cli(AgentKind::Codex, {path, std::nullopt}), std::nullopt);
  // Looking a tool up must not run anything.
  EXPECT_FALSE(stdfs::exists(mark));
}

TEST(FindAgentCli, LinksAreFollowed) {
  TempFolder t;
  const stdfs::path real = install_fake_agent(t.path() / "real", "agent-program");
  stdfs::create_directories(t.path() / "broken");
  // A link whose target is missing is skipped, and the search goes on to the next folder.
  stdfs::create_symlink(t.path() / "nowhere", t.path() / "broken" / "claude");
  stdfs::create_directories(t.path() / "linked");
  stdfs::create_symlink(real, t.path() / "linked" / "claude");
  const std::string path = (t.path() / "broken").string() + ":" + (t.path() / "linked").string();
  // The result is the path of the link, not of its target, which has another file name.
  EXPECT_EQ(find_agent_cli(AgentKind::Claude, {path, std::nullopt}),
            t.path() / "linked" / "claude");
}

TEST(FindAgentCli, PerUserFoldersWhenThePathHasNone) {
  TempFolder t;
  const stdfs::path home = t.path() / "home";
  const stdfs::path on_path = t.path() / "on-path";
  stdfs::create_directories(on_path);
  // claude is in both per-user folders and codex only in bin, so the cases below show that
  // .local/bin is tried first and bin after it.
  const stdfs::path local_claude = install_fake_agent(home / ".local" / "bin", "claude");
  const stdfs::path bin_claude = install_fake_agent(home / "bin", "claude");
  const stdfs::path bin_codex = install_fake_agent(home / "bin", "codex");

  struct Case {
    std::optional<std::string> path;
    std::optional<std::string> home;
    AgentKind kind;
    std::optional<stdfs::path> want;
  };
  // An empty home counts as unset: the last case finds nothing although its search path is valid.
  const Case cases[] = {
      {on_path.string(), home.string(), AgentKind::Claude, local_claude},
      {std::nullopt, home.string(), AgentKind::Claude, local_claude},
      {std::nullopt, home.string(), AgentKind::Codex, bin_codex},
      {std::nullopt, std::nullopt, AgentKind::Claude, std::nullopt},
      {on_path.string(), "", AgentKind::Claude, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(find_agent_cli(c.kind, {c.path, c.home}), c.want)
        << c.path.value_or("(unset)") << " / " << c.home.value_or("(unset)");

  // The search path wins over the per-user folders.
  const stdfs::path first = install_fake_agent(on_path, "claude");
  EXPECT_EQ(find_agent_cli(AgentKind::Claude, {on_path.string(), home.string()}), first);
  (void)bin_claude;
}

TEST(VersionFromOutput, FirstNonBlankLineOrTheFailure) {
  struct Case {
    int code;
    std::string output;
    std::string want;
    bool ok;
  };
  // Blank lines are skipped and the first remaining line is trimmed, including the no-break space
  // and U+2003. Output that is not valid UTF-8 counts as no version. A non-zero code wins over the
  // output, so "1.2.3" with code 2 is a failure. The last code is negative as an int (-1073741515)
  // and is shown in hex.
  const Case cases[] = {
      {0, "\r\n   \r\n1.2.3   \r\n", "1.2.3", true},
      {0, "claude 2.0.1 (Claude Code)\nmore\n", "claude 2.0.1 (Claude Code)", true},
      {0, "\xc2\xa0 1.0 \xe2\x80\x83\n", "1.0", true},
      {0, "", "no version output", false},
      {0, " \n\t\n", "no version output", false},
      {0, "\xff\xfe 1.0\n", "no version output", false},
      {2, "1.2.3\n", "--version failed (exit code: 2)", false},
      {137, "", "--version failed (exit code: 137)", false},
      {static_cast<int>(0xC0000135u), "", "--version failed (0xc0000135)", false},
  };
  for (const Case& c : cases) {
    base::Result<std::string> r = version_from_output(c.code, c.output);
    EXPECT_EQ(r.ok(), c.ok) << c.output;
    // Either the version or the error text is compared, since a result holds one or the other.
    EXPECT_EQ(r.ok() ? r.value() : r.error(), c.want) << c.output;
  }
}

// Runs the real fake tool with one --version behaviour.
base::Result<std::string> probe_with(const std::string& behaviour, const stdfs::path& program,
                                     std::chrono::nanoseconds limit = 20s) {
  // The child inherits this variable, which is put back once the probe has returned.
  ScopedEnv mode("FAKE_AGENT_VERSION", behaviour);
  return probe_agent_version(program, limit);
}

TEST(ProbeAgentVersion, AnswersOfARealProgram) {
  TempFolder t;
  const stdfs::path program = install_fake_agent(t.path(), "claude");
  struct Case {
    std::string behaviour;
    std::string want;
  };
  const Case cases[] = {
      {"ok", "fake-agent 1.2.3 (test)"},
      {"silent", "no version output"},
      {"binary", "no version output"},
      {"fail", "--version failed (exit code: 2)"},
  };
  for (const Case& c : cases) {
    base::Result<std::string> r = probe_with(c.behaviour, program);
    EXPECT_EQ(r.ok() ? r.value() : r.error(), c.want) << c.behaviour;
  }
  // Deleted after the lookup.
  base::Result<std::string> gone = probe_agent_version(t.path() / "gone", 20s);
  EXPECT_EQ(gone.error(), "could not run: No such file or directory");
}

TEST(ProbeAgentVersion, AHangingOrFloodingToolIsKilledAtTheLimit) {
  TempFolder t;
  const stdfs::path program = install_fake_agent(t.path(), "claude");
  const stdfs::path log = t.path() / "probes";
  ScopedEnv probe_log("FAKE_AGENT_PROBE_LOG", log.string());
  for (const std::string behaviour : {"hang", "flood"}) {
    // Clears the previous round's entry, so that the process id read below belongs to this
    // behaviour.
    stdfs::remove(log);
    const auto start = std::chrono::steady_clock::now();
    base::Result<std::string> r = probe_with(behaviour, program, 1s);
    EXPECT_EQ(r.error(), "no answer within 1 s") << behaviour;
    // The bound is loose, 15 s against a limit of 1 s, to leave room for a slow machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 15s) << behaviour;
    // The tool (exec'd in place of the script) was killed and reaped.
    std::istringstream line(read_text(log));
    pid_t pid = 0;
    ASSERT_TRUE(line >> pid) << behaviour;
    // Signal 0 delivers nothing and only asks whether the process exists. A killed child that was
    // not yet reaped would still be found, so ESRCH shows that both steps are done.
    EXPECT_EQ(::kill(pid, 0), -1) << behaviour;
    EXPECT_EQ(errno, ESRCH) << behaviour;
  }
}

TEST(FindAgentsJob, EachToolProbedOnceAndNoNameReachesAShell) {
  TempFolder t;
  // If this name reached a shell unquoted, the shell would run the touch and leave INJECTED in the
  // current folder. The test therefore makes t.path() the current folder and looks for the file
  // there.
  const stdfs::path tools = t.path() / "agent tools;$(touch INJECTED)";
  const stdfs::path claude = install_fake_agent(tools, "claude");
  const stdfs::path home = t.path() / "home";
  const stdfs::path codex = install_fake_agent(home / ".local" / "bin", "codex");
  const stdfs::path mark = t.path() / "DECOY-RAN";
  // This codex comes earlier in the search path but is not executable, so the one in the home
  // folder has to be found instead.
  install_decoy(t.path() / "noexec", "codex", mark, false);
  const stdfs::path log = t.path() / "probes";
  ScopedEnv probe_log("FAKE_AGENT_PROBE_LOG", log.string());
  ScopedCwd cwd(t.path());

  const std::string path = ":" + (t.path() / "noexec").string() + ":" + tools.string();
  std::vector<AgentInstall> found = find_agents_job({path, home.string()});
  // There is one element per tool whether or not it was found, Claude first and then Codex.
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].kind, AgentKind::Claude);
  EXPECT_EQ(found[0].path, claude);
  // Two layers are checked: the optional says whether a probe was made, and the result inside it
  // whether that probe succeeded.
  ASSERT_TRUE(found[0].version && found[0].version->ok());
  EXPECT_EQ(found[0].version->value(), "fake-agent 1.2.3 (test)");
  EXPECT_EQ(found[1].kind, AgentKind::Codex);
  EXPECT_EQ(found[1].path, codex);

  std::istringstream lines(read_text(log));
  std::vector<std::string> ran;
  // Each log line is a process id followed by the program path. The path contains spaces, so >>
  // takes only the id, std::ws skips the gap and getline takes the rest.
  for (std::string pid, program; lines >> pid >> std::ws && std::getline(lines, program);)
    ran.push_back(program);
  // Comparing the whole list also catches a second probe of the same tool.
  EXPECT_EQ(ran, (std::vector<std::string>{claude.string(), codex.string()}));
  EXPECT_FALSE(stdfs::exists(t.path() / "INJECTED"));
  EXPECT_FALSE(stdfs::exists(mark));

  // Nothing found: kind alone, no version.
  TempFolder empty;
  found = find_agents_job({empty.path().string(), std::nullopt});
  ASSERT_EQ(found.size(), 2u);
  EXPECT_FALSE(found[0].path || found[0].version || found[1].path || found[1].version);
}

TEST(AgentLaunchCommand, TheAbsoluteProgramAlone) {
  // The path is passed on unchanged as the program, with no arguments, so its space and shell
  // characters need no quoting.
  EXPECT_EQ(agent_launch_command("/t/agent tools;$(x)/claude").value(),
            (LaunchCommand{"/t/agent tools;$(x)/claude", {}}));
  EXPECT_FALSE(agent_launch_command("bin/claude").ok());
}

TEST(WindowsSearch, SplitsQuotesAndKeepsAbsoluteFolders) {
  // A semicolon inside quotes does not split, and the quotes themselves are dropped. Relative and
  // empty entries are still returned here; the search leaves them out later.
  EXPECT_EQ(windows::split_search_path(R"(C:\a;tools;"C:\b;c";;C:\d)"),
            (std::vector<std::string>{"C:\\a", "tools", "C:\\b;c", "", "C:\\d"}));
  struct Case {
    std::string entry;
    bool absolute;
  };
  // A drive letter alone is not enough: "C:tools" depends on the current folder of that drive, and
  // "\a" on the current drive.
  for (const Case& c : std::initializer_list<Case>{{"C:\\a", true},
                                                   {"c:/a", true},
                                                   {"C:tools", false},
                                                   {"tools", false},
                                                   {".", false},
                                                   {"", false},
                                                   {"\\\\server\\share", true},
                                                   {"\\\\?\\C:\\x", true},
                                                   {"\\a", false}})
    EXPECT_EQ(windows::is_absolute(c.entry), c.absolute) << c.entry;

  std::vector<std::string> asked;
  const std::set<std::string> files = {"C:\\b;c\\claude.bat", "C:\\d\\claude.exe",
                                       "C:\\d\\claude.cmd"};
  // Records every path asked for, so the test can check the order of the search as well as its
  // result.
  auto exists = [&](const std::string& p) {
    asked.push_back(p);
    return files.contains(p);
  };
  EXPECT_EQ(windows::search_dirs_for_cli(AgentKind::Claude, R"(C:\a;tools;"C:\b;c";;C:\d)", exists),
            "C:\\b;c\\claude.bat");
  // Each folder is tried with .exe, .cmd and .bat in turn. The relative and empty entries are
  // never asked about, and neither is C:\d, because the search stops at the first hit. This check
  // has to come before the next searches, which add to the same list.
  EXPECT_EQ(asked, (std::vector<std::string>{"C:\\a\\claude.exe", "C:\\a\\claude.cmd",
                                             "C:\\a\\claude.bat", "C:\\b;c\\claude.exe",
                                             "C:\\b;c\\claude.cmd", "C:\\b;c\\claude.bat"}));
  // Both claude.exe and claude.cmd exist here, and .exe wins.
  EXPECT_EQ(windows::search_dirs_for_cli(AgentKind::Claude, "C:\\d", exists), "C:\\d\\claude.exe");
  EXPECT_EQ(windows::search_dirs_for_cli(AgentKind::Codex, "C:\\d", exists), std::nullopt);
}

TEST(WindowsLaunch, BatchFilesGoThroughCmdAndRefuseCommandCharacters) {
  struct Case {
    std::string program;
    std::string want;  // program and arguments joined by '|', or the refusal
  };
  // Batch files are recognised by extension in either case and run through cmd.exe, where /d skips
  // AutoRun commands and /c exits after the command. A path holding & or % is refused for them but
  // accepted for an .exe, which cmd.exe never parses. A file named just .cmd has no extension, and
  // .cmdx is a different one, so both start directly.
  const Case cases[] = {
      {R"(C:\Tools\claude.CMD)", R"(cmd.exe|/d|/c|C:\Tools\claude.CMD)"},
      {R"(C:\Tools\claude.exe)", R"(C:\Tools\claude.exe)"},
      {R"(C:\R&D\claude.bat)",
       R"(not started: the path C:\R&D\claude.bat contains '&', which cmd.exe treats as a command character)"},
      {R"(C:\R&D\claude.exe)", R"(C:\R&D\claude.exe)"},
      {R"(C:\Tools\.cmd)", R"(C:\Tools\.cmd)"},
      {R"(C:\Tools\claude.cmdx)", R"(C:\Tools\claude.cmdx)"},
      {R"(C:\100%\codex.bat)",
       R"(not started: the path C:\100%\codex.bat contains '%', which cmd.exe treats as a command character)"},
  };
  for (const Case& c : cases) {
    base::Result<LaunchCommand> r = windows::agent_launch_command(c.program);
    std::string got;
    // Folds program, arguments or refusal into one string, so a single column of the table covers
    // both outcomes.
    if (r.ok()) {
      got = r.value().program;
      for (const std::string& a : r.value().args) got += "|" + a;
    } else {
      got = r.error();
    }
    EXPECT_EQ(got, c.want) << c.program;
  }
}

}  // namespace
}  // namespace brisklane::agents
