#pragma once
// The terminal find bar: a query searched once it settles, F3 to walk the
// matches.

#include <string_view>
#include "app/app.hpp"
#include "app/message.hpp"

namespace brisklane::app {

// The wait before a query is searched.
inline constexpr std::string_view kFindWaitJob = "find-wait";

struct FindHandlers {
  using Record = FindSlice;
  FindSlice& self;
  const App& app;
  Task operator()(msg::FindQueryChanged& m);
  Task operator()(msg::FindDebounced& m);
  Task operator()(msg::FindNext& m);
  Task operator()(msg::CloseFind&);
};

}  // namespace brisklane::app
