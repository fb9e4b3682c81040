#pragma once
// What the agents slice lets other slices ask of it; the rest of the slice
// is its own.

#include <cstdint>
#include <vector>

#include "app/app.hpp"

namespace brisklane::app {

// The agent panes in Mission Control's order (most urgent first, then tab
// and creation order).
std::vector<std::uint64_t> mission_pane_order(const App& app);

}  // namespace brisklane::app
