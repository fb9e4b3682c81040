#pragma once
// The banner of settings problems.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/style/view_style.hpp"

namespace brisklane::app {

View settings_banner(const App& app);

}  // namespace brisklane::app
