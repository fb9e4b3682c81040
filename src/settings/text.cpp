#include "settings/text.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>

#include "base/utf8.hpp"

namespace brisklane::settings {

namespace {

// Decodes the code point at `i` and advances `i`; a broken sequence reads as
// U+FFFD, which is not space.
char32_t decode(std::string_view s, std::size_t& i) {
  const base::Utf8Char c = base::decode_utf8_at(s, i);
  i += c.length;
  return c.code_point;
}

}  // namespace

std::string collapse_space(std::string_view text) {
  std::string valid = base::to_valid_utf8(text);
  std::string out;
  bool pending_space = false;
  for (std::size_t i = 0; i < valid.size();) {
    std::size_t at = i;
    if (base::is_unicode_space(decode(valid, i))) {
      pending_space = !out.empty();
      continue;
    }
    if (pending_space) out.push_back(' ');
    pending_space = false;
    out.append(valid, at, i - at);
  }
  return out;
}

std::string one_line(std::string_view text) {
  std::string valid = base::to_valid_utf8(text);
  std::string out;
  out.reserve(valid.size());
  for (std::size_t i = 0; i < valid.size();) {
    std::size_t at = i;
    char32_t c = decode(valid, i);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029) {
      out += fmt::format("\\u{:04X}", static_cast<std::uint32_t>(c));
    } else {
      out.append(valid, at, i - at);
    }
  }
  return out;
}

std::optional<TomlHazard> find_toml_hazard(std::string_view t) {
  enum class In { Code, Comment, Basic, Literal, MultiBasic, MultiLiteral };
  In in = In::Code;
  std::size_t line = 1;
  std::size_t column = 1;
  // Points since the last character that cannot be inside a dotted key or
  // header. Quoted parts are skipped as strings, so "a"."b" counts as well;
  // values get reset by '=', ',' or a bracket before any run of points.
  std::size_t points = 0;
  auto run_of = [&](std::size_t i, char q) {
    std::size_t n = 0;
    while (i + n < t.size() && t[i + n] == q) ++n;
    return n;
  };
  for (std::size_t i = 0; i < t.size();) {
    const unsigned char b = static_cast<unsigned char>(t[i]);
    std::size_t step = 1;
    if (b >= 0x80) {
      const base::Utf8Char c = base::decode_utf8_at(t, i);
      if (in == In::Code)
        return TomlHazard{TomlHazard::Kind::StrayCharacter, line, column, c.code_point};
      step = c.length == 0 ? 1 : c.length;
    } else if (b == '\n') {
      // A single-line string or a comment ends with its line; an unclosed
      // string is the library's syntax error to report.
      if (in != In::MultiBasic && in != In::MultiLiteral) in = In::Code;
      points = 0;
      ++line;
      column = 0;
    } else {
      switch (in) {
        case In::Code:
          if (b == '.') {
            if (++points >= kMaxKeyParts)
              return TomlHazard{TomlHazard::Kind::DeepKey, line, column, 0};
          } else if (b == '=' || b == ',' || b == '[' || b == ']' || b == '{' || b == '}') {
            points = 0;
          }
          if (b == '#') {
            in = In::Comment;
          } else if (b == '"' || b == '\'') {
            const std::size_t n = run_of(i, static_cast<char>(b));
            if (n >= 3) {
              in = b == '"' ? In::MultiBasic : In::MultiLiteral;
              step = 3;
            } else if (n == 2) {
              step = 2;  // an empty string
            } else {
              in = b == '"' ? In::Basic : In::Literal;
            }
          }
          break;
        case In::Comment:
          break;
        case In::Basic:
          if (b == '\\')
            step = 2;
          else if (b == '"')
            in = In::Code;
          break;
        case In::Literal:
          if (b == '\'') in = In::Code;
          break;
        case In::MultiBasic:
        case In::MultiLiteral: {
          const char q = in == In::MultiBasic ? '"' : '\'';
          if (in == In::MultiBasic && b == '\\') {
            step = 2;
          } else if (b == static_cast<unsigned char>(q)) {
            // Up to two quotes may end the content just before the closer.
            const std::size_t n = run_of(i, q);
            step = n >= 3 ? std::min<std::size_t>(n, 5) : n;
            if (n >= 3) in = In::Code;
          }
          break;
        }
      }
    }
    // An escaped line break inside a multi-line string still counts a line.
    for (std::size_t k = 1; k < step && i + k < t.size(); ++k)
      if (t[i + k] == '\n') {
        ++line;
        column = 0;
      }
    i += step;
    column += b >= 0x80 ? 1 : step;
  }
  return std::nullopt;
}

std::string toml_hazard_text(const TomlHazard& c) {
  if (c.kind == TomlHazard::Kind::DeepKey)
    return fmt::format("a key or table header with more than {} parts (line {})", kMaxKeyParts,
                       c.line);
  return fmt::format(
      "unexpected character U+{:04X} outside a string or comment (line {}, column {})",
      static_cast<std::uint32_t>(c.code_point), c.line, c.column);
}

}  // namespace brisklane::settings
