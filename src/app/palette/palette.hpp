#pragma once
// The command palette's state and its pure operations: filtering by the
// fuzzy matcher (recent commands first while the query is blank), the
// 10-row window and the selection that wraps around.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/command.hpp"

namespace brisklane::app {

struct App;

inline constexpr std::size_t kPaletteWindowRows = 10;
// The scroll area of the rows: in a window too short for the card, the
// rows scroll between the input and the footer.
inline constexpr std::string_view kPaletteRowsId = "brisklane-palette-rows";
std::string palette_row_id(std::size_t index);

struct PaletteItem {
  std::string label;  // "{category}: {text}", e.g. "Tab: New Tab"
  std::optional<std::string> shortcut;
  Command command;
  friend bool operator==(const PaletteItem&, const PaletteItem&) = default;
};

struct PaletteRow {
  PaletteItem item;
  std::vector<std::uint32_t> positions;  // matched character indices of the label
};

struct CommandPalette {
  std::vector<PaletteItem> items;  // fixed while open
  std::vector<Command> recent;     // most recent first
  std::string query;
  std::vector<PaletteRow> rows;  // the items that pass the query, in display order
  std::size_t selected = 0;
  std::size_t top = 0;  // first row of the visible window
  // The container listings its items were built after (`app.docker.listings`).
  std::uint64_t container_listings = 0;
};

// Every row the palette can offer now: the registry, the detected shells,
// the agent starts, the ssh hosts, the containers, the themes and the tabs,
// each labelled "{category}: {text}" with its shortcut; commands that cannot
// run now are left out.
std::vector<PaletteItem> build_palette_items(const App& app);

CommandPalette palette_new(std::vector<PaletteItem> items, std::vector<Command> recent);
void palette_set_query(CommandPalette& palette, std::string query);
// Recomputes the rows for the current query; selection and window go back
// to the first row.
void palette_refilter(CommandPalette& palette);
// Moves the selection by `step` rows with wrap-around and keeps it visible.
void palette_move_selection(CommandPalette& palette, std::int64_t step);
// A hovered row becomes the selected one; a row past the end changes nothing.
void palette_hover(CommandPalette& palette, std::size_t row);
// New items while open (a fresh container list): refilters with the current
// query and selects the first row with the command selected before, if any.
void palette_replace_items(CommandPalette& palette, std::vector<PaletteItem> items);
// The command a submit runs: the row at `row`, else the selected row. None
// when that index is at or past the row count: the palette only closes.
std::optional<Command> palette_chosen(const CommandPalette& palette,
                                      std::optional<std::size_t> row);

}  // namespace brisklane::app
