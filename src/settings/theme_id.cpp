#include "settings/theme_id.hpp"

#include <string>

#include "settings/text.hpp"

namespace brisklane::settings {

std::optional<ThemeId> theme_from_name(std::string_view text) {
  std::string folded(trim_space(text));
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
