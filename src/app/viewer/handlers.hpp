#pragma once
// The file viewer: its own messages, files opened from links, the check of
// open files for changes on disk, and its jobs' failures.

#include "app/app.hpp"
#include "app/message.hpp"
#include "app/slices.hpp"

namespace brisklane::app {

struct ViewerHandlers {
  using Record = ViewerSlice;
  ViewerSlice& self;
  const App& app;
  Task operator()(msg::Viewer& m);
  Task operator()(msg::FileLinkResolved& m);
  Task operator()(const msg::Tick&);
  Task operator()(const msg::TaskFailed& m);
  Task operator()(const msg::SettingsApplied& m);
  Task operator()(const Settled&);
};

}  // namespace brisklane::app
