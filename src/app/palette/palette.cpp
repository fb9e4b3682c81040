/*
 * Builds the commands the palette can offer, filters them by the query and tracks the selected
 * row. items holds everything that was enabled when the list was built; rows holds what passes the
 * query, and selected and top index into rows, not items. A new query or new items go through
 * palette_refilter, which rebuilds rows and resets both indices. palette_chosen turns a row index
 * back into its command.
 */
#include "app/palette/palette.hpp"

#include <algorithm>
#include <utility>

#include "app/agents/operations.hpp"
#include "app/app.hpp"
#include "app/command_table.hpp"
#include "app/keymap.hpp"
#include "app/palette/fuzzy.hpp"
#include "app/panes/operations.hpp"
#include "app/registry.hpp"
#include "base/utf8.hpp"

namespace brisklane::app {

std::vector<PaletteItem> build_palette_items(const App& app) {
  // The order in which candidates are gathered matters later: both sorts are stable, so it decides
  // between rows of equal rank or score.
  std::vector<std::pair<Command, std::string>> candidates;
  for (const Command& c : command_registry()) candidates.emplace_back(c, command_title(c));
  auto labelled = [&](const Command& c) { candidates.emplace_back(c, command_label(app, c)); };
  for (std::size_t i = 0; i < app.shells.size(); ++i) labelled(Command::new_tab_with_shell(i));
  labelled(Command::start_agent(kAgentClaude, false));
  labelled(Command::start_agent(kAgentClaude, true));
  labelled(Command::start_agent(kAgentCodex, false));
  labelled(Command::start_agent(kAgentCodex, true));
  for (std::size_t i = 0; i < app.ssh_hosts.size(); ++i) labelled(Command::new_ssh_tab(i));
  for (const Container& container : app.docker.containers) {
    const std::uint64_t key = container_key(container.id);
    for (auto kind : {CommandKind::DockerShell, CommandKind::DockerLogs, CommandKind::DockerStart,
                      CommandKind::DockerStop}) {
      labelled(Command::with_key(kind, key));
    }
  }
  for (auto id : settings::kAllThemes) labelled(Command::theme(id));
  for (std::uint64_t pane : mission_pane_order(app))
    labelled(Command::with_key(CommandKind::GoToTerminal, pane));
  for (std::size_t i = 0; i < app.tabs.size(); ++i) {
    const Tab& tab = app.tabs[i];
    // The dash stays when the focused pane is not in the tab or has no terminal.
    std::string title = "\u2014";
    if (tab.panes.contains(tab.focused)) {
      if (auto it = app.terminals.find(tab.focused); it != app.terminals.end()) {
        title = pane_title(it->second);
      }
    }
    candidates.emplace_back(Command::select_tab(i),
                            "Go to Tab " + std::to_string(i + 1) + ": " + title);
  }

  std::vector<PaletteItem> items;
  items.reserve(candidates.size());
  for (auto& [command, text] : candidates) {
    // Disabled commands are left out altogether, judged by the app's state at the time of
    // building.
    if (!command_enabled(app, command)) continue;
    items.push_back(PaletteItem{std::string(command_category(command)) + ": " + text,
                                shortcut_label(app.key_map, command), command});
  }
  return items;
}

CommandPalette palette_new(std::vector<PaletteItem> items, std::vector<Command> recent) {
  CommandPalette palette;
  palette.items = std::move(items);
  palette.recent = std::move(recent);
  palette_refilter(palette);
  return palette;
}

void palette_set_query(CommandPalette& palette, std::string query) {
  palette.query = std::move(query);
  palette_refilter(palette);
}

void palette_refilter(CommandPalette& palette) {
  palette.selected = 0;
  palette.top = 0;
  palette.rows.clear();
  // White space alone counts as no query: recent commands come first, then the rest in build
  // order.
  if (base::trim_unicode_space(palette.query).empty()) {
    // Position in the recent list; commands not in it all rank after it.
    auto rank = [&](const Command& c) {
      // A command not found gets recent.size(). With three recent commands, the second has rank 1
      // and an unlisted one has rank 3.
      auto it = std::find(palette.recent.begin(), palette.recent.end(), c);
      return static_cast<std::size_t>(it - palette.recent.begin());
    };
    std::vector<std::pair<std::size_t, const PaletteItem*>> ranked;
    ranked.reserve(palette.items.size());
    for (const PaletteItem& item : palette.items) ranked.emplace_back(rank(item.command), &item);
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    palette.rows.reserve(ranked.size());
    for (const auto& [r, item] : ranked) palette.rows.push_back(PaletteRow{*item, {}});
    return;
  }
  std::vector<std::pair<std::int32_t, PaletteRow>> scored;
  for (const PaletteItem& item : palette.items) {
    if (auto m = fuzzy_score(palette.query, item.label)) {
      scored.emplace_back(m->score, PaletteRow{item, std::move(m->positions)});
    }
  }
  std::stable_sort(scored.begin(), scored.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  palette.rows.reserve(scored.size());
  for (auto& [score, row] : scored) palette.rows.push_back(std::move(row));
}

std::string palette_row_id(std::size_t index) {
  return "palette-row-" + std::to_string(index);
}

void palette_move_selection(CommandPalette& palette, std::int64_t step) {
  const auto n = static_cast<std::int64_t>(palette.rows.size());
  if (n == 0) return;
  // step % n lies between -(n - 1) and n - 1, so adding n keeps the sum from going negative and
  // both ends wrap. With 5 rows, row 1 moved by -8 gives 1 - 3 + 5 = 3.
  const std::int64_t moved = (static_cast<std::int64_t>(palette.selected) + step % n + n) % n;
  palette.selected = static_cast<std::size_t>(moved);
  // The window shifts no further than it must: the selection becomes its first row when above it,
  // its last when below.
  if (palette.selected < palette.top) {
    palette.top = palette.selected;
  } else if (palette.selected >= palette.top + kPaletteWindowRows) {
    palette.top = palette.selected - (kPaletteWindowRows - 1);
  }
}

void palette_hover(CommandPalette& palette, std::size_t row) {
  if (row >= palette.rows.size()) return;
  // The difference lands exactly on the hovered row without wrapping, and the shared move also
  // adjusts top.
  palette_move_selection(
      palette, static_cast<std::int64_t>(row) - static_cast<std::int64_t>(palette.selected));
}

void palette_replace_items(CommandPalette& palette, std::vector<PaletteItem> items) {
  std::optional<Command> remembered;
  // Taken before the refilter resets selected. The row is found again by its command, as its index
  // may have changed; if the command is gone, the first row stays selected.
  if (palette.selected < palette.rows.size()) {
    remembered = palette.rows[palette.selected].item.command;
  }
  palette.items = std::move(items);
  palette_refilter(palette);
  if (!remembered) return;
  for (std::size_t i = 0; i < palette.rows.size(); ++i) {
    if (palette.rows[i].item.command == *remembered) {
      palette.selected = i;
      break;
    }
  }
}

std::optional<Command> palette_chosen(const CommandPalette& palette,
                                      std::optional<std::size_t> row) {
  const std::size_t index = row.value_or(palette.selected);
  // Covers an empty list as well as a row index beyond the current rows.
  if (index >= palette.rows.size()) return std::nullopt;
  return palette.rows[index].item.command;
}

}  // namespace brisklane::app
