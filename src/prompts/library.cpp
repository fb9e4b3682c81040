#include "prompts/library.hpp"

#include <utf8proc.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "base/ascii.hpp"
#include "base/utf8.hpp"
#include "fs/file_io.hpp"
#include "fs/path_text.hpp"

namespace brisklane::prompts {
namespace {

namespace stdfs = std::filesystem;

std::string_view strip_crlf(std::string_view s) {
  while (!s.empty() && (s.front() == '\r' || s.front() == '\n')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
  return s;
}

// End offset of `s` with trailing Unicode white space removed.
std::size_t end_without_trailing_space(std::string_view s) {
  std::size_t keep = 0;
  for (std::size_t at = 0; at < s.size();) {
    const base::Utf8Char c = base::decode_utf8_at(s, at);
    const std::size_t next = at + std::max<std::size_t>(1, c.length);
    if (!base::is_unicode_space(c.code_point)) keep = next;
    at = next;
  }
  return keep;
}

bool has_non_space(std::string_view s) {
  for (std::size_t at = 0; at < s.size();) {
    const base::Utf8Char c = base::decode_utf8_at(s, at);
    if (!base::is_unicode_space(c.code_point)) return true;
    at += std::max<std::size_t>(1, c.length);
  }
  return false;
}

std::string_view strip_quotes(std::string_view v) {
  auto quote = [](char c) { return c == '"' || c == '\''; };
  while (!v.empty() && quote(v.front())) v.remove_prefix(1);
  while (!v.empty() && quote(v.back())) v.remove_suffix(1);
  return v;
}

bool is_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_';
}

// The variable name between `from` and `to` (white space around it
// allowed), or none. Stops at the first character that rules it out, so a
// run of braces costs one step per candidate, not one pass to the close.
std::optional<std::string_view> variable_name(std::string_view body, std::size_t from,
                                              std::size_t to) {
  std::size_t at = from;
  auto skip_space = [&] {
    while (at < to) {
      const base::Utf8Char c = base::decode_utf8_at(body, at);
      if (!base::is_unicode_space(c.code_point)) return;
      at += std::max<std::size_t>(1, c.length);
    }
  };
  skip_space();
  const std::size_t name_start = at;
  while (at < to && is_name_char(body[at])) ++at;
  const std::size_t name_end = at;
  if (name_end == name_start) return std::nullopt;
  skip_space();
  if (at != to) return std::nullopt;
  return body.substr(name_start, name_end - name_start);
}

std::string lowercase(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t at = 0; at < s.size();) {
    const base::Utf8Char c = base::decode_utf8_at(s, at);
    at += std::max<std::size_t>(1, c.length);
    base::append_utf8(
        out, static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(c.code_point))));
  }
  return out;
}

bool is_template_name(std::string_view name) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  return base::ascii_iequals(name.substr(dot + 1), "md");
}

struct BuiltIn {
  std::string_view id, name, description, body;
};

constexpr BuiltIn kBuiltIns[] = {
    {"explain-error", "Explain error",
     "Explain an error message and propose a fix, without changing files yet",
     "Explain the following error and what causes it. Propose a fix, but do not change any files "
     "yet.\n\nWorking directory: {{cwd}}\n\n```\n{{selection}}\n```\n"},
    {"review-file", "Review file", "Review a file for bugs, security issues and unclear code",
     "Review {{file}} for bugs, security issues and unclear code. List the findings ordered by "
     "severity, with line numbers. Do not edit the file.\n"},
    {"explain-code", "Explain code", "Explain what a file does and how it fits into the project",
     "Explain what {{file}} does, how it fits into the {{project}} project, and point out "
     "anything surprising.\n"},
    {"write-tests", "Write tests", "Write tests for a file in the style the project already uses",
     "Write tests for {{file}}, following the test conventions already used in {{project}}. Run "
     "them and report the results.\n"},
    {"plan-feature", "Plan a feature", "Step-by-step plan for a feature before any code is written",
     "Make a step-by-step plan for the following feature in {{project}}:\n\n{{feature}}\n\nList "
     "the files that need to change and the risks. Do not write code yet.\n"},
    {"commit-message", "Commit message", "Draft a commit message for the staged changes",
     "Look at the staged changes (git diff --staged) in {{project}} and draft a commit message: a "
     "summary line of at most 72 characters, a blank line, then why the change was made. Do not "
     "commit.\n"},
    {"check-thoroughly", "Check thoroughly and keep going",
     "Check, verify and test everything thoroughly; keep working until you really need me",
     "Check, verify and test everything very thoroughly. Keep going until you really need me.\n"},
};

// Reads a template file without ever blocking on it: only a regular file
// (checked on the open descriptor, so a swap for a FIFO or a device after
// the listing is caught) and never more than one byte past the limit.
struct TemplateRead {
  enum class Kind { Ok, NotRegular, TooLarge, Failed } kind = Kind::Ok;
  std::string data;
  std::string error;
};

TemplateRead read_template_file(const stdfs::path& path) {
  TemplateRead out;
  fs::FileRead read = fs::read_file_start(path, kMaxTemplateBytes + 1);
  if (read.error == EINVAL || read.error == EISDIR) {
    out.kind = TemplateRead::Kind::NotRegular;
  } else if (!read.ok()) {
    out.kind = TemplateRead::Kind::Failed;
    out.error = std::move(read.error_text);
  }
  out.data = std::move(read.data);
  if (out.data.size() > kMaxTemplateBytes) out.kind = TemplateRead::Kind::TooLarge;
  return out;
}

std::string too_large_text(std::string_view file_name) {
  return fmt::format("{}: larger than {} KB, skipped", file_name, kMaxTemplateBytes / 1024);
}

}  // namespace

PromptTemplate parse_front_matter(std::string id, std::string_view text,
                                  std::optional<stdfs::path> path) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::optional<std::string> name, description;
  std::string_view body = text;
  std::size_t first_line = 0;
  if (text.starts_with("---\n")) first_line = 4;
  if (text.starts_with("---\r\n")) first_line = 5;
  if (first_line != 0) {
    std::optional<std::string> fm_name, fm_description;
    std::size_t at = first_line;
    bool closed = false;
    while (at < text.size()) {
      const std::size_t lf = text.find('\n', at);
      const std::size_t line_end = lf == std::string_view::npos ? text.size() : lf;
      std::string_view line = text.substr(at, line_end - at);
      while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
      at = lf == std::string_view::npos ? text.size() : lf + 1;
      if (line.substr(0, end_without_trailing_space(line)) == "---") {
        closed = true;
        break;
      }
      const std::size_t colon = line.find(':');
      if (colon == std::string_view::npos) continue;
      const std::string_view key = base::trim_unicode_space(line.substr(0, colon));
      const std::string_view value = strip_quotes(base::trim_unicode_space(line.substr(colon + 1)));
      if (key == "name" && !fm_name) fm_name = std::string(value);
      if (key == "description" && !fm_description) fm_description = std::string(value);
    }
    if (closed) {
      name = std::move(fm_name);
      description = std::move(fm_description);
      body = text.substr(at);
    }
  }
  PromptTemplate t;
  t.name = name && !name->empty() ? *name : id;
  if (description && !description->empty()) t.description = std::move(description);
  t.body = std::string(strip_crlf(body));
  t.id = std::move(id);
  t.path = std::move(path);
  return t;
}

std::vector<PromptTemplate> builtin_templates() {
  std::vector<PromptTemplate> out;
  for (const BuiltIn& b : kBuiltIns) {
    const std::string text =
        fmt::format("---\nname: {}\ndescription: {}\n---\n{}", b.name, b.description, b.body);
    out.push_back(parse_front_matter(std::string(b.id), text, std::nullopt));
  }
  return out;
}

std::vector<TemplateVariable> template_variables(std::string_view body) {
  std::vector<TemplateVariable> out;
  std::size_t pos = 0;
  std::size_t close = std::string_view::npos;  // the last "}}" found, reused while ahead
  bool close_known = false;
  while (pos < body.size()) {
    const std::size_t open = body.find("{{", pos);
    if (open == std::string_view::npos) break;
    if (!close_known || close < open + 2) {
      close = body.find("}}", open + 2);
      close_known = true;
    }
    if (close == std::string_view::npos) break;
    if (auto name = variable_name(body, open + 2, close)) {
      out.push_back({open, close + 2, std::string(*name)});
      pos = close + 2;
      close_known = false;
    } else {
      pos = open + 1;
    }
  }
  return out;
}

std::vector<std::string> distinct_variables(std::string_view body) {
  std::vector<std::string> out;
  for (TemplateVariable& v : template_variables(body))
    if (std::find(out.begin(), out.end(), v.name) == out.end()) out.push_back(std::move(v.name));
  return out;
}

FilledPrompt fill_template(std::string_view body,
                           const std::map<std::string, std::string>& values) {
  FilledPrompt out;
  std::size_t copied = 0;
  for (const TemplateVariable& v : template_variables(body)) {
    out.text.append(body.substr(copied, v.start - copied));
    const auto it = values.find(v.name);
    if (it != values.end() && has_non_space(it->second)) {
      out.text.append(it->second);
    } else {
      out.text.append(body.substr(v.start, v.end - v.start));
      if (std::find(out.missing.begin(), out.missing.end(), v.name) == out.missing.end())
        out.missing.push_back(v.name);
    }
    copied = v.end;
  }
  out.text.append(body.substr(copied));
  out.text.resize(end_without_trailing_space(out.text));
  return out;
}

PromptLibrary load_prompt_library(const std::optional<stdfs::path>& folder) {
  PromptLibrary lib;
  if (folder) {
    std::error_code ec;
    stdfs::directory_iterator it(*folder, ec);
    const stdfs::directory_iterator end;
    for (; !ec && it != end; it.increment(ec)) {
      const stdfs::directory_entry& entry = *it;
      const stdfs::path name_path = entry.path().filename();
      const std::string file_name = fs::path_text(name_path);
      if (!is_template_name(name_path.native())) continue;
      std::error_code info;
      if (!entry.is_regular_file(info) || info) continue;
      const std::uintmax_t listed = entry.file_size(info);
      if (info) continue;
      if (listed > kMaxTemplateBytes) {
        lib.skipped.push_back(too_large_text(file_name));
        continue;
      }
      TemplateRead read = read_template_file(entry.path());
      switch (read.kind) {
        case TemplateRead::Kind::NotRegular:
          continue;
        case TemplateRead::Kind::TooLarge:
          lib.skipped.push_back(too_large_text(file_name));
          continue;
        case TemplateRead::Kind::Failed:
          lib.skipped.push_back(fmt::format("{}: {}", file_name, read.error));
          continue;
        case TemplateRead::Kind::Ok:
          break;
      }
      if (!base::is_valid_utf8(read.data)) {
        lib.skipped.push_back(fmt::format("{}: not UTF-8 text, skipped", file_name));
        continue;
      }
      lib.templates.push_back(
          parse_front_matter(fs::path_text(name_path.stem()), read.data, entry.path()));
    }
  }
  std::vector<std::pair<std::string, std::size_t>> keys;
  keys.reserve(lib.templates.size());
  for (std::size_t i = 0; i < lib.templates.size(); ++i)
    keys.emplace_back(lowercase(lib.templates[i].name), i);
  std::stable_sort(keys.begin(), keys.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<PromptTemplate> sorted;
  sorted.reserve(keys.size() + std::size(kBuiltIns));
  for (const auto& [key, i] : keys) sorted.push_back(std::move(lib.templates[i]));
  const std::size_t user_count = sorted.size();
  for (PromptTemplate& b : builtin_templates()) {
    const bool overridden =
        std::any_of(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(user_count),
                    [&](const PromptTemplate& t) { return base::ascii_iequals(t.id, b.id); });
    if (!overridden) sorted.push_back(std::move(b));
  }
  lib.templates = std::move(sorted);
  std::sort(lib.skipped.begin(), lib.skipped.end());
  return lib;
}

}  // namespace brisklane::prompts
