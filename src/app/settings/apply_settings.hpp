#pragma once
// Bringing the settings file into the running application: at start-up and
// whenever the file changes on disk.

#include <filesystem>
#include <functional>
#include <optional>

#include "app/app.hpp"
#include "app/message.hpp"
#include "settings/settings.hpp"

namespace brisklane::app {

// The file-system questions applying settings asks; injectable for tests.
struct SettingsIo {
  std::function<settings::SettingsLoad(const std::filesystem::path&)> load;
  // Modification time, links followed; none when the metadata cannot be read.
  std::function<std::optional<std::filesystem::file_time_type>(const std::filesystem::path&)> mtime;
  std::function<bool(const std::filesystem::path&)> is_local_path;
  std::function<bool(const std::filesystem::path&)> is_folder;
  // The process's current folder; none when it cannot be read.
  std::optional<std::filesystem::path> launch_folder;
};

// The real file system.
SettingsIo real_settings_io();

// `initial` only for the start-up call: then even a file that fails to load
// puts the defaults and its problems in force, and every value is applied.
// The slices that derive state from the settings are asked to follow.
Task apply_settings(SettingsSlice& self, const App& app, bool initial, const SettingsIo& io);

// Whether the settings file changed since the last apply: its modification
// time differs, it appeared, or it vanished after a time was remembered.
bool settings_file_changed(const App& app, const SettingsIo& io);

// Font size clamped to 8..32, cell width 0.6 of it, line height 1.35 of it
// rounded up.
void set_font_metrics(SettingsSlice& self, float size);

// Makes the theme current and takes its terminal colours; the live sessions,
// the panes and the viewer are asked to follow them.
Task set_theme(SettingsSlice& self, ThemeId id);

}  // namespace brisklane::app
