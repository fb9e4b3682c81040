#include "app/settings/apply_settings.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <system_error>
#include <utility>

#include "app/keymap.hpp"
#include "base/ascii.hpp"
#include "fs/local_path.hpp"
#include "log/log.hpp"
#include "settings/setting_rows.hpp"
#include "terminal/operations.hpp"

namespace brisklane::app {
namespace {

constexpr std::string_view kSettingsTarget = "brisklane::app::settings";

// What a setting does at once when its value changes (and at start-up), in
// this order. The others are read where they are used: the scrollback and
// shell integration by new terminals, restore_session at start-up and exit;
// the default shell, the start folder and the keys are checked on every apply.
struct OnChange {
  settings::SettingField field;
  void (*apply)(App&, const settings::Settings&);
};

using settings::Settings;
constexpr OnChange kOnChange[] = {
    {&Settings::theme, [](App& app, const Settings& s) { set_theme(app, s.theme); }},
    {&Settings::font_size, [](App& app, const Settings& s) { set_font_metrics(app, s.font_size); }},
    {&Settings::explorer_visible,
     [](App& app, const Settings& s) {
       if (s.explorer_visible) {
         app.side_panel = SidePanel::Explorer;
       } else if (app.side_panel == SidePanel::Explorer) {
         app.side_panel.reset();
       }
     }},
    {&Settings::follow_terminal,
     [](App& app, const Settings& s) {
       app.explorer.follows_terminal = s.follow_terminal;
       app.explorer.followed_folder.reset();
     }},
    {&Settings::show_hidden,
     [](App& app, const Settings& s) {
       explorer::set_show_hidden(app.explorer.tree, s.show_hidden);
     }},
};

}  // namespace

SettingsIo real_settings_io() {
  SettingsIo io;
  io.load = [](const std::filesystem::path& p) { return settings::load_settings(p); };
  io.mtime = [](const std::filesystem::path& p) -> std::optional<std::filesystem::file_time_type> {
    std::error_code ec;
    auto t = std::filesystem::last_write_time(p, ec);
    if (ec) return std::nullopt;
    return t;
  };
  io.is_local_path = [](const std::filesystem::path& p) { return fs::is_local_path(p); };
  io.is_folder = [](const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::is_directory(p, ec);
  };
  std::error_code ec;
  auto cwd = std::filesystem::current_path(ec);
  if (!ec) io.launch_folder = cwd;
  return io;
}

bool settings_file_changed(const App& app, const SettingsIo& io) {
  if (!app.settings_path) return false;
  auto mtime = io.mtime ? io.mtime(*app.settings_path) : std::nullopt;
  if (!mtime) return app.settings_mtime_known;
  if (app.settings_mtime_known) return *mtime != app.settings_mtime;
  return true;
}

void set_font_metrics(App& app, float size) {
  if (!std::isfinite(size)) size = settings::kFontSizeDefault;
  size = std::clamp(size, settings::kFontSizeMin, settings::kFontSizeMax);
  app.font_size = size;
  app.cell_width = 0.6f * size;
  // Scaled in integers so that a whole product such as 20 x 1.35 = 27 is not
  // pushed up a line by binary rounding.
  app.line_height = static_cast<float>(std::ceil(static_cast<double>(size) * 135.0 / 100.0 - 1e-9));
}

void set_theme(App& app, ThemeId id) {
  set_current_theme(id);
  app.terminal_palette = palette_of(id).terminal;
  // Live sessions answer colour queries from the new palette, and every
  // pane and viewer file is drawn again in it.
  const terminal::TerminalPalette palette = panes::session_palette(app.terminal_palette);
  for (auto& [pane_id, pane] : app.terminals) {
    if (pane.session) terminal::set_session_palette(*pane.session, palette);
    panes::refresh_pane(pane, palette);
    // The gutter's colours are the interface's: a screen whose cells kept
    // their colours is drawn again too.
    pane.cache.clear();
    pane.preview_cache.clear();
  }
  for (ViewerFile& file : app.viewer.files) file.geometry_cache.clear();
}

void apply_settings(App& app, bool initial, const SettingsIo& io) {
  if (!app.settings_path) return;
  const std::filesystem::path& path = *app.settings_path;

  // Remembered before reading, so a file that fails to load is not read again
  // until it changes.
  auto mtime = io.mtime ? io.mtime(path) : std::nullopt;
  app.settings_mtime_known = mtime.has_value();
  if (mtime) app.settings_mtime = *mtime;

  settings::SettingsLoad load = io.load ? io.load(path) : settings::SettingsLoad{};
  if (load.load_failed && !initial) {
    app.settings_problems.clear();
    for (const auto& p : load.problems)
      app.settings_problems.push_back(p + " (current settings kept)");
    return;
  }

  settings::Settings old = std::move(app.settings);
  app.settings = std::move(load.settings);
  std::vector<std::string> problems = std::move(load.problems);
  const settings::Settings& now = app.settings;

  if (now.default_shell) {
    bool found = std::any_of(app.shells.begin(), app.shells.end(), [&](const ShellProfile& s) {
      return base::ascii_iequals(s.name, *now.default_shell);
    });
    if (!found) {
      std::string names;
      for (const auto& s : app.shells) {
        if (!names.empty()) names += ", ";
        names += s.name;
      }
      problems.push_back("terminal.default_shell = \"" + *now.default_shell +
                         "\" is not installed; available: " + names);
    }
  }

  std::filesystem::path launch = io.launch_folder.value_or(std::filesystem::path("."));
  if (!now.start_directory) {
    app.start_folder = launch;
  } else {
    const std::filesystem::path& dir = *now.start_directory;
    bool local = dir.is_absolute() && io.is_local_path && io.is_local_path(dir);
    if (local && io.is_folder && io.is_folder(dir)) {
      app.start_folder = dir;
    } else {
      problems.push_back("terminal.start_directory = \"" + dir.string() + "\" is not " +
                         (local ? "a folder" : "a local folder") + "; using " + launch.string());
      app.start_folder = launch;
    }
  }

  for (const OnChange& c : kOnChange) {
    if (initial || settings::differs(old, now, c.field)) c.apply(app, now);
  }
  if (initial) explorer::set_root(app.explorer.tree, app.start_folder);
  KeyMapBuild keys = build_key_map(app.settings.keys);
  app.key_map = std::move(keys.bindings);
  for (auto& m : keys.messages) problems.push_back(std::move(m));

  for (const auto& p : problems) log::warn(kSettingsTarget, "settings: {}", p);
  app.settings_problems = std::move(problems);
}

}  // namespace brisklane::app
