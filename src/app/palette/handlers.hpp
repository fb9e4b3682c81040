#pragma once
// The command palette's query, hover and closing; running its choice is
// the command router's.

#include "app/app.hpp"
#include "app/message.hpp"
#include "app/slices.hpp"

namespace brisklane::app {

struct PaletteHandlers {
  using Record = PaletteSlice;
  PaletteSlice& self;
  const App& app;
  Task operator()(msg::PaletteQuery& m);
  Task operator()(msg::PaletteHover& m);
  Task operator()(msg::PaletteClose&);
  Task operator()(const Settled&);
};

}  // namespace brisklane::app
