/*
 * Carries out the commands for font size, settings file and theme, and supplies their enabled
 * check and label. The work is mostly passed on to the functions that apply settings. Zoom and
 * theme change the running state but not self.settings, so neither alters the configured value.
 */
#include "app/settings/commands.hpp"

#include <fmt/format.h>

#include "app/opener.hpp"
#include "app/settings/apply_settings.hpp"
#include "app/style/theme.hpp"
#include "base/utf8.hpp"
#include "settings/settings.hpp"

namespace brisklane::app {
namespace {

std::optional<std::string> open_settings_file(const std::filesystem::path& path) {
  auto written = settings::write_default_settings(path);
  // A returned text means failure. The path is made valid UTF-8 first, since a file name may hold
  // other bytes.
  if (!written)
    return fmt::format("could not create {}: {}", base::to_valid_utf8(path.native()),
                       written.error());
  return open_with_default_app(path);
}

}  // namespace

namespace enabled {

bool settings_path_known(const App& app, const Command&) {
  return app.settings_path.has_value();
}

}  // namespace enabled

namespace run {

Task zoom(SettingsSlice& self, const App&, const Command& c) {
  switch (c.kind) {
    case CommandKind::ZoomIn:
      // Steps from the size in use, not the configured one; at 32 a further step is clamped back
      // to 32.
      set_font_metrics(self, self.font_size + 1.0f);
      break;
    case CommandKind::ZoomOut:
      set_font_metrics(self, self.font_size - 1.0f);
      break;
    default:
      // Every other kind routed here returns to the configured size.
      set_font_metrics(self, self.settings.font_size);
      break;
  }
  return Task::none();
}

Task open_settings(SettingsSlice& self, const App&, const Command&) {
  if (self.settings_path) {
    if (auto problem = open_settings_file(*self.settings_path))
      self.settings_problems = {std::move(*problem)};
  }
  return Task::none();
}

Task reload_settings(SettingsSlice& self, const App& app, const Command&) {
  // Skips the modification-time check, so the file is read even if it looks unchanged.
  return apply_settings(self, app, false, real_settings_io());
}

Task theme(SettingsSlice& self, const App&, const Command& c) {
  // The range is checked before theme_id() is asked to convert the choice.
  if (c.choice < settings::kThemeCount) return set_theme(self, c.theme_id());
  return Task::none();
}

}  // namespace run

namespace labels {

std::string theme_label(const App&, const Command& c) {
  std::string label = "Theme: " + std::string(theme_display_name(c.theme_id()));
  if (current_theme() == c.theme_id()) label += " (current)";
  return label;
}

}  // namespace labels

}  // namespace brisklane::app
