/*
 * Finds the agent programs, reads their version text and builds the commands that start them.
 * find_agents_job works from one snapshot of the environment, looks up each kind in order and
 * probes only the programs it found. The launch functions come later and turn a path into a
 * program with arguments, or into a failure with text to show. The windows namespace works on
 * strings alone and has the file check passed in, so it needs no Windows file system.
 */
#include "agents/tools.hpp"

#include <cstdlib>

#include <fmt/format.h>

#include "base/ascii.hpp"
#include "base/utf8.hpp"
#include "fs/find_on_path.hpp"

namespace brisklane::agents {

std::string_view agent_kind_name(AgentKind kind) {
  return kind == AgentKind::Codex ? "Codex" : "Claude Code";
}

std::string_view agent_program_name(AgentKind kind) {
  return kind == AgentKind::Codex ? "codex" : "claude";
}

std::string_view agent_branch_prefix(AgentKind kind) {
  return kind == AgentKind::Codex ? "agent/codex" : "agent/claude";
}

AgentSearchEnv agent_search_env_from_process() {
  AgentSearchEnv env;
  // getenv gives null for an unset variable, which leaves the field absent; a variable set to
  // nothing becomes an empty string instead.
  if (const char* p = std::getenv("PATH")) env.path = p;
  if (const char* h = std::getenv("HOME")) env.home = h;
  return env;
}

std::optional<std::filesystem::path> search_dirs_for_cli(AgentKind kind, std::string_view dirs) {
  return fs::find_on_path(agent_program_name(kind), std::string(dirs));
}

std::optional<std::filesystem::path> find_agent_cli(AgentKind kind, const AgentSearchEnv& env) {
  if (env.path)
    if (auto found = search_dirs_for_cli(kind, *env.path)) return found;
  // With an empty HOME the folders below would turn into relative paths such as `.local/bin`.
  if (!env.home || env.home->empty()) return std::nullopt;
  const std::filesystem::path home(*env.home);
  for (const std::filesystem::path& folder : {home / ".local" / "bin", home / "bin"})
    if (auto found = search_dirs_for_cli(kind, folder.native())) return found;
  return std::nullopt;
}

std::optional<std::filesystem::path> find_agent_cli(AgentKind kind) {
  return find_agent_cli(kind, agent_search_env_from_process());
}

base::Result<std::string> version_from_output(int exit_code, std::string_view output) {
  using R = base::Result<std::string>;
  if (exit_code != 0) {
    // Seen as unsigned, a negative code has its top bit set and is shown in hex: -1 gives
    // 0xffffffff, while 3 gives `exit code: 3`.
    const auto code = static_cast<std::uint32_t>(exit_code);
    const std::string shown =
        (code & 0x80000000u) ? fmt::format("0x{:08x}", code) : fmt::format("exit code: {}", code);
    return R::failure(fmt::format("--version failed ({})", shown));
  }
  // The output is judged as a whole: one invalid byte anywhere leads to "no version output", even
  // after a good first line.
  if (base::is_valid_utf8(output)) {
    std::string_view rest = output;
    while (!rest.empty()) {
      const std::size_t end = rest.find('\n');
      std::string_view line = rest.substr(0, end);
      // Without a newline the rest becomes empty and the loop ends after this line. For "\n 1.2
      // \n" the first pass sees a blank line and the second returns "1.2".
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
      line = base::trim_unicode_space(line);
      if (!line.empty()) return std::string(line);
    }
  }
  return R::failure("no version output");
}

std::vector<AgentInstall> find_agents_job(const AgentSearchEnv& env) {
  std::vector<AgentInstall> out;
  for (AgentKind kind : kAgentKinds) {
    AgentInstall install{kind, find_agent_cli(kind, env), std::nullopt};
    if (install.path)
      install.version = probe_agent_version(*install.path, std::chrono::seconds(20));
    // A kind that was not found is listed too, with path and version both absent.
    out.push_back(std::move(install));
  }
  return out;
}

std::vector<AgentInstall> find_agents_job() {
  return find_agents_job(agent_search_env_from_process());
}

base::Result<LaunchCommand> agent_launch_command(const std::filesystem::path& program) {
  if (!program.is_absolute())
    return base::Result<LaunchCommand>::failure(fmt::format(
        "not started: {} is not an absolute path", base::to_valid_utf8(program.native())));
  // The program keeps its native bytes; only the error text above is converted to UTF-8.
  return LaunchCommand{program.native(), {}};
}

namespace windows {

// `"C:\a;b";D:\c` gives `C:\a;b` and `D:\c`. Empty entries are kept, so an empty list gives one
// empty entry, and an unclosed quote runs to the end of the list.
std::vector<std::string> split_search_path(std::string_view list) {
  std::vector<std::string> out;
  std::string current;
  bool quoted = false;
  for (char c : list) {
    if (c == '"') {
      quoted = !quoted;
    } else if (c == ';' && !quoted) {
      out.push_back(std::move(current));
      // A moved-from string has an unspecified value, so it is emptied before the next entry.
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  out.push_back(std::move(current));
  return out;
}

namespace {
bool is_separator(char c) {
  return c == '\\' || c == '/';
}
bool is_ascii_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
}  // namespace

// `C:tool` and `\tool` are both refused, since they depend on the current folder or drive.
bool is_absolute(std::string_view entry) {
  if (entry.size() >= 3 && is_ascii_letter(entry[0]) && entry[1] == ':' && is_separator(entry[2]))
    return true;
  // \\server\share\..., \\?\..., \\.\...: a prefix that carries its own root.
  return entry.size() >= 3 && is_separator(entry[0]) && is_separator(entry[1]) &&
         !is_separator(entry[2]);
}

std::optional<std::string> search_dirs_for_cli(
    AgentKind kind, std::string_view list,
    const std::function<bool(const std::string&)>& is_regular_file) {
  for (const std::string& folder : split_search_path(list)) {
    // This also drops empty entries, so back() below has a character to read.
    if (!is_absolute(folder)) continue;
    // Suffixes are tried within one folder before the next: a .bat in an earlier folder beats an
    // .exe in a later one.
    for (std::string_view suffix : {"exe", "cmd", "bat"}) {
      std::string candidate = folder;
      if (!is_separator(candidate.back())) candidate.push_back('\\');
      candidate += fmt::format("{}.{}", agent_program_name(kind), suffix);
      if (is_regular_file(candidate)) return candidate;
    }
  }
  return std::nullopt;
}

base::Result<LaunchCommand> agent_launch_command(std::string_view program) {
  std::string text = base::to_valid_utf8(program);
  std::size_t name_at = text.find_last_of("\\/");
  name_at = name_at == std::string::npos ? 0 : name_at + 1;
  const std::string_view name = std::string_view(text).substr(name_at);
  bool batch = false;
  const std::size_t dot = name.rfind('.');
  // A dot at the start belongs to the name, so a file called just `.bat` has no extension and is
  // not a batch file.
  if (name != ".." && dot != std::string_view::npos && dot != 0) {
    const std::string_view ext = name.substr(dot + 1);
    if (ext.size() == 3) {
      const std::string e = base::ascii_lower(ext);
      batch = e == "bat" || e == "cmd";
    }
  }
  if (!batch) return LaunchCommand{std::move(text), {}};
  // The whole path is checked, folders included: `C:\a&b\claude.cmd` is refused, while
  // `C:\a&b\claude.exe` has already returned above because cmd.exe takes no part in it.
  for (char c : text) {
    if (std::string_view("&|<>^%!\"").find(c) != std::string_view::npos)
      return base::Result<LaunchCommand>::failure(fmt::format(
          "not started: the path {} contains '{}', which cmd.exe treats as a command character",
          text, c));
  }
  return LaunchCommand{"cmd.exe", {"/d", "/c", std::move(text)}};
}

}  // namespace windows

}  // namespace brisklane::agents
