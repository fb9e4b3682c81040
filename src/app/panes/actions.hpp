#pragma once
// What the tab and pane commands do beyond the pane records.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "app/app.hpp"
#include "app/message.hpp"

namespace brisklane::app {

// Tabs of other kinds.
Task open_ssh_tab(PanesSlice& self, const App& app, std::size_t host_index);

}  // namespace brisklane::app
