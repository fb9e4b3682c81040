// The pane widget as the view builds it, drawn by the toolkit without a
// window: the colours it takes from the theme.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "../view_fixture.hpp"
#include "app/panes/terminal_pane.hpp"
#include "app/panes/view_terminal.hpp"
#include "app/settings/apply_settings.hpp"
#include "app/update.hpp"
#include "ui/headless.hpp"

namespace brisklane::app {
namespace {

constexpr std::string_view kRow = "see https://example.org/a now";

// Pane 1 shows `kRow` with a finished command's prompt mark beside it.
void show_row(App& app) {
  TerminalPane& pane = app.terminals.at(1);
  pane.snapshot = panes::blank_snapshot(60, 4, panes::session_palette(app.terminal_palette));
  for (std::size_t c = 0; c < kRow.size(); ++c) pane.snapshot.cells[c].ch = kRow[c];
  pane.snapshot.prompt_marks.push_back({0, terminal::MarkOutcome::Succeeded, 0});
  pane.cols = 60;
  pane.rows = 4;
}

bool has_color(const ui::DrawList& list, ui::Color c) {
  const std::uint32_t packed = ui::pack_color(c);
  return std::any_of(list.quads.begin(), list.quads.end(),
                     [&](const ui::DrawQuad& q) { return q.color == packed; });
}

// The gutter and the Ctrl-hover underline follow the theme: in Arctic both
// differ from the dark themes' fixed colours.
TEST(TerminalView, GutterAndLinkUnderlineTakeTheThemeColours) {
  App app = testing::workspace(1);
  handle_now(app, set_theme(app, ThemeId::Arctic));
  show_row(app);
  const TerminalPane& pane = app.terminals.at(1);
  ui::Headless h;
  const View v = terminal_view(app, pane, true);
  h.frame(v);
  EXPECT_TRUE(has_color(pane.cache.list, slot(UiSlot::Green)));

  // Ctrl held over the link, on the event path the window feeds.
  const float y = ui::kGridPadding + app.line_height / 2;
  h.key(ui::NamedKey::Other, false, ui::Modifiers{.ctrl = true});
  h.mouse_move(ui::kGridPadding + 8 * app.cell_width, y);
  h.frame(v);
  h.mouse_move(ui::kGridPadding + 10 * app.cell_width, y);
  h.frame(v);
  EXPECT_GT(h.vertices_colored(slot(UiSlot::Accent)), 0u);
  set_theme(app, ThemeId::Midnight);
}

}  // namespace
}  // namespace brisklane::app
