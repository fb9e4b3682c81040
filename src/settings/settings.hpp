#pragma once
// The settings file: where it lives, its commented default text, and reading
// it into validated values plus one-line problem texts.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "settings/theme_id.hpp"

namespace brisklane::settings {

inline constexpr std::uint64_t kScrollbackDefault = 10000;
inline constexpr std::uint64_t kScrollbackMax = 100000;
inline constexpr float kFontSizeDefault = 14.0f;
inline constexpr float kFontSizeMin = 8.0f;
inline constexpr float kFontSizeMax = 32.0f;
// Far beyond any real settings or session file; a larger one is refused
// rather than read.
inline constexpr std::size_t kFileSizeLimit = std::size_t{1} << 20;

// The values of the file. Every field but `keys` has its row in
// "settings/setting_rows.hpp"; an initializer here is that setting's default,
// and the default file writes it.
struct Settings {
  // Every entry of [keys] as (chord text, command text), in ascending byte
  // order of the chord, exactly as written; chords are parsed elsewhere.
  std::vector<std::pair<std::string, std::string>> keys;
  std::optional<std::string> default_shell;              // trimmed, never empty
  std::optional<std::filesystem::path> start_directory;  // trimmed, never empty
  std::uint64_t scrollback = kScrollbackDefault;         // 0 to 100000
  float font_size = kFontSizeDefault;                    // 8 to 32, finite
  bool shell_integration = true;
  bool explorer_visible = false;
  bool follow_terminal = true;
  bool show_hidden = false;
  bool restore_session = true;
  ThemeId theme = ThemeId::Midnight;

  bool operator==(const Settings&) const = default;
};

struct SettingsLoad {
  Settings settings;
  std::vector<std::string> problems;  // one line each, in the order found
  // The file exists but could not be read or is not valid TOML: `settings`
  // holds only defaults and the caller keeps the values it had.
  bool load_failed = false;
};

// Looks an environment variable up; none when unset.
using EnvLookup = std::function<std::optional<std::string>(const char* name)>;

// BRISKLANE_SETTINGS when set and not empty; else settings.toml in the
// Brisklane folder of the user's configuration folder; else none.
std::optional<std::filesystem::path> settings_path();
std::optional<std::filesystem::path> settings_path(const EnvLookup& env);

// The commented default file, byte for byte.
std::string_view default_settings_text();

// Creates missing folders and writes the default text, only when the file
// does not exist yet; an existing file is left untouched and counts as success.
// A failure leaves no file and gives the system's error text alone.
base::Status write_default_settings(const std::filesystem::path& path);

// A missing file gives defaults in silence. Only a regular file of at most
// kFileSizeLimit bytes is read; anything else is a problem and the defaults.
SettingsLoad load_settings(const std::filesystem::path& path);
SettingsLoad read_settings(std::string_view text);

// expect_text and expect_bool take a TOML value and live in
// "settings/settings_values.hpp", so that this header stays free of the TOML
// library.

}  // namespace brisklane::settings
