/*
 * Applies the header's single-character ASCII helpers to whole strings: lower-casing a copy,
 * comparing and trimming.
 */
#include "base/ascii.hpp"

#include <algorithm>

namespace brisklane::base {

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_lower(c);
  return out;
}

bool ascii_iequals(std::string_view a, std::string_view b) {
  // Passing both ends makes unequal lengths compare false, so "ab" never matches "abc".
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

std::string_view trim_ascii_space(std::string_view text) {
  while (!text.empty() && is_ascii_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_ascii_space(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace brisklane::base
