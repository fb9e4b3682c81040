/*
 * Checks how a program path becomes a shell profile and how the shells of a machine are found. The
 * table tests pass plain strings to the classifying and module path functions and touch no files.
 * The detection tests build fake programs in a temporary folder and describe the environment in a
 * ShellSearchEnv, so their results don't depend on the shells installed here. The last test is the
 * exception: it searches the real machine and needs a bash there.
 */
#include "terminal/shell.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../fs/temp_dir.hpp"

namespace brisklane::terminal {
namespace {

namespace fs = std::filesystem;

TEST(ProgramKind, DecidesByFileNameAndFolder) {
  struct Case {
    const char* program;
    ProgramKind kind;
  };
  // The folder matters as much as the name: bash.exe is Wsl under System32, GitBash under a Git
  // folder and Other under msys64. Names match whole and without regard to case, so PWSH.EXE is
  // PowerShell but pwsh7.exe is not. Backslashes have to split folders even on a POSIX system,
  // where std::filesystem takes them as ordinary characters.
  const Case cases[] = {
      {"C:\\Program Files\\PowerShell\\7\\pwsh.exe", ProgramKind::PowerShell},
      {"PWSH.EXE", ProgramKind::PowerShell},
      {"C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe", ProgramKind::PowerShell},
      {"pwsh7.exe", ProgramKind::Other},
      {"C:\\Windows\\system32\\cmd.exe", ProgramKind::Cmd},
      {"C:\\Windows\\System32\\bash.exe", ProgramKind::Wsl},
      {"C:\\Windows\\System32\\wsl.exe", ProgramKind::Wsl},
      {"C:\\Program Files\\Git\\bin\\bash.exe", ProgramKind::GitBash},
      {"D:\\tools\\Git\\usr\\bin\\sh.exe", ProgramKind::GitBash},
      {"C:\\msys64\\usr\\bin\\bash.exe", ProgramKind::Other},
      {"C:\\cygwin\\bin\\sh.exe", ProgramKind::Other},
      {"C:\\Windows\\System32\\OpenSSH\\ssh.exe", ProgramKind::Remote},
      {"docker.exe", ProgramKind::Remote},
      {"bash.exe.exe", ProgramKind::Other},
      {"C:\\Git\\bash.exe.exe", ProgramKind::GitBash},
      {"fish.exe", ProgramKind::Fish},
      {"", ProgramKind::Other},
      // The forms this platform meets.
      {"/usr/bin/bash", ProgramKind::Other},
      {"/bin/sh", ProgramKind::Other},
      {"/usr/bin/fish", ProgramKind::Fish},
      {"/opt/microsoft/powershell/7/pwsh", ProgramKind::PowerShell},
      {"/usr/bin/ssh", ProgramKind::Remote},
      {"/usr/bin/docker", ProgramKind::Remote},
      {"/usr/bin/zsh", ProgramKind::Other},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(program_kind(c.program), c.kind) << c.program;
  }
}

TEST(ShellProfileNew, DerivesKindFromProgram) {
  const auto p = shell_profile_new("PowerShell 7", "/usr/bin/pwsh", {"-NoLogo"});
  EXPECT_EQ(p.name, "PowerShell 7");
  EXPECT_EQ(p.program, "/usr/bin/pwsh");
  EXPECT_EQ(p.args, std::vector<std::string>{"-NoLogo"});
  // The caller passes no kind; it follows from the file name pwsh.
  EXPECT_EQ(p.kind, ProgramKind::PowerShell);
}

TEST(PsModulePathFor, DropsOnlyPowerShell7FoldersForWindowsPowerShell) {
  // Three PowerShell 7 folders, the last in lower case and with a version folder, then the one
  // Windows PowerShell folder that has to survive.
  const std::string mixed =
      "C:\\Users\\u\\Documents\\PowerShell\\Modules;C:\\Program Files\\PowerShell\\Modules;"
      "c:\\program files\\powershell\\7\\Modules;C:\\Windows\\system32\\WindowsPowerShell\\v1.0\\"
      "Modules";
  // An empty optional means an unset variable in current, and in expected that the variable needs
  // no change. That differs from an expected empty string, where every entry was dropped and the
  // variable becomes empty.
  struct Case {
    const char* program;
    std::optional<std::string> current;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe", mixed,
       "C:\\Windows\\system32\\WindowsPowerShell\\v1.0\\Modules"},
      {"C:\\Program Files\\PowerShell\\7\\pwsh.exe", mixed, std::nullopt},
      {"powershell.exe", std::nullopt, std::nullopt},
      {"POWERSHELL", "C:\\a\\Modules;D:\\b", std::nullopt},
      // Trailing separator and white space, and empty entries that stay.
      {"powershell.exe", "C:\\x\\PowerShell\\Modules\\ ;;D:\\y", ";D:\\y"},
      {"powershell.exe", "C:\\x\\PowerShell\\Modules", ""},
      {"powershell.exe", " C:\\keep ;C:/p/PowerShell/7.4/modules", " C:\\keep "},
      {"powershell.exe", "C:\\PowerShell\\x7\\Modules;C:\\Modules", std::nullopt},
      {"powershell.exe", "Modules;PowerShell", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ps_module_path_for(c.program, c.current), c.expected)
        << c.program << " / " << c.current.value_or("<unset>");
  }
}

// A temporary folder of fake programs.
class FakeBin : public brisklane::fs::test::TempDirTest {
 protected:
  fs::path make_file(const fs::path& rel, bool executable) {
    const auto path = dir_ / rel;
    fs::create_directories(path.parent_path());
    // The unnamed stream closes at the end of this statement, so the file is complete before its
    // mode is set.
    std::ofstream(path) << "#!/bin/sh\n";
    ::chmod(path.c_str(), executable ? 0755 : 0644);
    return path;
  }
};

TEST_F(FakeBin, DetectShellsPutsTheLoginShellFirstAndKeepsOrder) {
  for (const char* name : {"bash", "zsh", "fish", "pwsh", "sh"})
    make_file(fs::path("bin") / name, true);
  ShellSearchEnv env;
  env.path = (dir_ / "bin").string();
  env.shell = (dir_ / "bin" / "fish").string();
  const auto shells = detect_shells(env);
  // Must stop the test on a mismatch, since the lines below index up to shells[4].
  ASSERT_EQ(shells.size(), 5u);
  const auto bin = (dir_ / "bin").string() + "/";
  EXPECT_EQ(shells[0], shell_profile_new("Fish", bin + "fish", {}));
  EXPECT_EQ(shells[1], shell_profile_new("Bash", bin + "bash", {}));
  EXPECT_EQ(shells[2], shell_profile_new("Zsh", bin + "zsh", {}));
  EXPECT_EQ(shells[3], shell_profile_new("PowerShell 7", bin + "pwsh", {"-NoLogo"}));
  EXPECT_EQ(shells[4], shell_profile_new("sh", bin + "sh", {}));
  // The expected profiles above get their kind from the same function, so the kinds are also
  // checked against fixed values.
  EXPECT_EQ(shells[0].kind, ProgramKind::Fish);
  EXPECT_EQ(shells[1].kind, ProgramKind::Other);
  EXPECT_EQ(shells[3].kind, ProgramKind::PowerShell);
}

TEST_F(FakeBin, DetectShellsListsTheSameFileOnceAndStopsAtFive) {
  const auto bash = make_file("bin/bash", true);
  fs::create_symlink(bash, dir_ / "bin" / "sh");  // sh is bash here
  make_file("bin/zsh", true);
  make_file("bin/fish", true);
  make_file("bin/pwsh", true);
  make_file("extra/dash", true);
  ShellSearchEnv env;
  env.path = (dir_ / "bin").string();
  env.shell = (dir_ / "bin" / "bash").string();
  auto shells = detect_shells(env);
  std::vector<std::string> names;
  for (const auto& s : shells) names.push_back(s.name);
  // Five names are on the path, but sh resolves to the bash file already listed, which leaves
  // four.
  EXPECT_EQ(names, (std::vector<std::string>{"Bash", "Zsh", "Fish", "PowerShell 7"}));

  // A login shell reached through a link keeps the name it is started by.
  env.shell = (dir_ / "bin" / "sh").string();
  shells = detect_shells(env);
  names.clear();
  for (const auto& s : shells) names.push_back(s.name);
  // With the link as login shell, sh takes the first place and Bash is the duplicate left out.
  EXPECT_EQ(names, (std::vector<std::string>{"sh", "Zsh", "Fish", "PowerShell 7"}));

  env.shell = (dir_ / "extra" / "dash").string();
  // This sh is a file of its own, not a link to bash, yet it isn't among the five expected below.
  // Dash lies outside the path and gets in only as the login shell.
  make_file("bin2/sh", true);
  env.path = (dir_ / "bin").string() + ":" + (dir_ / "bin2").string();
  shells = detect_shells(env);
  names.clear();
  for (const auto& s : shells) names.push_back(s.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Dash", "Bash", "Zsh", "Fish", "PowerShell 7"}));
}

TEST_F(FakeBin, DetectShellsIgnoresUnusableLoginShells) {
  make_file("bin/bash", true);
  make_file("sbin/nologin", true);
  make_file("other/bash", true);  // a second bash would repeat the name
  make_file("other/notexec", false);
  ShellSearchEnv env;
  env.path = (dir_ / "bin").string();
  // Each value must leave just the bash from the path. The nologin file is executable, so its mode
  // can't be what rules it out; the others are not executable, relative, empty, unset or missing.
  for (const std::optional<std::string>& shell :
       {std::optional<std::string>((dir_ / "sbin" / "nologin").string()),
        std::optional<std::string>((dir_ / "other" / "notexec").string()),
        std::optional<std::string>("bin/bash"), std::optional<std::string>(""),
        std::optional<std::string>(), std::optional<std::string>((dir_ / "missing").string())}) {
    env.shell = shell;
    const auto shells = detect_shells(env);
    ASSERT_EQ(shells.size(), 1u) << shell.value_or("<unset>");
    EXPECT_EQ(shells[0].program, (dir_ / "bin" / "bash").string());
  }
  // A usable login shell wins over the bash on the path. The two are different files, so entries
  // are also merged by name.
  env.shell = (dir_ / "other" / "bash").string();
  const auto shells = detect_shells(env);
  ASSERT_EQ(shells.size(), 1u);
  EXPECT_EQ(shells[0].program, (dir_ / "other" / "bash").string());
}

TEST_F(FakeBin, DetectShellsFindsNothingWithoutPath) {
  // With nothing set, no built-in folders are searched instead.
  EXPECT_TRUE(detect_shells(ShellSearchEnv{}).empty());
}

TEST(DetectShells, FindsTheRealBashOfThisMachine) {
  const auto shells = detect_shells();
  bool bash = false;
  // Looks for the name at any position, because the login shell and the other shells vary between
  // machines.
  for (const auto& s : shells) bash = bash || s.name == "Bash";
  EXPECT_TRUE(bash);
}

}  // namespace
}  // namespace brisklane::terminal
