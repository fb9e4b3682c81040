#pragma once
// A project's agent configuration, as the AI Workspace panel lists it:
// instruction files, the .claude folder (rules, skills, commands, subagents,
// settings with their hooks) and the MCP server list. Only reads; whatever
// cannot be read is left out.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace brisklane::agents {

// In display order.
enum class AgentFileKind : std::uint8_t {
  Memory = 0,
  Instructions = 1,
  Skill = 2,
  SlashCommand = 3,
  Subagent = 4,
  SettingsFile = 5,
  Hook = 6,
  Mcp = 7,
  McpServer = 8,
};

// "Memory", "Instructions", "Skill", "Command", "Subagent", "Settings",
// "Hook", "MCP", "MCP server".
std::string_view agent_file_kind_label(AgentFileKind kind);

struct AgentFile {
  std::string label;
  std::filesystem::path path;  // the file the entry comes from
  std::optional<std::string> detail;
  AgentFileKind kind = AgentFileKind::Memory;
  bool operator==(const AgentFile&) const = default;
};

struct ProjectContext {
  std::filesystem::path root;  // the repository root, else the folder scanned
  std::vector<AgentFile> entries;
  bool is_repository = false;
};

struct FrontMatter {
  std::optional<std::string> name;
  std::optional<std::string> description;
  bool operator==(const FrontMatter&) const = default;
};

// Blocking; for job threads.
ProjectContext scan_agent_config(const std::filesystem::path& folder);

// Markdown files below `folder`, depth first, each folder sorted, down to
// three levels below the one named.
void walk_agent_folder(const std::filesystem::path& folder,
                       std::vector<std::filesystem::path>& collected, unsigned depth);
std::vector<std::filesystem::path> sorted_folder_entries(const std::filesystem::path& folder);

// Only regular files are read (a FIFO or a device would block or never
// end), without blocking, and only their first 8192 bytes.
FrontMatter read_front_matter(const std::filesystem::path& file);
FrontMatter parse_front_matter(std::string_view text);

inline constexpr std::size_t kMaxJsonBytes = 524288;
inline constexpr std::size_t kMaxJsonDepth = 128;
// A regular file of at most 512 KiB, valid UTF-8, one JSON value nested at
// most 128 deep; else nothing.
std::optional<nlohmann::json> read_json_capped(const std::filesystem::path& file);
std::optional<nlohmann::json> parse_json_capped(std::string_view text);

std::vector<std::string> parse_hooks(const nlohmann::json& hooks);
AgentFile parse_mcp_server(const std::string& name, const nlohmann::json& value,
                           const std::filesystem::path& list_file);

// Control and bidirectional formatting characters become U+FFFD.
std::string sanitize_text(std::string_view text);
// Sanitised, white space runs made single blanks, at most 200 characters
// and "…".
std::string one_line_excerpt(std::string_view text);

}  // namespace brisklane::agents
