#pragma once
// The menu dropdown and the keyboard-shortcuts overlay.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/style/view_style.hpp"

namespace brisklane::app {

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
// Overlay layers; each is present only while its state is.
View menu_dropdown(const App& app);
View shortcuts_modal(const App& app);

}  // namespace brisklane::app
