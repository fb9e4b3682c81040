// The pane widget for every shown terminal pane.
//
// The element lives for one frame: the runtime builds the view from the App,
// lays it out and draws it before any update runs, so the pointers into the
// pane record held below stay valid for the element's whole life.

#include <optional>
#include <utility>

#include "app/panes/view_terminal.hpp"

#include "app/panes/terminal_pane.hpp"
#include "ui/terminal_canvas_element.hpp"

namespace brisklane::app {

View terminal_view(const App& app, const TerminalPane& pane, bool has_focus) {
  const terminal::TerminalSnapshot* snapshot = &pane.snapshot;
  const std::uint64_t id = pane.id;

  ui::TerminalCanvas canvas;
  canvas.pane_id = id;
  canvas.modes = panes::canvas_modes(pane.modes);
  canvas.grid_columns = snapshot->columns;
  canvas.grid_lines = snapshot->lines;
  canvas.reported_columns = pane.cols;
  canvas.reported_lines = pane.rows;
  canvas.font_size = app.font_size;
  canvas.cell_width = app.cell_width;
  canvas.cell_height = app.line_height;
  canvas.focused = has_focus;
  canvas.mark_colors = {slot(UiSlot::TextFaint), slot(UiSlot::Accent), slot(UiSlot::Green),
                        slot(UiSlot::Red)};
  canvas.link_underline = slot(UiSlot::Accent);
  canvas.link_at = [snapshot](std::uint32_t column,
                              std::uint32_t line) -> std::optional<ui::LinkSpan> {
    auto hit = panes::link_at_cell(*snapshot, column, line);
    if (!hit) return std::nullopt;
    std::string key;
    if (const auto* url = std::get_if<std::string>(&hit->link)) {
      key = *url;
    } else {
      key = std::get<terminal::FileLink>(hit->link).path;
    }
    return ui::LinkSpan{hit->first_column, hit->end_column, std::move(key)};
  };

  ui::GridSource grid = [snapshot] {
    // Reused between panes and frames; the grid only borrows it until painted.
    static thread_local panes::PaintScratch scratch;
    return panes::paint_grid(*snapshot, scratch);
  };
  auto to_message = [snapshot, id](const ui::CanvasAction& action) -> std::optional<Message> {
    std::optional<Message> out;
    if (auto pane_action = panes::pane_action(*snapshot, action))
      out.emplace(std::in_place_type<msg::Pane>, msg::Pane{id, std::move(*pane_action)});
    return out;
  };
  return ui::terminal_canvas<Message>(std::move(canvas), std::move(grid), pane.cache,
                                      std::move(to_message));
}

}  // namespace brisklane::app
