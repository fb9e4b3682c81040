#pragma once
// The settings file read again on change, the session saved on the tick,
// and the banner of settings problems.

#include "app/app.hpp"
#include "app/message.hpp"

namespace brisklane::app {

struct SettingsHandlers {
  using Record = SettingsSlice;
  SettingsSlice& self;
  const App& app;
  Task operator()(const msg::Tick&);
  Task operator()(msg::DismissSettingsProblems&);
};

}  // namespace brisklane::app
