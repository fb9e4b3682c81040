#pragma once
// The pieces the top-level view composes, each built from the state alone.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/style/view_style.hpp"

namespace brisklane::app {

inline constexpr float kHeaderHeight = 40;
inline constexpr float kBrandWidth = 112;
inline constexpr float kHeaderPaddingX = 14;
inline constexpr float kHeaderSpacing = 8;
// Where the first menu title starts.
inline constexpr float kMenuTitlesX = kHeaderPaddingX + kBrandWidth + kHeaderSpacing;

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
View settings_banner(const App& app);
View paste_confirmation_bar(const App& app);
View notice_bar(const App& app);
View terminal_find_bar(const App& app);
View pane_grid_view(const App& app);

// The product mark, a square of `size` pixels in its own fixed colours.
View brand_mark(float size);

// Where an open menu's box starts: under its title in the header.
float menu_dropdown_x(const App& app, std::size_t menu);

// The keyboard shortcuts overlay's rows, grouped by category.
struct ShortcutRow {
  std::string category;
  std::string label;
  std::vector<std::string> chords;  // every binding of the command, in key-map order
  std::string id;
};
std::vector<ShortcutRow> shortcut_rows(const App& app);
// "Ctrl+1…Ctrl+9 switch tabs · … new tab with shell n"; empty when unbound.
std::string shortcut_summary(const App& app);

// Split dividers: the grab area around the gap between a split's children,
// and the ratio a pointer at (x, y) asks for, kept so both sides stay usable.
inline constexpr float kSplitGap = 2;
inline constexpr float kSplitGrab = 6;
inline constexpr float kMinPaneSize = 50;
ui::Rect split_grab_rect(SplitAxis axis, float ratio, const ui::Rect& split);
float split_drag_ratio(SplitAxis axis, const ui::Rect& split, float x, float y);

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
