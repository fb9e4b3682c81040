#include "app/settings/handlers.hpp"

#include "app/session_store.hpp"
#include "app/settings/apply_settings.hpp"

namespace brisklane::app {

Task SettingsHandlers::operator()(const msg::Tick&) {
  SettingsIo io = real_settings_io();
  if (settings_file_changed(app, io)) apply_settings(app, false, io);
  save_session(app);
  return Task::none();
}

Task SettingsHandlers::operator()(msg::SaveSession&) {
  save_session(app);
  return Task::none();
}

Task SettingsHandlers::operator()(msg::DismissSettingsProblems&) {
  app.settings_problems.clear();
  return Task::none();
}

}  // namespace brisklane::app
