#pragma once

// What a pane runs: shell profiles, the kind of program they start, and the
// search for installed shells.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brisklane::terminal {

enum class ProgramKind : std::uint8_t {
  PowerShell = 0,
  Cmd = 1,
  Other = 2,
  Fish = 3,
  GitBash = 4,
  Wsl = 5,
  Remote = 6,
};

struct ShellProfile {
  std::string name;
  std::string program;
  std::vector<std::string> args;
  ProgramKind kind = ProgramKind::Other;

  bool operator==(const ShellProfile&) const = default;
};

// The kind always follows from the program path.
ShellProfile shell_profile_new(std::string name, std::string program,
                               std::vector<std::string> args);

// Decides the kind from the file name (and, for bash and sh, from the folders),
// accepting both separators and any letter case.
ProgramKind program_kind(std::string_view program);

// What shell detection reads from the environment; injectable for tests.
struct ShellSearchEnv {
  std::optional<std::string> path;   // PATH
  std::optional<std::string> shell;  // SHELL, the user's login shell
};
ShellSearchEnv shell_search_env_from_process();

// At most this many shells are offered.
inline constexpr std::size_t kMaxDetectedShells = 5;

// The user's login shell first, then bash, zsh, fish, pwsh and sh from PATH;
// one entry per real file and per display name.
std::vector<ShellProfile> detect_shells();
std::vector<ShellProfile> detect_shells(const ShellSearchEnv& env);

// The PSModulePath a Windows PowerShell child must get so that it does not load
// PowerShell 7's modules; nothing when the inherited value can stay.
std::optional<std::string> ps_module_path_for(std::string_view program,
                                              const std::optional<std::string>& current);

}  // namespace brisklane::terminal
