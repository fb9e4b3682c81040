#pragma once
// Every setting of the file, one row each. The reader, the default file text
// and the problem texts all come from these rows; a new setting is a field in
// `Settings` (its initializer is the default) plus one row here.

#include <cstdint>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "settings/settings.hpp"

namespace brisklane::settings {

// The field a row fills; its type says how the value is read:
// bool            true or false
// float           a number (integer or finite float), clamped to the range
// std::uint64_t   a whole number, clamped to the range
// optional text   text in quotes, trimmed; none when that leaves nothing
// optional path   the same, as a path
// ThemeId         text naming a theme
using SettingField =
    std::variant<bool Settings::*, float Settings::*, std::uint64_t Settings::*,
                 std::optional<std::string> Settings::*,
                 std::optional<std::filesystem::path> Settings::*, ThemeId Settings::*>;

// Numbers only; both bounds allowed.
struct NumberRange {
  double min = 0;
  double max = 0;
};

struct SettingRow {
  std::string_view section;
  std::string_view key;
  SettingField field;
  NumberRange range;
  // The comment above the key in the default file, one line per '\n'
  // (written with "# " in front).
  std::string_view note;
};

// In the order of the default file; a section starts where its first row is.
// clang-format off
inline constexpr SettingRow kSettingRows[] = {
    {"appearance", "theme", &Settings::theme, {},
     "Color theme of the window, the terminals and the code viewer:\n"
     "\"midnight\", \"graphite\", \"arctic\" (light), \"cyber\" or \"high-contrast\".\n"
     "The command palette (\"Theme: \u2026\") tries one for the current session."},
    {"terminal", "font_size", &Settings::font_size, {kFontSizeMin, kFontSizeMax},
     "Font size in points (8 to 32). Ctrl+= / Ctrl+- change it for the current session."},
    {"terminal", "scrollback", &Settings::scrollback, {0, kScrollbackMax},
     "Lines kept per terminal for scrolling back (0 to 100000). Applies to new terminals."},
    {"terminal", "default_shell", &Settings::default_shell, {},
     "Shell for new tabs, by its name in the \"New tab with\u2026\" menu, for example\n"
     "\"Bash\", \"Zsh\", \"Fish\" or \"PowerShell 7\". Empty = first detected shell."},
    {"terminal", "start_directory", &Settings::start_directory, {},
     "Folder the first tab starts in. Empty = the folder Brisklane was started from."},
    {"terminal", "shell_integration", &Settings::shell_integration, {},
     "Let shells report their current folder, so new tabs and the explorer follow it.\n"
     "Uses the session's arguments/environment only; your profile files are not changed."},
    {"explorer", "visible", &Settings::explorer_visible, {},
     "Show the explorer side panel at startup (Ctrl+Shift+E toggles it)."},
    {"explorer", "follow_terminal", &Settings::follow_terminal, {},
     "The explorer follows the folder of the focused terminal."},
    {"explorer", "show_hidden", &Settings::show_hidden, {},
     "Show dot-files and files marked hidden."},
    {"workspace", "restore_session", &Settings::restore_session, {},
     "Reopen the last session's tabs, splits (with their folders) and viewer files at\n"
     "startup. Stored in session.toml next to this file: folders and shell names only,\n"
     "never terminal output or commands. Agents come back as plain shells."},
};
// clang-format on

// The section of free chord = command pairs, read apart from the rows.
inline constexpr std::string_view kKeysSection = "keys";

namespace detail {
constexpr bool is_number(const SettingField& f) {
  return std::holds_alternative<float Settings::*>(f) ||
         std::holds_alternative<std::uint64_t Settings::*>(f);
}
// Each name once, a section's rows together (the default file writes each
// section header once), a range on numbers alone and never an empty one.
constexpr bool rows_are_sound() {
  for (std::size_t i = 0; i < std::size(kSettingRows); ++i) {
    const SettingRow& r = kSettingRows[i];
    if (r.section == kKeysSection) return false;
    if (is_number(r.field) ? !(r.range.min <= r.range.max) : (r.range.min != 0 || r.range.max != 0))
      return false;
    for (std::size_t j = i + 1; j < std::size(kSettingRows); ++j) {
      const SettingRow& o = kSettingRows[j];
      if (o.section == r.section && o.key == r.key) return false;
      if (o.section == r.section && kSettingRows[j - 1].section != r.section) return false;
    }
  }
  return true;
}
}  // namespace detail
static_assert(detail::rows_are_sound());

// Whether the field holds different values in `a` and `b`.
inline bool differs(const Settings& a, const Settings& b, SettingField field) {
  return std::visit([&](auto member) { return a.*member != b.*member; }, field);
}

}  // namespace brisklane::settings
