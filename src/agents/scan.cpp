/*
 * Collects a project's agent files into one sorted list for display. scan_agent_config finds the
 * root, checks a fixed set of file names, then walks the rules, skills, commands and agents
 * folders. Only after that does it open the settings and MCP files it found, adding an entry per
 * hook group and per server. JSON passes through parse_json_capped, which limits size and depth
 * before building a tree. Missing or unreadable input yields no entry or an entry with less
 * detail, not an error.
 */
#include "agents/scan.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <system_error>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/utf8.hpp"
#include "fs/file_io.hpp"
#include "fs/local_path.hpp"
#include "fs/repo_root.hpp"

namespace brisklane::agents {
namespace {

namespace stdfs = std::filesystem;
using nlohmann::json;

// stat follows links, so a link to a regular file counts as one.
bool is_regular(const stdfs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool is_directory_entry(const stdfs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Accepts "a.md" and "a.MD". A name that is just ".md" has its dot at 0 and is refused.
bool has_md_extension(const stdfs::path& p) {
  const std::string name = p.filename().string();
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0 || name.size() - dot != 3) return false;
  const char a = name[dot + 1], b = name[dot + 2];
  return (a == 'm' || a == 'M') && (b == 'd' || b == 'D');
}

std::string text_of(const stdfs::path& p) {
  return base::to_valid_utf8(p.native());
}

// At most `limit` bytes of a regular file; nothing for any other kind.
std::optional<std::string> read_regular(const stdfs::path& file, std::size_t limit) {
  fs::FileRead read = fs::read_file_start(file, limit);
  if (!read.ok()) return std::nullopt;
  return std::move(read.data);
}

// U+0009 to U+000D and U+0085 are left alone because they are white space. The second group is the
// direction marks, which can make text display in another order than it is stored.
bool is_sanitized_away(char32_t c) {
  if (c <= 0x08 || (c >= 0x0E && c <= 0x1F) || (c >= 0x7F && c <= 0x84) || (c >= 0x86 && c <= 0x9F))
    return true;
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}

// Rejects nesting deeper than the limit before the real parse builds
// anything: the parser itself has no depth limit.
struct DepthCheck : nlohmann::json_sax<json> {
  std::size_t depth = 0;
  // 128 open levels pass; the 129th returns false, which stops the parse at once.
  bool push() { return ++depth <= kMaxJsonDepth; }
  bool pop() {
    --depth;
    return true;
  }
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return push(); }
  bool key(string_t&) override { return true; }
  bool end_object() override { return pop(); }
  bool start_array(std::size_t) override { return push(); }
  bool end_array() override { return pop(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }
};

// The pointer leads into the object and is valid only as long as that object is. Null covers a
// missing member, one that is not a string, and a value that is no object.
const std::string* text_member(const json& object, const char* name) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(name);
  return it != object.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
}

// Expects events that each hold an array of groups, each group with an optional matcher and its
// own "hooks" list. A group with matcher "Bash" and commands "a" and "b" in settings.json gives
// one entry, labelled with the event and "Bash", whose detail is "a; b (settings.json)".
void add_hooks(const AgentFile& settings, std::vector<AgentFile>& out) {
  std::optional<json> value = read_json_capped(settings.path);
  if (!value || !value->is_object()) return;
  auto hooks = value->find("hooks");
  if (hooks == value->end() || !hooks->is_object()) return;
  const std::string file_name = sanitize_text(text_of(settings.path.filename()));
  for (const auto& [event, groups] : hooks->items()) {
    if (!groups.is_array()) continue;
    for (const json& group : groups) {
      const std::string* matcher = text_member(group, "matcher");
      std::vector<std::string> texts;
      if (group.is_object()) {
        auto list = group.find("hooks");
        if (list != group.end() && list->is_array()) texts = parse_hooks(*list);
      }
      // parse_hooks gives a text for every item, so this passes over only groups whose list is
      // missing, empty or not an array.
      if (texts.empty()) continue;
      std::string joined;
      for (std::size_t i = 0; i < texts.size(); ++i) joined += (i ? "; " : "") + texts[i];
      AgentFile entry;
      entry.label = sanitize_text(matcher ? fmt::format("{} \u00b7 {}", event, *matcher) : event);
      entry.detail = fmt::format("{} ({})", one_line_excerpt(joined), file_name);
      entry.path = settings.path;
      entry.kind = AgentFileKind::Hook;
      out.push_back(std::move(entry));
    }
  }
}

// Each server entry keeps the path of the list file, since a server has no file of its own.
void add_mcp_servers(const AgentFile& list, std::vector<AgentFile>& out) {
  std::optional<json> value = read_json_capped(list.path);
  if (!value || !value->is_object()) return;
  auto servers = value->find("mcpServers");
  if (servers == value->end() || !servers->is_object()) return;
  for (const auto& [name, server] : servers->items())
    out.push_back(parse_mcp_server(name, server, list.path));
}

}  // namespace

std::string_view agent_file_kind_label(AgentFileKind kind) {
  switch (kind) {
    case AgentFileKind::Memory:
      return "Memory";
    case AgentFileKind::Instructions:
      return "Instructions";
    case AgentFileKind::Skill:
      return "Skill";
    case AgentFileKind::SlashCommand:
      return "Command";
    case AgentFileKind::Subagent:
      return "Subagent";
    case AgentFileKind::SettingsFile:
      return "Settings";
    case AgentFileKind::Hook:
      return "Hook";
    case AgentFileKind::Mcp:
      return "MCP";
    case AgentFileKind::McpServer:
      return "MCP server";
  }
  // Reached only by a value outside the enumerators. With no default case above, compilers can
  // warn when a new kind is not handled.
  return "";
}

std::vector<stdfs::path> sorted_folder_entries(const stdfs::path& folder) {
  std::vector<stdfs::path> out;
  if (!fs::is_local_path(folder)) return out;
  std::error_code ec;
  // With the error code, a folder that is missing or cannot be opened gives an empty list instead
  // of an exception.
  stdfs::directory_iterator it(folder, ec);
  if (ec) return out;
  for (; it != stdfs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    out.push_back(it->path());
  }
  // The system lists a folder in no fixed order; sorting makes repeated scans agree.
  std::sort(out.begin(), out.end());  // component by component, bytes
  return out;
}

void walk_agent_folder(const stdfs::path& folder, std::vector<stdfs::path>& collected,
                       unsigned depth) {
  // The starting folder is depth 0, so folders at depth 3 are still read and those at 4 are not.
  // This also ends the walk when links lead back to a parent folder.
  if (depth > 3) return;
  for (const stdfs::path& p : sorted_folder_entries(folder)) {
    if (!fs::is_local_path(p)) continue;
    if (is_directory_entry(p))
      walk_agent_folder(p, collected, depth + 1);
    else if (has_md_extension(p))
      collected.push_back(p);
  }
}

FrontMatter parse_front_matter(std::string_view raw) {
  // The views below all point into this repaired copy, so it has to outlive them; the returned
  // fields are strings of their own.
  const std::string text = base::to_valid_utf8(raw);
  FrontMatter out;
  std::string_view rest = text;
  auto next_line = [&rest]() -> std::optional<std::string_view> {
    if (rest.empty()) return std::nullopt;
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
  };
  const std::size_t first_end = rest.find('\n');
  // Without a line break there can be no block. The check also guarantees that the first
  // next_line() has a value to dereference.
  if (first_end == std::string_view::npos) return out;
  if (base::trim_unicode_space(*next_line()) != "---") return out;
  // Without a closing "---" line, the rest of the text is read as fields.
  while (auto line = next_line()) {
    if (base::trim_unicode_space(*line) == "---") break;
    // Splits at the first colon, so a value may hold more of them: description: "a: b" gives a: b.
    const std::size_t colon = line->find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view before = line->substr(0, colon);
    // An indented line belongs to a nested value.
    if (!before.empty() && base::is_unicode_space(base::decode_utf8_at(before, 0).code_point))
      continue;
    std::string_view value = base::trim_unicode_space(line->substr(colon + 1));
    while (!value.empty() && (value.front() == '"' || value.front() == '\''))
      value.remove_prefix(1);
    while (!value.empty() && (value.back() == '"' || value.back() == '\'')) value.remove_suffix(1);
    value = base::trim_unicode_space(value);
    // An empty value leaves the field as it was, while a repeated key with text replaces the
    // earlier one.
    if (value.empty()) continue;
    const std::string_view key = base::trim_unicode_space(before);
    if (key == "name") out.name = sanitize_text(value);
    if (key == "description") out.description = sanitize_text(value);
  }
  return out;
}

FrontMatter read_front_matter(const stdfs::path& file) {
  // The cut can fall inside a character; parse_front_matter repairs the text before reading it.
  std::optional<std::string> text = read_regular(file, 8192);
  return text ? parse_front_matter(*text) : FrontMatter{};
}

std::optional<json> parse_json_capped(std::string_view text) {
  // The size is checked first, so the passes below run over bounded text.
  if (text.size() > kMaxJsonBytes || !base::is_valid_utf8(text)) return std::nullopt;
  DepthCheck check;
  // The last argument demands that nothing but white space follows the value. This pass only
  // counts levels and keeps no data.
  if (!json::sax_parse(text, &check, json::input_format_t::json, true)) return std::nullopt;
  // With exceptions turned off, a failed parse returns a discarded value.
  json value = json::parse(text, nullptr, false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

std::optional<json> read_json_capped(const stdfs::path& file) {
  // One byte past the cap tells a file that grew after its size was checked.
  std::optional<std::string> text = read_regular(file, kMaxJsonBytes + 1);
  if (!text) return std::nullopt;
  return parse_json_capped(*text);
}

// Gives one text per array item, in order, so malformed items stay visible.
std::vector<std::string> parse_hooks(const json& hooks) {
  std::vector<std::string> out;
  if (!hooks.is_array()) return out;
  for (const json& hook : hooks) {
    if (!hook.is_object()) {
      out.emplace_back("(no command)");
      continue;
    }
    const std::string* type = text_member(hook, "type");
    // A hook without a type counts as a command. Type "x" gives "(x hook)".
    const std::string kind = type ? *type : "command";
    if (kind == "command") {
      const std::string* command = text_member(hook, "command");
      out.push_back(command ? *command : "(no command)");
    } else {
      out.push_back(fmt::format("({} hook)", kind));
    }
  }
  return out;
}

// A url wins over a command. Command "npx" with args "-y" and "srv" gives "runs: npx -y srv"; args
// that are not strings are left out. A value that is no object ends at "no command or url", as
// text_member returns null for it.
AgentFile parse_mcp_server(const std::string& name, const json& value,
                           const stdfs::path& list_file) {
  AgentFile entry;
  entry.label = sanitize_text(name);
  entry.path = list_file;
  entry.kind = AgentFileKind::McpServer;
  if (const std::string* url = text_member(value, "url")) {
    const std::string* type = text_member(value, "type");
    entry.detail = one_line_excerpt(fmt::format("{}: {}", type ? *type : "remote", *url));
  } else if (const std::string* command = text_member(value, "command")) {
    std::string line = *command;
    auto args = value.find("args");
    if (args != value.end() && args->is_array())
      for (const json& a : *args)
        if (a.is_string()) line += " " + a.get<std::string>();
    entry.detail = "runs: " + one_line_excerpt(line);
  } else {
    entry.detail = "no command or url";
  }
  return entry;
}

// Replaces characters one for one instead of dropping them, so their number stays the same and a
// reader sees that something was there.
std::string sanitize_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : base::decode_utf8(text))
    base::append_utf8(out, is_sanitized_away(c) ? U'\uFFFD' : c);
  return out;
}

std::string one_line_excerpt(std::string_view text) {
  const std::u32string chars = base::decode_utf8(sanitize_text(text));
  std::u32string joined;
  bool blank = false;
  for (char32_t c : chars) {
    if (base::is_unicode_space(c)) {
      // White space is only remembered here and written before the next visible character. Leading
      // and trailing runs therefore vanish: "  a \n b " becomes "a b".
      blank = !joined.empty();
      continue;
    }
    if (blank) joined.push_back(U' ');
    blank = false;
    joined.push_back(c);
  }
  // Counts code points, not bytes, so the cut cannot split a UTF-8 sequence. 201 characters become
  // the first 200 and the ellipsis.
  if (joined.size() <= 200) return base::encode_utf8(joined);
  return base::encode_utf8(std::u32string_view(joined).substr(0, 200)) + "\u2026";
}

ProjectContext scan_agent_config(const stdfs::path& folder) {
  const fs::RepoRoot found = fs::find_repo_root(folder);
  ProjectContext out;
  out.root = found.root;
  out.is_repository = found.is_repository;
  const stdfs::path& root = found.root;
  const stdfs::path claude = root / ".claude";
  std::vector<AgentFile>& entries = out.entries;

  struct Fixed {
    const char* name;
    AgentFileKind kind;
  };
  for (const Fixed& f : {Fixed{"CLAUDE.md", AgentFileKind::Memory},
                         Fixed{".claude/CLAUDE.md", AgentFileKind::Memory},
                         Fixed{"CLAUDE.local.md", AgentFileKind::Memory},
                         Fixed{"AGENTS.md", AgentFileKind::Instructions},
                         Fixed{".claude/settings.json", AgentFileKind::SettingsFile},
                         Fixed{".claude/settings.local.json", AgentFileKind::SettingsFile},
                         Fixed{".mcp.json", AgentFileKind::Mcp}}) {
    const stdfs::path p = root / f.name;
    // A name that does not exist fails is_regular and gets no entry.
    if (fs::is_local_path(p) && is_regular(p)) entries.push_back({f.name, p, std::nullopt, f.kind});
  }

  std::vector<stdfs::path> rules;
  walk_agent_folder(claude / "rules", rules, 0);
  for (const stdfs::path& p : rules) {
    // The label is the path seen from the root, such as ".claude/rules/a.md"; the full path serves
    // when no such form exists or it would start with "..".
    const stdfs::path rel = p.lexically_relative(root);
    const bool under = !rel.empty() && *rel.begin() != "..";
    std::string label = text_of(under ? rel : p);
    std::replace(label.begin(), label.end(), '\\', '/');
    entries.push_back({std::move(label), p, std::nullopt, AgentFileKind::Memory});
  }

  // Looks exactly one level down. A stray file among the skill folders drops out, because no
  // SKILL.md can exist below a file.
  for (const stdfs::path& dir : sorted_folder_entries(claude / "skills")) {
    const stdfs::path skill = dir / "SKILL.md";
    if (!fs::is_local_path(skill) || !is_regular(skill)) continue;
    FrontMatter fm = read_front_matter(skill);
    entries.push_back(
        {fm.name ? *fm.name : text_of(dir.stem()), skill, fm.description, AgentFileKind::Skill});
  }

  for (const auto& [name, kind] : {std::pair{"commands", AgentFileKind::SlashCommand},
                                   std::pair{"agents", AgentFileKind::Subagent}}) {
    std::vector<stdfs::path> files;
    walk_agent_folder(claude / name, files, 0);
    for (const stdfs::path& p : files) {
      FrontMatter fm = read_front_matter(p);
      const std::string stem = text_of(p.stem());
      // A command is named after its file, so review.md becomes "/review" whatever its front
      // matter says. A subagent prefers the name given there.
      std::string label = kind == AgentFileKind::SlashCommand ? "/" + stem : fm.name.value_or(stem);
      entries.push_back({std::move(label), p, fm.description, kind});
    }
  }

  // Gathered apart because the loop holds references into entries, and growing that vector could
  // invalidate them.
  std::vector<AgentFile> found_inside;
  for (const AgentFile& entry : entries) {
    if (entry.kind == AgentFileKind::SettingsFile) add_hooks(entry, found_inside);
    if (entry.kind == AgentFileKind::Mcp) add_mcp_servers(entry, found_inside);
  }
  entries.insert(entries.end(), std::make_move_iterator(found_inside.begin()),
                 std::make_move_iterator(found_inside.end()));
  // Kinds compare by their enum values, so renumbering them reorders the list. Entries of equal
  // kind and label keep the order they were found in: hooks from settings.json stay before those
  // from settings.local.json.
  std::stable_sort(entries.begin(), entries.end(), [](const AgentFile& a, const AgentFile& b) {
    if (a.kind != b.kind) return a.kind < b.kind;
    return a.label < b.label;
  });
  return out;
}

}  // namespace brisklane::agents
