/*
 * Loads the settings file into the settings slice and works out what has to follow from the new
 * values. apply_settings changes the slice itself and gathers in Asks what other slices must do,
 * which it returns as messages. The kOnChange table links single settings to their effects; it
 * runs whole at start-up and later just for values that differ. settings_file_changed relies on
 * the modification time that apply_settings remembers, so the two must work on the same slice.
 */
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

namespace brisklane::app {
namespace {

constexpr std::string_view kSettingsTarget = "brisklane::app::settings";

// What the other slices are asked to follow.
struct Asks {
  msg::SettingsApplied applied;
  std::optional<msg::ShowSidePanel> side_panel;
};

// What a setting does when its value changes (and at start-up), in this
// order: here, or asked of the slice that keeps what follows from it. The
// others are read where they are used: the scrollback and shell integration
// by new terminals, restore_session at start-up and exit; the default shell,
// the start folder and the keys are checked on every apply.
struct OnChange {
  settings::SettingField field;
  void (*apply)(SettingsSlice&, const App&, const settings::Settings&, Asks&);
};

// The theme made current and its terminal colours taken.
void take_theme(SettingsSlice& self, ThemeId id) {
  set_current_theme(id);
  self.terminal_palette = palette_of(id).terminal;
}

using settings::Settings;
// The lambdas capture nothing and so convert to plain function pointers; whatever an entry needs
// has to come through its parameters.
constexpr OnChange kOnChange[] = {
    {&Settings::theme,
     [](SettingsSlice& self, const App&, const Settings& s, Asks& asks) {
       take_theme(self, s.theme);
       asks.applied.palette = true;
     }},
    {&Settings::font_size, [](SettingsSlice& self, const App&, const Settings& s,
                              Asks&) { set_font_metrics(self, s.font_size); }},
    {&Settings::explorer_visible,
     [](SettingsSlice&, const App& app, const Settings& s, Asks& asks) {
       if (s.explorer_visible) {
         // Switching the setting on replaces whatever side panel is open. Switching it off closes
         // the panel only if it shows the explorer, so another panel stays.
         asks.side_panel = msg::ShowSidePanel{SidePanel::Explorer};
       } else if (app.side_panel == SidePanel::Explorer) {
         asks.side_panel = msg::ShowSidePanel{std::nullopt};
       }
     }},
    {&Settings::follow_terminal,
     [](SettingsSlice&, const App&, const Settings& s, Asks& asks) {
       asks.applied.follow_terminal = s.follow_terminal;
     }},
    {&Settings::show_hidden, [](SettingsSlice&, const App&, const Settings& s,
                                Asks& asks) { asks.applied.show_hidden = s.show_hidden; }},
};

}  // namespace

SettingsIo real_settings_io() {
  SettingsIo io;
  io.load = [](const std::filesystem::path& p) { return settings::load_settings(p); };
  io.mtime = [](const std::filesystem::path& p) -> std::optional<std::filesystem::file_time_type> {
    // The error_code overloads turn file-system failures into return values; the plain ones would
    // throw out of the caller.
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
  // Left empty on failure, in which case apply_settings falls back to ".".
  if (!ec) io.launch_folder = cwd;
  return io;
}

bool settings_file_changed(const App& app, const SettingsIo& io) {
  if (!app.settings_path) return false;
  auto mtime = io.mtime ? io.mtime(*app.settings_path) : std::nullopt;
  // After a deletion the remembered flag is still true, so this reports one change; the apply that
  // follows clears the flag, and later calls return false.
  if (!mtime) return app.settings_mtime_known;
  // Any difference counts, not just a later time, so putting back an older copy of the file is
  // noticed too.
  if (app.settings_mtime_known) return *mtime != app.settings_mtime;
  return true;
}

void set_font_metrics(SettingsSlice& self, float size) {
  // Must come before the clamp: NaN would pass through std::clamp unchanged. Infinity also becomes
  // the default, not the maximum.
  if (!std::isfinite(size)) size = settings::kFontSizeDefault;
  size = std::clamp(size, settings::kFontSizeMin, settings::kFontSizeMax);
  self.font_size = size;
  // Size 14 gives a cell 8.4 wide and a line of 18.9 rounded up to 19, which match the slice's
  // initial values.
  self.cell_width = 0.6f * size;
  // Scaled in integers so that a whole product such as 20 x 1.35 = 27 is not
  // pushed up a line by binary rounding.
  self.line_height =
      static_cast<float>(std::ceil(static_cast<double>(size) * 135.0 / 100.0 - 1e-9));
}

// Leaves self.settings.theme alone. A later reload compares file values with each other, so the
// theme picked here survives an edit of, say, the font size.
Task set_theme(SettingsSlice& self, ThemeId id) {
  take_theme(self, id);
  return Task::now(msg::SettingsApplied{.palette = true});
}

Task apply_settings(SettingsSlice& self, const App& app, bool initial, const SettingsIo& io) {
  if (!self.settings_path) return Task::none();
  const std::filesystem::path& path = *self.settings_path;

  // Remembered before reading, so a file that fails to load is not read again
  // until it changes.
  auto mtime = io.mtime ? io.mtime(path) : std::nullopt;
  self.settings_mtime_known = mtime.has_value();
  if (mtime) self.settings_mtime = *mtime;

  settings::SettingsLoad load = io.load ? io.load(path) : settings::SettingsLoad{};
  // Returns before self.settings is touched, so the values in force and everything derived from
  // them stay as they were.
  if (load.load_failed && !initial) {
    self.settings_problems.clear();
    for (const auto& p : load.problems)
      self.settings_problems.push_back(p + " (current settings kept)");
    return Task::none();
  }

  // The previous values are kept for the comparison with the table's fields below; self.settings
  // is refilled at once, and `now` refers to it without a copy.
  settings::Settings old = std::move(self.settings);
  self.settings = std::move(load.settings);
  std::vector<std::string> problems = std::move(load.problems);
  const settings::Settings& now = self.settings;

  if (now.default_shell) {
    bool found = std::any_of(app.shells.begin(), app.shells.end(), [&](const ShellProfile& s) {
      // Case is ignored for ASCII letters, so "Bash" finds "bash". A miss only adds a problem; the
      // setting itself keeps its value.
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

  Asks asks;
  msg::SettingsApplied& applied = asks.applied;
  std::filesystem::path launch = io.launch_folder.value_or(std::filesystem::path("."));
  if (!now.start_directory) {
    applied.start_folder = launch;
  } else {
    const std::filesystem::path& dir = *now.start_directory;
    // is_folder is asked only after the path proved absolute and local. A missing callback counts
    // as a "no", which leads to the launch folder.
    bool local = dir.is_absolute() && io.is_local_path && io.is_local_path(dir);
    if (local && io.is_folder && io.is_folder(dir)) {
      applied.start_folder = dir;
    } else {
      problems.push_back("terminal.start_directory = \"" + dir.string() + "\" is not " +
                         (local ? "a folder" : "a local folder") + "; using " + launch.string());
      applied.start_folder = launch;
    }
  }

  for (const OnChange& c : kOnChange) {
    // At start-up there is no earlier state to compare with, so every entry runs even where the
    // value equals the default.
    if (initial || settings::differs(old, now, c.field)) c.apply(self, app, now, asks);
  }
  // Set at start-up only, so a reload that changes the start folder does not move the explorer.
  if (initial) applied.explorer_root = applied.start_folder;
  KeyMapBuild keys = build_key_map(now.keys);
  applied.key_map = std::move(keys.bindings);
  for (auto& m : keys.messages) problems.push_back(std::move(m));

  for (const auto& p : problems) log::warn(kSettingsTarget, "settings: {}", p);
  // Replaces the whole list, so an apply without problems empties it. Logging comes first because
  // the strings are moved away here.
  self.settings_problems = std::move(problems);
  Task task = Task::now(std::move(applied));
  // Appended after SettingsApplied. The move above took only asks.applied, so side_panel is still
  // intact.
  if (asks.side_panel) task.append(Task::now(std::move(*asks.side_panel)));
  return task;
}

}  // namespace brisklane::app
