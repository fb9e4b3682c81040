/*
 * Turns a written theme name into its ThemeId, or none when no name matches.
 */
#include "settings/theme_id.hpp"

#include <string>

#include "base/ascii.hpp"
#include "base/utf8.hpp"
#include "settings/text.hpp"

namespace brisklane::settings {

std::optional<ThemeId> theme_from_name(std::string_view text) {
  std::string folded(base::trim_unicode_space(text));
  for (char& c : folded) {
    if (c == '_' || c == ' ') {
      c = '-';
    } else {
      c = base::ascii_lower(c);
    }
  }
  for (std::size_t i = 0; i < kThemeCount; ++i) {
    // Both arrays must keep the same order, since the index links them.
    if (folded == kThemeNames[i]) return kAllThemes[i];
  }
  return std::nullopt;
}

}  // namespace brisklane::settings
