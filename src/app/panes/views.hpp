#pragma once
// The pane grid with its split dividers and pane banners, the paste
// confirmation strip and the close confirmation.

#include <functional>
#include <optional>

#include "app/app.hpp"
#include "app/style/view_style.hpp"

namespace brisklane::app {

View paste_confirmation_bar(const App& app);
View pane_grid_view(const App& app);

// Split dividers: the grab area around the gap between a split's children,
// and the ratio a pointer at (x, y) asks for, kept so both sides stay usable.
inline constexpr float kSplitGap = 2;
inline constexpr float kSplitGrab = 6;
inline constexpr float kMinPaneSize = 50;
ui::Rect split_grab_rect(SplitAxis axis, float ratio, const ui::Rect& split);
float split_drag_ratio(SplitAxis axis, const ui::Rect& split, float x, float y);

View close_confirm_overlay(const App& app);

}  // namespace brisklane::app
