#pragma once
// The system monitor side panel.

#include <cstdint>
#include <string>

#include "app/app.hpp"
#include "app/style/view_style.hpp"

namespace brisklane::app {

// The panel's content; the side-panel frame around it is the workspace's.
View monitor_panel(const App& app);

// Bytes as "N MB" below 2^30, else "N.N GB" (binary divisors).
std::string size_text(std::uint64_t bytes);

// A terminal's two lines: "CPU · MEMORY" and "N processes · names".
std::string tree_value_text(const system::ProcessTreeUsage& tree);
std::string tree_detail_text(const system::ProcessTreeUsage& tree);

}  // namespace brisklane::app
