#pragma once
// The settings file read again on change, the session saved on the tick
// and when asked, and the banner of settings problems.

#include "app/app.hpp"
#include "app/message.hpp"

namespace brisklane::app {

struct SettingsHandlers {
  using Record = SettingsSlice;
  SettingsSlice& self;
  const App& app;
  Task operator()(const msg::Tick&);
  Task operator()(msg::DismissSettingsProblems&);
  Task operator()(msg::SaveSession&);
};

}  // namespace brisklane::app
