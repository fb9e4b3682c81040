#pragma once
// The pieces the top-level view composes, each built from the state alone.

#include <cstdint>
#include <functional>
#include <optional>

#include "app/app.hpp"
#include "app/view_style.hpp"

namespace brisklane::app {

inline constexpr float kHeaderHeight = 40;
inline constexpr float kBrandWidth = 112;
inline constexpr float kHeaderPaddingX = 14;
inline constexpr float kHeaderSpacing = 8;
// Where the first menu title starts.
inline constexpr float kMenuTitlesX = kHeaderPaddingX + kBrandWidth + kHeaderSpacing;

View header_view(const App& app);
View status_bar_view(const App& app);
View settings_banner(const App& app);
View paste_confirmation_bar(const App& app);
View notice_bar(const App& app);
View pane_grid_view(const App& app);

// Overlay layers; each is present only while its state is.
View menu_dropdown(const App& app);
View palette_overlay(const App& app);
View about_overlay(const App& app);
View shortcuts_modal(const App& app);
View close_confirm_overlay(const App& app);
View drop_overlay(const App& app);

// What draws a pane's terminal: set by the pane widget's owner. None (or a
// builder returning none) leaves the pane's cell empty.
using PaneCanvasBuilder =
    std::function<std::optional<View>(const App&, const TerminalPane&, bool has_focus)>;
void set_pane_canvas_builder(PaneCanvasBuilder builder);

}  // namespace brisklane::app
