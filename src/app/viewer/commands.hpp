#pragma once
// The viewer's command.

#include <string>

#include "app/app.hpp"
#include "app/command.hpp"
#include "app/message.hpp"

namespace brisklane::app {

namespace run {
Task toggle_viewer(ViewerSlice& self, const App& app, const Command& c);
}  // namespace run

}  // namespace brisklane::app
