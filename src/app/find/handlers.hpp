#pragma once
// The terminal find bar: a query searched once it settles, F3 to walk the
// matches.

#include "app/app.hpp"
#include "app/message.hpp"
#include <string_view>

namespace brisklane::app {

// The wait before a query is searched.
inline constexpr std::string_view kFindWaitJob = "find-wait";

struct FindHandlers {
  App& app;
  Task operator()(msg::FindQueryChanged& m);
  Task operator()(msg::FindDebounced& m);
  Task operator()(msg::FindNext& m);
  Task operator()(msg::CloseFind&);
};

}  // namespace brisklane::app
