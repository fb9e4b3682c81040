#pragma once
// The file viewer: files opened from links and other subsystems.

#include <string_view>

#include "app/app.hpp"
#include "app/message.hpp"

namespace brisklane::app {

struct ViewerHandlers {
  App& app;
  Task operator()(msg::Viewer& m);
  Task operator()(msg::FileLinkResolved& m);
};

}  // namespace brisklane::app
