/*
 * Checks the shell integration from both ends: the fixed texts and launch settings chosen for a
 * shell, and the bytes a real bash prints when it runs the generated prompt command. The launch
 * tests compare arguments and environment without starting a shell. The BashPromptCommand tests
 * run /bin/bash as a child, then pass its output through OscScanner and classify_osc_payload, so
 * the sending and reading sides are held to the same format. They need a POSIX system, a writable
 * /tmp and a bash that knows ${PS1@P}.
 */
#include "terminal/integration.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/version.hpp"
#include "child_output.hpp"
#include "terminal/reports.hpp"

namespace brisklane::terminal {
namespace {

namespace fs = std::filesystem;

// The sizes depend on each other: 410 - 47 and 622 - 259 are both 363, so the two prompt commands
// differ in length by exactly their folder reports. A longer folder report therefore changes two
// numbers here.
TEST(IntegrationTexts, HaveTheirExactLengths) {
  EXPECT_EQ(bash_prompt_template().size(), 368u);
  EXPECT_EQ(bash_folder_report(ProgramKind::GitBash)->size(), 47u);
  EXPECT_EQ(bash_folder_report(ProgramKind::Other)->size(), 259u);
  EXPECT_EQ(bash_prompt_command(ProgramKind::GitBash)->size(), 410u);
  EXPECT_EQ(bash_prompt_command(ProgramKind::Other)->size(), 622u);
  EXPECT_EQ(powershell_integration_script().size(), 1686u);
  EXPECT_TRUE(powershell_integration_script().starts_with(
      "$global:__BrisklanePrompt = $function:prompt; $global:__BrisklaneN = 0;"));
  EXPECT_TRUE(
      powershell_integration_script().ends_with("[Console]::Write($s); \"$e[0m\" } else { $s } }"));
  // The result is empty for these kinds, so a caller must test it before dereferencing. GitBash
  // and Other are dereferenced directly above because they do have a command.
  for (const auto kind : {ProgramKind::PowerShell, ProgramKind::Cmd, ProgramKind::Fish,
                          ProgramKind::Wsl, ProgramKind::Remote}) {
    EXPECT_FALSE(bash_prompt_command(kind));
  }
  // In cmd's prompt language $e is ESC, $P the folder and $G the > sign. The given prompt sits
  // inside the link, between the A and B marks, and the link has no number after its colon.
  EXPECT_EQ(cmd_prompt_text("$P$G"),
            "$e]9;9;$P$e\\$e]133;A$e\\$e]8;;brisklane-prompt:$e\\$P$G$e]8;;$e\\$e]133;B$e\\");
  EXPECT_EQ(shell_start_failed_message("/bin/nope"), "failed to start shell '/bin/nope'");
  EXPECT_EQ(kNoShellFoundMessage, "no supported shell found on PATH");
  EXPECT_EQ(kEventLoopFailedMessage, "failed to create PTY event loop");
}

// Backslash paths must be split on every platform. std::filesystem::path would not do that on
// POSIX, where a backslash is an ordinary character.
TEST(IsBashProgram, LooksAtTheFileNameOnly) {
  EXPECT_TRUE(is_bash_program("/usr/bin/bash"));
  EXPECT_TRUE(is_bash_program("C:\\Program Files\\Git\\bin\\BASH.EXE"));
  EXPECT_TRUE(is_bash_program("bash"));
  EXPECT_FALSE(is_bash_program("/bin/sh"));
  EXPECT_FALSE(is_bash_program("/usr/bin/bash5"));
  EXPECT_FALSE(is_bash_program("/bash/zsh"));
}

TEST(ShellLaunchFor, SetsTheTerminalVariables) {
  const auto zsh = shell_profile_new("Zsh", "/usr/bin/zsh", {});
  // The arguments after the profile are the session's own variables, whether integration is on,
  // and what was inherited from the process.
  auto launch = shell_launch_for(zsh, {}, true, {});
  EXPECT_EQ(launch.env, (EnvMap{{"TERM", "xterm-256color"},
                                {"COLORTERM", "truecolor"},
                                {"TERM_PROGRAM", "Brisklane"},
                                {"TERM_PROGRAM_VERSION", base::kVersion}}));
  EXPECT_TRUE(launch.args.empty());

  // TERM and COLORTERM are defaults that a session value replaces, even an empty one. TERM_PROGRAM
  // is the other way round: "x" gives way to the terminal's own name.
  launch = shell_launch_for(
      zsh, {{"TERM", "dumb"}, {"COLORTERM", ""}, {"TERM_PROGRAM", "x"}, {"EDITOR", "vi"}}, true,
      {});
  EXPECT_EQ(launch.env["TERM"], "dumb");
  EXPECT_EQ(launch.env["COLORTERM"], "");
  EXPECT_EQ(launch.env["TERM_PROGRAM"], "Brisklane");
  EXPECT_EQ(launch.env["EDITOR"], "vi");
}

TEST(ShellLaunchFor, GivesPowerShellItsScriptAndModulePath) {
  const auto pwsh = shell_profile_new("PowerShell 7", "/usr/bin/pwsh", {"-NoLogo"});
  auto launch = shell_launch_for(pwsh, {}, true, {});
  // The profile's arguments stay in front. -Command has to be followed by the script alone,
  // because PowerShell reads everything after it as command text, and -NoExit keeps the shell open
  // once the script has run.
  EXPECT_EQ(launch.args, (std::vector<std::string>{"-NoLogo", "-NoExit", "-Command",
                                                   powershell_integration_script()}));
  launch = shell_launch_for(pwsh, {}, false, {});
  EXPECT_EQ(launch.args, std::vector<std::string>{"-NoLogo"});

  InheritedEnv inherited;
  inherited.ps_module_path = "C:\\Users\\u\\Documents\\PowerShell\\Modules;C:\\Windows\\Modules";
  EXPECT_FALSE(shell_launch_for(pwsh, {}, true, inherited).env.contains("PSModulePath"));
  const auto winps = shell_profile_new(
      "Windows PowerShell", "C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe",
      {"-NoLogo"});
  // The filter works with integration off as well, and only for Windows PowerShell: the entry
  // ending in PowerShell\Modules goes and the rest of the list stays.
  EXPECT_EQ(shell_launch_for(winps, {}, false, inherited).env["PSModulePath"],
            "C:\\Windows\\Modules");
  // The session's own value is the one filtered.
  EXPECT_EQ(shell_launch_for(winps, {{"PSModulePath", "a\\PowerShell\\Modules;b"}}, true, inherited)
                .env["PSModulePath"],
            "b");
}

TEST(ShellLaunchFor, WrapsTheCmdPrompt) {
  const auto cmd = shell_profile_new("Command Prompt", "C:\\Windows\\system32\\cmd.exe", {});
  // The prompt to wrap comes from the session, then from the inherited environment, then from the
  // fallback $P$G. A session value that is present but empty counts as set, so it hides the
  // inherited $T$G below.
  EXPECT_EQ(shell_launch_for(cmd, {}, true, {}).env["PROMPT"], cmd_prompt_text("$P$G"));
  InheritedEnv inherited;
  inherited.prompt = "$T$G";
  EXPECT_EQ(shell_launch_for(cmd, {}, true, inherited).env["PROMPT"], cmd_prompt_text("$T$G"));
  EXPECT_EQ(shell_launch_for(cmd, {{"PROMPT", ""}}, true, inherited).env["PROMPT"],
            cmd_prompt_text(""));
  EXPECT_FALSE(shell_launch_for(cmd, {}, false, {}).env.contains("PROMPT"));
}

TEST(ShellLaunchFor, GivesBashItsPromptCommand) {
  const auto git_bash =
      shell_profile_new("Git Bash", "C:\\Program Files\\Git\\bin\\bash.exe", {"--login", "-i"});
  // The file name alone does not choose the command: this bash.exe is outside Git's folder and
  // gets the Other text, while sh.exe inside Git's folder gets none.
  const auto msys_bash = shell_profile_new("Bash", "C:\\msys64\\usr\\bin\\bash.exe", {});
  const auto bash = shell_profile_new("Bash", "/usr/bin/bash", {});
  const auto git_sh = shell_profile_new("sh", "C:\\Program Files\\Git\\bin\\sh.exe", {});

  auto env = shell_launch_for(git_bash, {}, true, {}).env;
  EXPECT_EQ(env["PROMPT_COMMAND"], *bash_prompt_command(ProgramKind::GitBash));
  EXPECT_NE(env["PROMPT_COMMAND"].find("builtin pwd -W"), std::string::npos);
  EXPECT_EQ(shell_launch_for(msys_bash, {}, true, {}).env["PROMPT_COMMAND"],
            *bash_prompt_command(ProgramKind::Other));
  for (const auto& none : {git_sh, shell_profile_new("Fish", "/usr/bin/fish", {}),
                           shell_profile_new("Zsh", "/usr/bin/zsh", {})}) {
    EXPECT_FALSE(shell_launch_for(none, {}, true, {}).env.contains("PROMPT_COMMAND")) << none.name;
  }
  EXPECT_FALSE(shell_launch_for(bash, {}, false, {}).env.contains("PROMPT_COMMAND"));

  // The integration's command goes first and the user's follows after "; ". The order matters
  // because the command reports $?, which "history -a" would already have overwritten.
  const std::string own = *bash_prompt_command(ProgramKind::Other);
  InheritedEnv inherited;
  inherited.prompt_command = "history -a";
  EXPECT_EQ(shell_launch_for(bash, {}, true, inherited).env["PROMPT_COMMAND"],
            own + "; history -a");
  // A blank session value still replaces the inherited "history -a", but adds nothing, so no
  // separator is left dangling at the end.
  EXPECT_EQ(
      shell_launch_for(bash, {{"PROMPT_COMMAND", " \t "}}, true, inherited).env["PROMPT_COMMAND"],
      own);
  EXPECT_EQ(shell_launch_for(bash, {{"PROMPT_COMMAND", "update_title"}}, true, inherited)
                .env["PROMPT_COMMAND"],
            own + "; update_title");
}

// The byte 0xff cannot occur in UTF-8, so PROMPT must come back empty although it is set. The
// environment belongs to the whole process, hence the unsetenv calls at the end, which keep these
// values out of later tests.
TEST(InheritedEnvFromProcess, TreatsNonUtf8ValuesAsUnset) {
  ::setenv("PROMPT", "$T\xff$G", 1);
  ::setenv("PROMPT_COMMAND", "history -a", 1);
  ::unsetenv("PSModulePath");
  const auto env = inherited_env_from_process();
  EXPECT_FALSE(env.prompt);
  EXPECT_EQ(env.prompt_command, "history -a");
  EXPECT_FALSE(env.ps_module_path);
  ::unsetenv("PROMPT");
  ::unsetenv("PROMPT_COMMAND");
}

std::string host_name() {
  // The zeroed buffer and the size one short of it keep the text terminated even if the name is
  // cut off. If the call fails, the result is an empty string.
  char buf[256] = {};
  ::gethostname(buf, sizeof buf - 1);
  return buf;
}

// The reports keep the order in which bash printed them. The raw text, escape sequences included,
// serves the status checks and the failure messages.
struct PromptOutput {
  std::vector<OscReport> reports;
  std::string stdout_text;
};

// Runs the prompt command in a real bash in `dir` after `before`, and reads back
// what the hook would see.
PromptOutput run_prompt_command(const fs::path& dir, const std::string& before,
                                const std::string& locale) {
  // ${PS1@P} is the prompt as bash draws it, with the link it carries.
  const std::string script =
      "cd -- \"$1\" || exit 99; " + before + "eval \"$PROMPT_COMMAND\"; printf %s \"${PS1@P}\"";
  // After the script, "bash" becomes $0 and the folder $1, so names with quotes or semicolons need
  // no escaping in the script. A bash started with -c does not run PROMPT_COMMAND by itself, hence
  // the eval. LC_ALL overrides any other locale setting.
  const auto result = testing::child_output(
      {"/bin/bash", "--norc", "--noprofile", "-c", script, "bash", dir.string()},
      {"PROMPT_COMMAND=" + *bash_prompt_command(ProgramKind::Other), "LANG=" + locale,
       "LC_ALL=" + locale});
  PromptOutput out;
  out.stdout_text = result.out;
  OscScanner scanner;
  const std::string host = host_name();
  scanner.scan(result.out, [&](std::string_view payload) {
    // The host name lets a folder report that names this machine pass as local. Payloads that
    // classify to nothing are skipped.
    if (auto r = classify_osc_payload(payload, host)) out.reports.push_back(std::move(*r));
  });
  return out;
}

TEST(BashPromptCommand, ReportsAnyFolderNameExactly) {
  char tmpl[] = "/tmp/bk-prompt-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  // If /tmp is a symbolic link, the real path is used from the start, so the folder bash reports
  // can equal the one compared.
  const fs::path root = fs::canonical(tmpl);
  // Each name breaks a careless encoding: an unescaped "a%41b" would be read back as "aAb", and
  // "%2F" as a slash.
  for (const std::string name :
       {"a%41b", "a b", "\u00e9", "100%", "q'x", "x;y", "%2F", "\u6f22\u5b57 \U0001F600", "~-._"}) {
    const fs::path dir = root / name;
    fs::create_directory(dir);
    for (const std::string locale : {"C.UTF-8", "C"}) {
      const auto out = run_prompt_command(dir, "", locale);
      ASSERT_EQ(out.reports.size(), 4u) << name << " " << locale << ": " << out.stdout_text;
      EXPECT_EQ(out.reports[0], OscReport(FolderReport{dir.string()})) << name << " " << locale;
      EXPECT_EQ(out.reports[1], OscReport(PromptMark(PromptStart{})));
      // The count is 1 every time because each run starts a new bash.
      EXPECT_EQ(out.reports[2], OscReport(PromptMark(PromptLink{1})));
      EXPECT_EQ(out.reports[3], OscReport(PromptMark(InputStart{})));
    }
  }
  fs::remove_all(root);
}

TEST(BashPromptCommand, ReportsTheStatusOnlyAfterACommandAndKeepsIt) {
  // This runs the prompt command twice and run_prompt_command adds a third run, which explains
  // link 3 below. Setting __bk_ran by hand plays the part of a command having run. It must come
  // before (exit 4), since an assignment sets $? to 0.
  const std::string script =
      "(exit 3); eval \"$PROMPT_COMMAND\"; echo \" rc=$?\"; printf %s \"${PS1@P}\"; "
      "__bk_ran=1; (exit 4); eval \"$PROMPT_COMMAND\"; echo \" rc=$?\"; "
      "printf %s \"${PS1@P}\"; ";
  const auto out = run_prompt_command("/", script, "C.UTF-8");
  std::vector<OscReport> marks;
  for (const auto& r : out.reports) {
    if (std::holds_alternative<PromptMark>(r)) marks.push_back(r);
  }
  // The first run reports no finish despite status 3, because __bk_ran was not set. The third has
  // none either, so the second run must have cleared the flag.
  const std::vector<OscReport> expected = {
      PromptMark(PromptStart{}),      PromptMark(PromptLink{1}), PromptMark(InputStart{}),
      PromptMark(CommandFinished{4}), PromptMark(PromptStart{}), PromptMark(PromptLink{2}),
      PromptMark(InputStart{}),       PromptMark(PromptStart{}), PromptMark(PromptLink{3}),
      PromptMark(InputStart{})};
  EXPECT_EQ(marks, expected) << out.stdout_text;
  EXPECT_NE(out.stdout_text.find(" rc=3"), std::string::npos);
  EXPECT_NE(out.stdout_text.find(" rc=4"), std::string::npos);
}

}  // namespace
}  // namespace brisklane::terminal
