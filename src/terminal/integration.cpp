/*
 * Builds the arguments and environment that start a shell so that its prompt reports prompt marks
 * and the current folder as escape sequences. shell_launch_for first sets the variables that
 * describe the terminal, then adds a hook by shell kind: a start-up script for PowerShell, PROMPT
 * for cmd, PROMPT_COMMAND for bash. The user's own prompt is wrapped or run after the hook instead
 * of being replaced, and a prompt set in the session options wins over an inherited one.
 */
#include "terminal/integration.hpp"

#include <array>
#include <cstdlib>

#include "base/ascii.hpp"
#include "base/utf8.hpp"
#include "terminal/text_scan.hpp"

namespace brisklane::terminal {

namespace {

// The prompt link that marks the prompt's cells opens inside PS1, not in the
// printf: readline draws PS1 again after a resize, and the link must come back
// with it or the redrawn prompt row loses its mark.
constexpr std::string_view kBashTemplate =
    R"sh(__bk_s=$?; if [ -n "$__bk_ran" ]; then printf '\e]133;D;%s\e\\' "$__bk_s"; fi; __bk_ran=; {cwd}; __bk_n=$((__bk_n+1)); printf '\e]133;A\e\\'; if [ -z "$__bk_ps" ]; then __bk_ps=1; PS1='\[\e]8;;brisklane-prompt:${__bk_n}\e\\\]'"$PS1"'\[\e]8;;\e\\\e]133;B\e\\\]'; PS0='\e]8;;\e\\\e]133;C;bk=$((__bk_ran=1))\e\\'"$PS0"; fi; __bk_ret() { return "$1"; }; __bk_ret "$__bk_s")sh";

// pwd -W prints the folder in Windows form, and builtin bypasses a shell function named pwd.
constexpr std::string_view kGitBashFolderReport =
    R"sh(printf '\e]9;9;'; builtin pwd -W; printf '\e\\')sh";

// The folder goes out percent-encoded: the reader decodes %XX, so a folder whose
// name holds a '%' must not reach it raw. Every byte outside the unreserved set
// and '/' is encoded; the C locale makes bash walk the path byte by byte.
constexpr std::string_view kOsc7FolderReport =
    R"sh(__bk_enc() { local LC_ALL=C s="$1" o= c i; for ((i=0; i<${#s}; i++)); do c=${s:i:1}; case "$c" in [A-Za-z0-9/._~-]) o+=$c;; *) printf -v c '%%%02X' "'$c"; o+=$c;; esac; done; __bk_u=$o; }; __bk_enc "$PWD"; printf '\e]7;file://%s%s\e\\' "${HOSTNAME}" "$__bk_u")sh";

// The lines are joined with spaces into one, so statements need their semicolons and a # comment
// would swallow the rest. The prompt saves $? and $LASTEXITCODE before other statements can change
// them, and restores the latter before calling the user's prompt. A command is noticed through the
// wrapped PSConsoleHostReadLine or, failing that, a new history id. Wrapping is tried at each
// prompt until that function exists. In PlainText rendering the prompt is written straight to the
// console, since returned escapes would be stripped.
constexpr std::array<std::string_view, 42> kPowerShellLines = {
    R"ps($global:__BrisklanePrompt = $function:prompt;)ps",
    R"ps($global:__BrisklaneN = 0;)ps",
    R"ps($global:__BrisklaneRan = $false;)ps",
    R"ps($global:__BrisklaneHist = [int](Get-History -Count 1 | % Id);)ps",
    R"ps(function global:__BrisklaneEscape([string]$s) {)ps",
    R"ps([regex]::Replace($s, '[\\\x00-\x1f\x7f;]', { param($m) if ($m.Value -eq '\') { '\\' } else { '\x{0:x2}' -f [int][char]$m.Value } }))ps",
    R"ps(};)ps",
    R"ps(function global:prompt {)ps",
    R"ps($ok = $global:?;)ps",
    R"ps($code = $global:LASTEXITCODE;)ps",
    R"ps($e = [char]27;)ps",
    R"ps($out = '';)ps",
    R"ps($h = Get-History -Count 1;)ps",
    R"ps($hid = [int]($h | % Id);)ps",
    R"ps($new = $hid -ne $global:__BrisklaneHist;)ps",
    R"ps($global:__BrisklaneHist = $hid;)ps",
    R"ps(if ($global:__BrisklaneRan -or $new) {)ps",
    R"ps(if (-not $global:__BrisklaneRan) { $out += "$e]633;E;" + (__BrisklaneEscape $h.CommandLine) + "$e\$e]133;C$e\" };)ps",
    R"ps($global:__BrisklaneRan = $false;)ps",
    R"ps($c = if ($ok) { 0 } elseif ($code) { $code } else { 1 };)ps",
    R"ps($out += "$e]133;D;$c$e\")ps",
    R"ps(};)ps",
    R"ps(if (-not $global:__BrisklaneReadLine -and (Test-Path Function:\PSConsoleHostReadLine)) {)ps",
    R"ps($global:__BrisklaneReadLine = $function:PSConsoleHostReadLine;)ps",
    R"ps(function global:PSConsoleHostReadLine {)ps",
    R"ps($line = & $global:__BrisklaneReadLine;)ps",
    R"ps(if ($line -and $line.Trim()) {)ps",
    R"ps($global:__BrisklaneRan = $true;)ps",
    R"ps($x = [char]27;)ps",
    R"ps([Console]::Write("$x]633;E;" + (__BrisklaneEscape $line) + "$x\$x]133;C$x\"))ps",
    R"ps(};)ps",
    R"ps($line)ps",
    R"ps(})ps",
    R"ps(};)ps",
    R"ps($l = $executionContext.SessionState.Path.CurrentLocation;)ps",
    R"ps(if ($l.Provider.Name -eq 'FileSystem') { $out += "$e]9;9;$($l.ProviderPath)$e\" };)ps",
    R"ps($global:__BrisklaneN++;)ps",
    R"ps($global:LASTEXITCODE = $code;)ps",
    R"ps($p = & $global:__BrisklanePrompt;)ps",
    R"ps($s = $out + "$e]133;A$e\$e]8;;brisklane-prompt:$($global:__BrisklaneN)$e\" + $p + "$e]8;;$e\$e]133;B$e\";)ps",
    R"ps(if ($PSStyle -and $PSStyle.OutputRendering -eq 'PlainText') { [Console]::Write($s); "$e[0m" } else { $s })ps",
    R"ps(})ps",
};

// Unset and ill-formed values both give nullopt, while a variable set to nothing gives an empty
// string. The copy matters, as later environment changes may invalidate the pointer.
std::optional<std::string> getenv_utf8(const char* name) {
  const char* v = std::getenv(name);
  if (!v || !text::is_valid_utf8(v)) return std::nullopt;
  return std::string(v);
}

}  // namespace

std::string shell_start_failed_message(std::string_view program) {
  return "failed to start shell '" + std::string(program) + "'";
}

bool is_bash_program(std::string_view program) {
  const auto slash = program.find_last_of("/\\");
  // Either slash ends the folder part, so "C:\Git\bin\BASH.EXE" compares as "bash.exe".
  const std::string name =
      base::ascii_lower(slash == std::string_view::npos ? program : program.substr(slash + 1));
  return name == "bash" || name == "bash.exe";
}

std::string_view bash_prompt_template() {
  return kBashTemplate;
}

std::optional<std::string_view> bash_folder_report(ProgramKind kind) {
  if (kind == ProgramKind::GitBash) return kGitBashFolderReport;
  if (kind == ProgramKind::Other) return kOsc7FolderReport;
  return std::nullopt;
}

std::optional<std::string> bash_prompt_command(ProgramKind kind) {
  const auto report = bash_folder_report(kind);
  if (!report) return std::nullopt;
  std::string command(kBashTemplate);
  // The template must contain this placeholder, or replace would throw on npos; 5 is its length.
  // The template puts a semicolon after it, so a folder report must not end with one.
  const auto at = command.find("{cwd}");
  command.replace(at, 5, *report);
  return command;
}

// cmd expands $e to ESC and $P to the current folder each time it draws the prompt, so this fixed
// string still follows folder changes. The user's prompt sits inside the link that marks the
// prompt's cells.
std::string cmd_prompt_text(std::string_view user_prompt) {
  std::string out = "$e]9;9;$P$e\\$e]133;A$e\\$e]8;;brisklane-prompt:$e\\";
  out.append(user_prompt);
  out.append("$e]8;;$e\\$e]133;B$e\\");
  return out;
}

const std::string& powershell_integration_script() {
  // Built once, on first use; the returned reference stays valid until the program exits.
  static const std::string script = [] {
    std::string s;
    for (const auto line : kPowerShellLines) {
      if (!s.empty()) s.push_back(' ');
      s.append(base::trim_unicode_space(line));
    }
    return s;
  }();
  return script;
}

InheritedEnv inherited_env_from_process() {
  InheritedEnv env;
  env.ps_module_path = getenv_utf8("PSModulePath");
  env.prompt = getenv_utf8("PROMPT");
  env.prompt_command = getenv_utf8("PROMPT_COMMAND");
  return env;
}

ShellLaunch shell_launch_for(const ShellProfile& profile, EnvMap options_env,
                             bool shell_integration, const InheritedEnv& inherited) {
  ShellLaunch launch;
  launch.args = profile.args;
  launch.env = std::move(options_env);
  auto& env = launch.env;

  // An inherited TERM belongs to whatever started the application, not to this
  // terminal; only the session's own options may override it.
  env.try_emplace("TERM", "xterm-256color");
  env.try_emplace("COLORTERM", "truecolor");
  // Plain assignment, unlike try_emplace above: these two replace values from the session's
  // options.
  env["TERM_PROGRAM"] = std::string(kTermProgram);
  env["TERM_PROGRAM_VERSION"] = std::string(kTermProgramVersion);

  std::optional<std::string> module_path = inherited.ps_module_path;
  // The options' value takes the place of the inherited one before ps_module_path_for sees it.
  if (const auto it = env.find("PSModulePath"); it != env.end()) module_path = it->second;
  if (auto value = ps_module_path_for(profile.program, module_path)) {
    env["PSModulePath"] = std::move(*value);
  }

  if (!shell_integration) return launch;

  switch (profile.kind) {
    case ProgramKind::PowerShell:
      launch.args.push_back("-NoExit");
      launch.args.push_back("-Command");
      // Must stay the last argument, because PowerShell takes everything after -Command as part of
      // the command.
      launch.args.push_back(powershell_integration_script());
      break;
    case ProgramKind::Cmd: {
      // cmd's own default prompt, used when neither the options nor the inherited environment sets
      // one.
      std::string user = "$P$G";
      if (const auto it = env.find("PROMPT"); it != env.end()) {
        user = it->second;
      } else if (inherited.prompt) {
        user = *inherited.prompt;
      }
      env["PROMPT"] = cmd_prompt_text(user);
      break;
    }
    case ProgramKind::Other:
    case ProgramKind::GitBash: {
      // The kind Other also covers shells that are not bash; they keep the variables set above and
      // get no hook.
      if (!is_bash_program(profile.program)) break;
      // Both kinds in this case have a folder report, so the optional holds a value.
      std::string command = *bash_prompt_command(profile.kind);
      std::optional<std::string> existing = inherited.prompt_command;
      if (const auto it = env.find("PROMPT_COMMAND"); it != env.end()) existing = it->second;
      if (existing && !base::trim_unicode_space(*existing).empty()) {
        // The user's command must come second: the template reads $? in its first statement, and
        // its last one sets $? back, so the user's command still sees the status of the command
        // line just run.
        command += "; ";
        command += *existing;
      }
      env["PROMPT_COMMAND"] = std::move(command);
      break;
    }
    case ProgramKind::Fish:
    case ProgramKind::Wsl:
    case ProgramKind::Remote:
      break;
  }
  return launch;
}

}  // namespace brisklane::terminal
