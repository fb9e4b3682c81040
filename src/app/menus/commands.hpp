#pragma once
// The keyboard-shortcuts overlay's command.

#include <string>

#include "app/app.hpp"
#include "app/command.hpp"
#include "app/message.hpp"

namespace brisklane::app {

namespace run {
Task show_shortcuts(MenusSlice& self, const App& app, const Command& c);
}  // namespace run

}  // namespace brisklane::app
