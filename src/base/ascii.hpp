#pragma once
// ASCII case and white space, for words that are ASCII by definition: key and
// command names, program names, protocol words. Bytes above 0x7F are left as
// they are, so UTF-8 text stays valid and is never folded by a locale.

#include <string>
#include <string_view>

namespace brisklane::base {

constexpr char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
constexpr char32_t ascii_lower(char32_t c) {
  return c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c;
}
std::string ascii_lower(std::string_view text);

// Equal once both are ASCII-lower-cased.
bool ascii_iequals(std::string_view a, std::string_view b);

// Space, tab, line feed, vertical tab, form feed and carriage return.
constexpr bool is_ascii_space(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}
// The text without ASCII white space at either end.
std::string_view trim_ascii_space(std::string_view text);

}  // namespace brisklane::base
