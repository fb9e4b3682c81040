#pragma once

// What a shell is started with: the environment the session gives it and the
// prompt integration for its kind, which makes the shell report its folder, its
// prompts and each command's status through escape sequences. Only the
// environment and the arguments are used; the user's files are never touched.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/version.hpp"
#include "terminal/shell.hpp"

namespace brisklane::terminal {

inline constexpr std::string_view kTermProgram = base::kProductName;
inline constexpr std::string_view kTermProgramVersion = base::kVersion;

inline constexpr std::string_view kNoShellFoundMessage = "no supported shell found on PATH";
inline constexpr std::string_view kEventLoopFailedMessage = "failed to create PTY event loop";
std::string shell_start_failed_message(std::string_view program);

// Characters that bound a word for word-wise selection and movement.
inline constexpr std::string_view kWordSeparators = ",\u2502`|:\"' ()[]{}<>\t";

// True for a program whose file name is bash (or bash.exe), in any letter case.
bool is_bash_program(std::string_view program);

// The bash prompt command with "{cwd}" standing for the folder report.
std::string_view bash_prompt_template();
// The folder report that replaces "{cwd}" for the kind; nothing for kinds
// without a bash integration.
std::optional<std::string_view> bash_folder_report(ProgramKind kind);
// The full prompt command for a bash of this kind; nothing when it gets none.
std::optional<std::string> bash_prompt_command(ProgramKind kind);

// The cmd PROMPT value that wraps the user's own prompt.
std::string cmd_prompt_text(std::string_view user_prompt);

// The PowerShell integration as the one-line argument after "-Command".
const std::string& powershell_integration_script();

// Values read from the application's own environment; a value that is not valid
// UTF-8 counts as unset.
struct InheritedEnv {
  std::optional<std::string> ps_module_path;
  std::optional<std::string> prompt;
  std::optional<std::string> prompt_command;
};
InheritedEnv inherited_env_from_process();

using EnvMap = std::map<std::string, std::string>;

// The argument vector and the variables a shell is started with.
struct ShellLaunch {
  std::vector<std::string> args;
  EnvMap env;
};

// `options_env` is the session's extra environment; the result holds it with the
// terminal's own variables and, when `shell_integration` is on, the integration
// for the profile's kind.
ShellLaunch shell_launch_for(const ShellProfile& profile, EnvMap options_env,
                             bool shell_integration, const InheritedEnv& inherited);

}  // namespace brisklane::terminal
