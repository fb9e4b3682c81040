#pragma once
// The compare page's messages: comparisons, the choices of A and B, the
// side-by-side file, the test command, the prompt and the 500 ms tick.

#include <string_view>

#include "app/app.hpp"
#include "app/compare/actions.hpp"
#include "app/message.hpp"
#include "app/slices.hpp"

namespace brisklane::app {

struct CompareHandlers {
  using Record = CompareSlice;
  CompareSlice& self;
  const App& app;
  Task operator()(msg::CompareLoaded&);
  Task operator()(msg::ComparePickA&);
  Task operator()(msg::ComparePickB&);
  Task operator()(msg::CompareSelectFile&);
  Task operator()(msg::CompareFileLoaded&);
  Task operator()(msg::CompareTestCommandChanged&);
  Task operator()(msg::CompareEditorAction&);
  Task operator()(msg::FastTick&);
  Task operator()(const msg::TaskFailed& m);
  Task operator()(const CommandRan& m);
};

}  // namespace brisklane::app
