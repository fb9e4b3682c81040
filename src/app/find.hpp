#pragma once
// The terminal find bar's searches in the focused pane.

#include <cstdint>
#include <string>

#include "app/app.hpp"
#include "app/message.hpp"

namespace brisklane::app {

Task handle_find_debounced(App& app, std::uint64_t generation);
Task handle_find_next(App& app, bool backwards);

}  // namespace brisklane::app
