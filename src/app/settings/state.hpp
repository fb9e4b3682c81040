#pragma once
// The settings file and what follows from it (theme colours, font
// metrics), and the last session text written.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/style/theme.hpp"
#include "settings/settings.hpp"

namespace brisklane::app {

struct SettingsSlice {
  settings::Settings settings;
  std::vector<std::string> settings_problems;
  std::optional<std::filesystem::path> settings_path;
  bool settings_mtime_known = false;
  std::filesystem::file_time_type settings_mtime{};
  TerminalColors terminal_palette{};
  float font_size = 14.0f;
  float cell_width = 8.4f;
  float line_height = 19.0f;
  std::optional<std::string> last_session_text;
  std::optional<std::string> last_session_error;
  // The session file could not be read nor moved aside: saving would destroy it.
  bool session_save_blocked = false;
};

}  // namespace brisklane::app
