#pragma once
// The command palette overlay.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/style/view_style.hpp"

namespace brisklane::app {

View palette_overlay(const App& app);

}  // namespace brisklane::app
