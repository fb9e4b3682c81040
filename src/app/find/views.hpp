#pragma once
// The terminal find bar.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/style/view_style.hpp"

namespace brisklane::app {

View terminal_find_bar(const App& app);

}  // namespace brisklane::app
