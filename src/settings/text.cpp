#include "settings/text.hpp"

#include <fmt/format.h>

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

bool is_unicode_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

std::string_view trim_space(std::string_view text) {
  std::size_t begin = text.size();
  std::size_t end = 0;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t at = i;
    if (!is_unicode_space(decode(text, i))) {
      if (begin == text.size()) begin = at;
      end = i;
    }
  }
  return begin < end ? text.substr(begin, end - begin) : std::string_view();
}

std::string collapse_space(std::string_view text) {
  std::string valid = base::to_valid_utf8(text);
  std::string out;
  bool pending_space = false;
  for (std::size_t i = 0; i < valid.size();) {
    std::size_t at = i;
    if (is_unicode_space(decode(valid, i))) {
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

}  // namespace brisklane::settings
