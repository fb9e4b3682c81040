#pragma once
// Prompt templates: Markdown files with an optional front matter and
// {{variables}}, plus the built-in ones. Pure text work except for the
// folder load, which blocks and belongs on a background thread.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brisklane::prompts {

// Largest template file read, as the listing reports its size.
inline constexpr std::uintmax_t kMaxTemplateBytes = 262'144;

struct PromptTemplate {
  std::string id;
  std::string name;
  std::optional<std::string> description;
  std::string body;
  // Set for the user's own files only; built-ins have none.
  std::optional<std::filesystem::path> path;
  bool operator==(const PromptTemplate&) const = default;
};

struct PromptLibrary {
  std::vector<PromptTemplate> templates;  // user templates by name, then built-ins
  std::vector<std::string> skipped;       // one text per file not loaded, sorted
  bool operator==(const PromptLibrary&) const = default;
};

struct TemplateVariable {
  std::size_t start = 0;  // offset of the opening "{{"
  std::size_t end = 0;    // offset just past the closing "}}"
  std::string name;
  bool operator==(const TemplateVariable&) const = default;
};

struct FilledPrompt {
  std::string text;
  std::vector<std::string> missing;  // each once, in order of first use
};

// The folder's templates (when given) and the built-ins. Never fails: a bad
// file becomes a skip text or is ignored. Blocking.
PromptLibrary load_prompt_library(const std::optional<std::filesystem::path>& folder);

PromptTemplate parse_front_matter(std::string id, std::string_view text,
                                  std::optional<std::filesystem::path> path);

std::vector<PromptTemplate> builtin_templates();

std::vector<TemplateVariable> template_variables(std::string_view body);
std::vector<std::string> distinct_variables(std::string_view body);

FilledPrompt fill_template(std::string_view body, const std::map<std::string, std::string>& values);

// The file written into a prompts folder the user has just asked for.
inline constexpr std::string_view kExampleTemplateName = "example.md";
inline constexpr std::string_view kExampleTemplate =
    "---\n"
    "name: Example (edit me)\n"
    "description: Your own template. Every .md file in this folder appears in the Prompt "
    "Studio.\n"
    "---\n"
    "Explain {{file}} in {{project}} in simple terms. Focus on: {{focus}}\n";

// Creates the prompts folder when it does not exist yet and writes the
// example into it. A folder that exists (or cannot be examined) is left
// alone, and an example.md already there is never replaced. Returns the
// failure text, or none.
std::optional<std::string> create_prompts_folder(const std::filesystem::path& folder);

}  // namespace brisklane::prompts
