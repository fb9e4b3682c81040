/*
 * Applies a changed settings file and saves the session on each tick, and answers requests to save
 * or to clear the problem list.
 */
#include "app/settings/handlers.hpp"

#include "app/session_store.hpp"
#include "app/settings/apply_settings.hpp"

namespace brisklane::app {

Task SettingsHandlers::operator()(const msg::Tick&) {
  SettingsIo io = real_settings_io();
  Task task = settings_file_changed(app, io) ? apply_settings(self, app, false, io) : Task::none();
  // Comes second, so a restore_session value just read already decides this save.
  task.append(save_session(self, app));
  return task;
}

Task SettingsHandlers::operator()(msg::SaveSession&) {
  return save_session(self, app);
}

Task SettingsHandlers::operator()(msg::DismissSettingsProblems&) {
  self.settings_problems.clear();
  return Task::none();
}

}  // namespace brisklane::app
