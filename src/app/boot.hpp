#pragma once
// The boot step: everything start-up learns from the environment goes in
// through BootInputs, so tests can boot without touching the machine.

#include <filesystem>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "app/app.hpp"
#include "app/message.hpp"
#include "settings/session.hpp"
#include "settings/settings.hpp"

namespace brisklane::app {

// Reads a settings file.
using SettingsLoader = std::function<settings::SettingsLoad(const std::filesystem::path&)>;
// A file's modification time (links followed); none when it cannot be read.
using MtimeReader =
    std::function<std::optional<std::filesystem::file_time_type>(const std::filesystem::path&)>;
// A yes-or-no question about a path.
using PathCheck = std::function<bool(const std::filesystem::path&)>;

struct BootInputs {
  std::vector<ShellProfile> shells;
  std::optional<std::filesystem::path> ssh_program;
  std::optional<std::filesystem::path> docker_program;
  // The process's current folder; none when it cannot be read.
  std::optional<std::filesystem::path> current_folder;
  std::optional<std::filesystem::path> settings_path;
  // The user's ssh configuration, read for the hosts the menus offer.
  std::optional<std::filesystem::path> ssh_config;
  // Empty functions mean: no file (defaults, no session, nothing usable).
  SettingsLoader load_settings;
  MtimeReader file_mtime;
  // Reads the session file that belongs to a settings path (moving an
  // unusable one aside); none when that path has no session path.
  std::function<std::optional<settings::SessionLoad>(const std::filesystem::path&)> read_session;
  PathCheck is_local_path;
  PathCheck is_folder;  // links followed
};

// What the real environment gives.
BootInputs environment_boot_inputs();

std::pair<App, Task> boot();
std::pair<App, Task> boot(const BootInputs& inputs);

// Rebuilds the saved tabs, or opens one new tab when none can be rebuilt.
// `usable_folder` says whether a saved folder may be a pane's folder.
Task restore_session_layout(App& app, const settings::SavedSession& session,
                            const PathCheck& usable_folder);

}  // namespace brisklane::app
