#include "app/view.hpp"

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "app/agents/mission_views.hpp"
#include "app/agents/views.hpp"
#include "app/agents/worktree_dialog.hpp"
#include "app/compare/views.hpp"
#include "app/explorer/views.hpp"
#include "app/find/views.hpp"
#include "app/git/views.hpp"
#include "app/menus/views.hpp"
#include "app/monitor/views.hpp"
#include "app/palette/views.hpp"
#include "app/panes/views.hpp"
#include "app/prompts/views.hpp"
#include "app/settings/views.hpp"
#include "app/style/dialog.hpp"
#include "app/style/theme.hpp"
#include "app/viewer/views.hpp"
#include "app/workspace/views.hpp"
#include "fs/path_equal.hpp"
#include "ui/cell_painter.hpp"

namespace brisklane::app {
namespace {

// The narrowest a page stays usable: beside a side panel in a small window
// the panel goes rather than squeeze the page under this.
constexpr float kPageMinWidth = 420;

// The chosen side panel in its frame at the left of the body; the frame's
// border is the only divider. In a window too narrow for both it keeps its
// width and goes whole, unless it holds the keys; it comes back when the
// window grows.
View side_panel_view(const App& app, View body) {
  if (!app.side_panel) return body;
  View panel = View::column({});
  float width = 0;
  float padding = 0;
  switch (*app.side_panel) {
    case SidePanel::Explorer:
      panel = explorer_panel(app);
      width = 270;
      break;
    case SidePanel::AiWorkspace:
      panel = ai_workspace_panel(app);
      width = 290;
      break;
    case SidePanel::Git:
      panel = git_panel(app);
      width = 300;
      padding = 10;
      break;
    case SidePanel::Monitor:
      panel = monitor_panel(app);
      width = 300;
      padding = 10;
      break;
  }
  View frame = styled(View::container(std::move(panel))
                          .width(ui::Fixed(width))
                          .height(ui::Fill)
                          .padding(padding)
                          .id("side-panel"),
                      rule_style());
  if (!(*app.side_panel == SidePanel::Explorer && app.screen.focus.explorer))
    frame = std::move(frame).gives_way(1);
  return View::row({std::move(frame), std::move(body)}).spacing(0);
}

// The compare page once a comparison of the git panel's repository is
// stored; before that, what the git panel knows of the folder.
View compare_body(const App& app) {
  const GitPanelState& git = app.git;
  if (!git.snapshot) return git_placeholder("Reading the repository\u2026", std::nullopt);
  if (std::holds_alternative<GitNotRepository>(*git.snapshot))
    return git_placeholder("The focused terminal is not in a Git repository",
                           "cd into a repository with worktrees and this page follows it.");
  if (const auto* paused = std::get_if<GitPaused>(&*git.snapshot))
    return git_trust_banner(paused->root, paused->programs);
  if (const auto* failed = std::get_if<GitFailed>(&*git.snapshot))
    return git_placeholder("git reported an error", failed->message);
  const auto& ready = std::get<GitReady>(*git.snapshot);
  if (app.compare.result && fs::paths_equal(ready.root, app.compare.result->repository))
    return compare_page(app, *app.compare.result);
  return git_placeholder("Reading the worktrees\u2026", std::nullopt);
}

}  // namespace

View page_view(const App& app) {
  if (app.workspace_message)
    return View::container(label(*app.workspace_message, 13, slot(UiSlot::Red)))
        .width(ui::Fill)
        .height(ui::Fill)
        .center();
  switch (app.screen.page) {
    case Page::MissionControl:
      return mission_page_view(app, std::chrono::steady_clock::now());
    case Page::ControlCenter:
      return git_dashboard_view(app);
    case Page::Compare:
      return page_frame("brisklane-compare", compare_body(app));
    case Page::None:
      break;
  }
  return pane_grid_view(app);
}

View app_view(const App& app) {
  std::vector<View> base;
  base.push_back(header_view(app));
  if (!app.settings_problems.empty()) base.push_back(settings_banner(app));
  if (app.pending_paste) base.push_back(paste_confirmation_bar(app));
  if (app.notice) base.push_back(notice_bar(app));
  if (app.find_bar) base.push_back(terminal_find_bar(app));
  // The body keeps room for 16 columns of terminal, or a usable page; the
  // columns around it give way first.
  View body =
      View::container(page_view(app))
          .width(ui::Fill)
          .height(ui::Fill)
          .min_width(app.screen.any_page_open() ? kPageMinWidth
                                                : 16 * app.cell_width + 2 * ui::kGridPadding)
          .background(slot(UiSlot::Bg0));
  base.push_back(
      docked_prompt_studio(app, viewer_frame(app, side_panel_view(app, std::move(body)))));
  base.push_back(status_bar_view(app));

  // Overlays, later ones on top; each exists only while its state does.
  std::vector<View> layers;
  layers.push_back(View::column(std::move(base)).width(ui::Fill).height(ui::Fill));
  if (app.menu_bar.is_open()) layers.push_back(menu_dropdown(app));
  if (app.palette) layers.push_back(palette_overlay(app));
  if (app.git.history) layers.push_back(git_history_overlay(app));
  if (app.git.diff) layers.push_back(git_diff_overlay(app));
  if (app.prompt_studio && !app.studio_docked) layers.push_back(prompt_studio_overlay(app));
  if (app.about_shown) layers.push_back(about_overlay(app));
  if (app.shortcuts_shown) layers.push_back(shortcuts_modal(app));
  if (app.worktree_dialog) layers.push_back(new_worktree_overlay(app));
  if (app.remove_worktree_dialog) layers.push_back(remove_worktree_overlay(app));
  if (app.pending_close) layers.push_back(close_confirm_overlay(app));
  if (app.file_hover) layers.push_back(drop_overlay(app));
  return View::stack(std::move(layers));
}

ui::Theme app_theme(const App&) {
  return {slot(UiSlot::Bg0),   slot(UiSlot::Text),   slot(UiSlot::Accent),
          slot(UiSlot::Green), slot(UiSlot::Yellow), slot(UiSlot::Red)};
}

}  // namespace brisklane::app
