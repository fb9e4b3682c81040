#include "settings/theme_id.hpp"

#include <string>

namespace brisklane::settings {

namespace {
bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
}  // namespace

std::optional<ThemeId> theme_from_name(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  std::string folded(text);
  for (char& c : folded) {
    if (c == '_' || c == ' ') {
      c = '-';
    } else if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  for (std::size_t i = 0; i < kThemeCount; ++i) {
    if (folded == kThemeNames[i]) return kAllThemes[i];
  }
  return std::nullopt;
}

}  // namespace brisklane::settings
