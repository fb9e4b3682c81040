#pragma once
// The five colour themes by id, and their names in the settings file.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace brisklane::settings {

enum class ThemeId : std::uint8_t { Midnight = 0, Graphite, Arctic, Cyber, HighContrast };

inline constexpr std::size_t kThemeCount = 5;

// Settings names in id order.
inline constexpr std::array<std::string_view, kThemeCount> kThemeNames = {
    "midnight", "graphite", "arctic", "cyber", "high-contrast"};

// Names shown to the user, in id order.
inline constexpr std::array<std::string_view, kThemeCount> kThemeDisplayNames = {
    "Midnight", "Graphite", "Arctic", "Cyber", "High Contrast"};

inline constexpr std::array<ThemeId, kThemeCount> kAllThemes = {
    ThemeId::Midnight, ThemeId::Graphite, ThemeId::Arctic, ThemeId::Cyber, ThemeId::HighContrast};

constexpr std::string_view theme_name(ThemeId id) {
  auto i = static_cast<std::size_t>(id);
  return i < kThemeCount ? kThemeNames[i] : kThemeNames[0];
}

constexpr std::string_view theme_display_name(ThemeId id) {
  auto i = static_cast<std::size_t>(id);
  return i < kThemeCount ? kThemeDisplayNames[i] : kThemeDisplayNames[0];
}

// Trims, maps '_' and ' ' to '-', folds ASCII capitals, then matches a name
// exactly: "High Contrast" and "HIGH_CONTRAST" are accepted, "Dark" is not.
std::optional<ThemeId> theme_from_name(std::string_view text);

}  // namespace brisklane::settings
