#pragma once
// The header with its tab strip, the status bar, the notice bar, the about
// box and the hint shown while files are dragged in.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/style/view_style.hpp"

namespace brisklane::app {

inline constexpr float kNewTabPickerWidth = 150;

View header_view(const App& app);

// The header's new-tab picker entries: a tab with each detected shell, then
// (when the ssh program is known) one for each configured host.
struct NewTabChoice {
  std::string label;
  Command command;
};
std::vector<NewTabChoice> new_tab_choices(const App& app);
View status_bar_view(const App& app);
View notice_bar(const App& app);
// The product mark, a square of `size` pixels in its own fixed colours.
View brand_mark(float size);

View about_overlay(const App& app);
View drop_overlay(const App& app);

}  // namespace brisklane::app
