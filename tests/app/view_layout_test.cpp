// The whole window laid out with side panels, the viewer, the docked studio
// and the git overlays open: the terminals keep their space, the status bar
// stays at the bottom, and the overlays stack in their order.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/app.hpp"
#include "app/git/views.hpp"
#include "app/panes/pane_action.hpp"
#include "app/view.hpp"
#include "explorer/tree.hpp"
#include "ui/headless.hpp"
#include "view_fixture.hpp"

namespace brisklane::app {
namespace {

using testing::workspace;

struct Window {
  View view;
  View::Layout layout;
  std::vector<Message> emitted;

  const View::Layout& base() const { return layout.children.at(0); }
  const View& middle_view() const {
    const View& base = view.children().at(0);
    return base.children().at(base.children().size() - 2);
  }
  const ui::Rect& status_bar() const { return base().children.back().rect; }
  // The row of side panel, body, viewer and docked studio.
  const View::Layout& middle() const { return base().children.at(base().children.size() - 2); }
  // Columns × rows each pane asked its shell for in this frame.
  std::vector<std::pair<int, int>> pane_sizes() const {
    std::vector<std::pair<int, int>> out;
    for (const Message& m : emitted)
      if (const auto* p = std::get_if<msg::Pane>(&m))
        if (const auto* r = std::get_if<panes::PaneAction::Resize>(&p->action.action))
          out.emplace_back(r->cols, r->rows);
    return out;
  }
};

Window draw(const App& app, ui::Size size = {1200, 760}) {
  ui::Headless head(size);
  Window w{app_view(app), {}, {}};
  w.emitted = head.frame(w.view, &w.layout);
  return w;
}

App with_terminal() {
  App app = workspace();
  app.terminal_widgets = true;
  return app;
}

// The canvases under a laid-out element, in drawing order.
void canvases(const View& v, const View::Layout& l, std::vector<ui::Rect>& out) {
  if (v.kind() == View::Kind::Canvas) out.push_back(l.rect);
  for (std::size_t i = 0; i < v.children().size() && i < l.children.size(); ++i)
    canvases(v.children()[i], l.children[i], out);
}

// The element under the laid-out `l` whose id is `id`.
const View::Layout* find_id(const View& v, const View::Layout& l, const std::string& id) {
  if (v.element_id() == id) return &l;
  for (std::size_t i = 0; i < v.children().size() && i < l.children.size(); ++i)
    if (const auto* f = find_id(v.children()[i], l.children[i], id)) return f;
  return nullptr;
}

// With any side panel open the shell still gets its rows and columns, the
// panel its width and the full height, and the status bar the window's
// bottom edge; a long folder listing scrolls inside the panel.
TEST(WindowLayout, SidePanelsLeaveTheTerminalItsSpace) {
  struct Case {
    std::optional<SidePanel> panel;
    float width;
  };
  for (const Case& c :
       {Case{std::nullopt, 0}, Case{SidePanel::Explorer, 270}, Case{SidePanel::AiWorkspace, 290},
        Case{SidePanel::Git, 300}, Case{SidePanel::Monitor, 300}}) {
    const int which = c.panel ? static_cast<int>(*c.panel) : -1;
    App app = with_terminal();
    app.side_panel = c.panel;
    app.explorer.tree = explorer::new_explorer_tree("/home/me");
    std::vector<FolderEntry> entries;
    for (int i = 0; i < 300; ++i)
      entries.push_back({"f" + std::to_string(i), "/home/me/f" + std::to_string(i), false, false});
    explorer::apply_listing(app.explorer.tree, "/home/me", FolderListing{entries, 0, std::nullopt});

    const Window w = draw(app);
    EXPECT_FLOAT_EQ(w.status_bar().y + w.status_bar().height, 760) << which;
    const auto sizes = w.pane_sizes();
    ASSERT_EQ(sizes.size(), 1u) << which;
    // Less the pane's inner margins.
    EXPECT_NEAR(sizes[0].first, (1200 - c.width) / app.cell_width, 4) << which;
    EXPECT_GE(sizes[0].second, 25) << which;
    if (c.panel) {
      const ui::Rect& frame = w.middle().children.at(0).rect;
      EXPECT_FLOAT_EQ(frame.width, c.width) << which;
      EXPECT_FLOAT_EQ(frame.height, w.middle().rect.height) << which;
    }
  }
}

// The laid-out rectangle of the first element that `pick` accepts.
template <class Pick>
std::optional<ui::Rect> rect_of(const View& v, const View::Layout& l, const Pick& pick) {
  if (pick(v)) return l.rect;
  for (std::size_t i = 0; i < v.children().size() && i < l.children.size(); ++i)
    if (auto r = rect_of(v.children()[i], l.children[i], pick)) return r;
  return std::nullopt;
}
std::optional<ui::Rect> text_rect(const Window& w, const std::string& text) {
  return rect_of(w.view, w.layout,
                 [&](const View& v) { return v.kind() == View::Kind::Text && v.text() == text; });
}
std::optional<ui::Rect> button_rect(const Window& w, const std::string& label) {
  return rect_of(w.view, w.layout, [&](const View& v) {
    return v.kind() == View::Kind::Button && testing::has(testing::texts(v), label);
  });
}
float right(const std::optional<ui::Rect>& r) {
  return r ? r->x + r->width : -1;
}

// What a row puts after its spacer sits at the panel's right edge, and an
// input or a graph takes the panel's width.
TEST(WindowLayout, PanelRowsStretchAcrossThePanel) {
  App app = workspace();
  app.side_panel = SidePanel::Git;
  git::GitStatus status;
  status.branch.head = "main";
  status.branch.oid = "0123456789abcdef";
  app.git.snapshot = GitReady{"/r/project", status};
  git::Branch main_branch;
  main_branch.name = "main";
  main_branch.head = true;
  app.git.branches = std::vector<git::Branch>{main_branch};
  Window w = draw(app);
  // The frame is 300 wide with 10 of padding.
  EXPECT_FLOAT_EQ(right(button_rect(w, "\u21bb")), 290);
  EXPECT_NEAR(right(text_rect(w, "project")), 290, 12);
  const auto input =
      rect_of(w.view, w.layout, [](const View& v) { return v.element_id() == "git-new-branch"; });
  ASSERT_TRUE(input);
  EXPECT_GT(input->width, 180);

  app.side_panel = SidePanel::AiWorkspace;
  w = draw(app);
  EXPECT_NEAR(right(button_rect(w, "\u21bb")), 290, 12);

  app.side_panel = SidePanel::Monitor;
  SystemSample sample;
  sample.cpu_percent = 42;
  sample.logical_cpus = 8;
  sample.memory_total = 1u << 30;
  app.monitor.latest = sample;
  app.monitor.cpu_history = {10, 20, 30};
  w = draw(app);
  const auto label = text_rect(w, "CPU \u00b7 8 logical cores");
  const auto value = text_rect(w, "42 %");
  ASSERT_TRUE(label && value);
  EXPECT_GT(value->x, right(label) + 20);
  EXPECT_NEAR(right(value), 290, 16);
  std::vector<ui::Rect> graphs;
  canvases(w.middle_view().children().at(0), w.middle().children.at(0), graphs);
  ASSERT_FALSE(graphs.empty());
  EXPECT_GT(graphs.front().width, 240);
}

ViewerFile file_of(std::size_t lines) {
  ViewerFile f;
  f.document.path = "/w/notes.txt";
  f.document.lines.assign(lines, "x");
  f.document.display_lines.assign(lines, "x");
  f.document.syntax = "Plain Text";
  return f;
}

// The docked studio sits at the right edge, 400 wide; the body and the
// viewer share what it leaves 5 : 4, and the viewer's code gets the height.
TEST(WindowLayout, ViewerAndDockedStudioSitRightOfTheTerminals) {
  App app = with_terminal();
  app.viewer.shown = true;
  app.viewer.files.push_back(file_of(500));
  app.viewer.active = 0;
  app.prompt_studio.emplace();
  app.studio_docked = true;

  const Window w = draw(app);
  EXPECT_FLOAT_EQ(w.status_bar().y + w.status_bar().height, 760);
  const auto& middle = w.middle();
  ASSERT_EQ(middle.children.size(), 2u);
  const ui::Rect& studio = middle.children[1].rect;
  EXPECT_FLOAT_EQ(studio.width, 400);
  EXPECT_FLOAT_EQ(studio.x + studio.width, 1200);
  EXPECT_FLOAT_EQ(studio.height, middle.rect.height);
  const auto& shared = middle.children[0];
  ASSERT_EQ(shared.children.size(), 2u);
  EXPECT_NEAR(shared.children[0].rect.width, 800.0f * 5 / 9, 0.5f);
  EXPECT_NEAR(shared.children[1].rect.width, 800.0f * 4 / 9, 0.5f);

  std::vector<ui::Rect> viewer;
  canvases(w.middle_view().children().at(0).children().at(1), shared.children[1], viewer);
  ASSERT_FALSE(viewer.empty());
  EXPECT_GT(viewer.front().height, 500);

  const auto sizes = w.pane_sizes();
  ASSERT_EQ(sizes.size(), 1u);
  EXPECT_GE(sizes[0].first, 20);
  EXPECT_GE(sizes[0].second, 25);
}

// Every overlay at once: later ones lie on top, in the window's order.
TEST(WindowLayout, OverlaysStackInTheirOrder) {
  App app = workspace();
  app.menu_bar.open_menu = 0;
  app.palette.emplace();
  app.git.history.emplace();
  app.git.diff = DiffView{"a.txt", DiffMode::WorkingTree, std::nullopt, 0};
  app.prompt_studio.emplace();
  app.about_shown = true;
  app.shortcuts_shown = true;
  app.worktree_dialog = WorktreeDialog{"/r", "b", {}, std::nullopt, AgentKind::Claude, false};
  app.remove_worktree_dialog = RemoveWorktreeDialog{"/r", "/r/w", std::nullopt};
  app.pending_close = PendingClose{CloseTarget{CloseTarget::Quit{}}, {}};
  app.file_hover = true;

  const View root = app_view(app);
  std::vector<std::string> ids;
  std::function<void(const View&)> first_layer = [&](const View& v) {
    if (v.kind() == View::Kind::Layer) return ids.push_back(v.element_id());
    for (const View& c : v.children()) {
      const std::size_t before = ids.size();
      first_layer(c);
      if (ids.size() != before) return;
    }
  };
  for (std::size_t i = 1; i < root.children().size(); ++i) first_layer(root.children()[i]);
  EXPECT_EQ(ids, (std::vector<std::string>{"brisklane-menu", "brisklane-palette", "git-history",
                                           "git-diff", "brisklane-prompt-studio", "brisklane-about",
                                           "brisklane-shortcuts", "brisklane-new-worktree",
                                           "brisklane-remove-worktree", "brisklane-close-confirm",
                                           "brisklane-drop"}));
}

// The diff overlay's card and column, laid out: layer → scrim → card.
const View::Layout& card_of(const Window& w) {
  return w.layout.children.back().children.at(0).children.at(0);
}

// The diff card fills the window less the scrim's 28 on each side; its body
// shows "Loading…", then the lines in a viewport that reaches the end of a
// long line sideways, and the note of a cut diff.
TEST(DiffOverlay, FillsItsCardAndLongLinesScrollSideways) {
  App app = workspace();
  app.git.diff = DiffView{"a.txt", DiffMode::WorkingTree, std::nullopt, 0};
  Window w = draw(app);
  const auto& card = card_of(w);
  EXPECT_EQ(card.rect, (ui::Rect{50, 28, 1100, 760 - 56}));
  const auto& body = card.children.at(0).children.at(1);
  EXPECT_FLOAT_EQ(body.rect.y + body.rect.height, 28 + 760 - 56 - 14);
  EXPECT_TRUE(testing::has(testing::texts(w.view), "Loading\u2026"));
  const auto& loading = body.children.at(0).rect;
  EXPECT_GT(loading.width, 0);
  EXPECT_GT(loading.height, 0);

  DiffText diff{{"@@ -1 +1 @@", "+" + std::string(300, 'x'), " context"}, true};
  app.git.diff->diff = diff;
  w = draw(app);
  EXPECT_TRUE(testing::has(testing::texts(w.view), "\u2026 cut off after 5000 lines"));
  const auto& scroller = card_of(w).children.at(0).children.at(1).children.at(0);
  const auto& canvas = scroller.children.at(0).children.at(0).rect;
  EXPECT_GT(canvas.width, scroller.rect.width);
  EXPECT_FLOAT_EQ(canvas.height, 3 * kDiffLineHeight);
}

// Choosing a commit keeps the lists across the whole card.
TEST(HistoryOverlay, AChosenCommitKeepsTheListsAcrossTheCard) {
  App app = workspace();
  app.git.history.emplace();
  git::Commit c;
  c.hash = "0123456789abcdef";
  c.short_hash = "0123456";
  c.subject = "Fix";
  app.git.history->history = GitHistory{"/r", std::vector<git::Commit>{c}, git::CommitActivity{}};
  app.git.history->commit_asked = c.hash;
  app.git.history->commit = DiffText{{"+" + std::string(300, 'y')}, false};
  const Window w = draw(app);
  const auto& card = card_of(w);
  const auto& lists = card.children.at(0).children.at(2);
  EXPECT_FLOAT_EQ(lists.rect.width, card.rect.width - 28);
  EXPECT_FLOAT_EQ(lists.rect.y + lists.rect.height, card.rect.y + card.rect.height - 14);
  const auto& detail = lists.children.at(1).rect;
  EXPECT_NEAR(detail.width, (card.rect.width - 28 - 10) * 3 / 5, 0.5f);
}

}  // namespace
}  // namespace brisklane::app
