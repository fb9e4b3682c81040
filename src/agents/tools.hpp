#pragma once
// The agent tools themselves: which ones there are, finding a tool's program,
// asking it for its version and the command line that starts it in a pane.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace brisklane::agents {

enum class AgentKind : std::uint8_t { Claude = 0, Codex = 1 };

// In the order the kinds are probed and listed.
inline constexpr AgentKind kAgentKinds[] = {AgentKind::Claude, AgentKind::Codex};

// "Claude Code" or "Codex": the kind's text wherever it is shown.
std::string_view agent_kind_name(AgentKind kind);
// "claude" or "codex": the program's file name.
std::string_view agent_program_name(AgentKind kind);
// "agent/claude" or "agent/codex": the prefix of its worktree branches.
std::string_view agent_branch_prefix(AgentKind kind);

struct AgentInstall {
  AgentKind kind = AgentKind::Claude;
  std::optional<std::filesystem::path> path;  // absent when not found
  // Present exactly when `path` is: the version text, or why there is none.
  std::optional<base::Result<std::string>> version;
};

// What the lookup reads from the environment; injectable for tests.
struct AgentSearchEnv {
  std::optional<std::string> path;  // PATH
  std::optional<std::string> home;  // HOME; empty counts as unset
};
AgentSearchEnv agent_search_env_from_process();

// The kind's program on the search path (absolute entries only; see
// fs::find_on_path), else in $HOME/.local/bin, else in $HOME/bin: the
// per-user folders a login profile adds to PATH, which a window started from
// a desktop menu often lacks. A match is a regular file, links followed,
// that we may execute. Blocking.
std::optional<std::filesystem::path> find_agent_cli(AgentKind kind, const AgentSearchEnv& env);
std::optional<std::filesystem::path> find_agent_cli(AgentKind kind);
// The kind's program in the folders of a PATH-style list.
std::optional<std::filesystem::path> search_dirs_for_cli(AgentKind kind, std::string_view dirs);

// The version text from what "--version" printed and how it ended: the first
// non-blank line, trimmed; else "no version output". A non-zero exit is
// "--version failed (exit code: N)" whatever was printed.
base::Result<std::string> version_from_output(int exit_code, std::string_view output);

// Runs `program --version` (argument vector, no shell, stdin from /dev/null,
// a process group of its own) and reads the version. The limit bounds the
// whole run; the group is killed when it passes ("no answer within N s").
// At most 64 KiB of output is kept; the rest is read and dropped. Blocking;
// for job threads.
base::Result<std::string> probe_agent_version(const std::filesystem::path& program,
                                              std::chrono::nanoseconds limit);

// Looks up and probes claude, then codex.
std::vector<AgentInstall> find_agents_job(const AgentSearchEnv& env);
std::vector<AgentInstall> find_agents_job();

struct LaunchCommand {
  std::string program;
  std::vector<std::string> args;
  bool operator==(const LaunchCommand&) const = default;
};

// The command that starts an agent in a pane: the absolute program itself,
// no arguments. A relative path is refused: a pane starts in the agent's
// folder, where a relative name would find some other program.
base::Result<LaunchCommand> agent_launch_command(const std::filesystem::path& program);

// Windows forms of the search and the launch, as pure text rules, for
// settings and sessions carried over from Windows.
namespace windows {
// PATH entries split on ';', with '"' toggling quoting (and dropped).
std::vector<std::string> split_search_path(std::string_view list);
// A drive letter with ":\" (or ":/"), or a UNC/device prefix with a root.
bool is_absolute(std::string_view entry);
// The first of folder\name.exe, .cmd, .bat over the absolute folders that
// `is_regular_file` accepts.
std::optional<std::string> search_dirs_for_cli(
    AgentKind kind, std::string_view list,
    const std::function<bool(const std::string&)>& is_regular_file);
// A batch file runs through cmd.exe, and is refused when its path holds a
// character cmd.exe would act on.
base::Result<LaunchCommand> agent_launch_command(std::string_view program);
}  // namespace windows

}  // namespace brisklane::agents
