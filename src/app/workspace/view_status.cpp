#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/style/view_text.hpp"
#include "app/workspace/views.hpp"
#include "base/version.hpp"
#include "git/status.hpp"

namespace brisklane::app {
namespace {

// A status item: one line of 12 px text.
View item(std::string text, UiSlot colour) {
  return label(std::move(text), 12, slot(colour)).single_line();
}

View state_item(const TerminalPane* pane) {
  if (!pane) return item("—", UiSlot::TextDim);
  const auto& st = pane->state.state;
  if (const auto* e = std::get_if<PaneState::Exited>(&st)) {
    std::string t = e->has_code ? "● Exited (" + std::to_string(e->code) + ")" : "● Exited";
    return item(std::move(t), UiSlot::Yellow);
  }
  if (std::holds_alternative<PaneState::StartFailed>(st)) return item("● Failed", UiSlot::Red);
  return item("● Running", UiSlot::Green);
}

std::string tab_text(const App& app) {
  const Tab* tab = active_tab(app);
  if (!tab) return {};
  const std::size_t panes = tab->panes.panes().size();
  std::string t = "Tab " + std::to_string(app.active_tab + 1) + "/" +
                  std::to_string(app.tabs.size()) + " · " + std::to_string(panes) + " pane" +
                  std::string(plural(panes));
  if (tab->panes.maximized()) {
    const auto chord = shortcut_label(app.key_map, Command(CommandKind::TogglePaneZoom));
    t += chord ? " · zoomed (" + *chord + ")" : " · zoomed";
  }
  return t;
}

// The repository the git panel follows, read from its snapshot; a remote
// shell's folder is not on this machine, so no item then.
View git_item(const App& app, const TerminalPane* pane) {
  View none = View::space(ui::Fixed(0), ui::Shrink);
  if ((pane && pane->profile.kind == ProgramKind::Remote) || !app.git.snapshot) return none;
  if (std::holds_alternative<GitPaused>(*app.git.snapshot))
    return button("git paused (repository runs programs)",
                  run(Command(CommandKind::ToggleGitPanel)), ButtonLook::Bare, 12, ui::Padding(0),
                  slot(UiSlot::Yellow));
  const auto* ready = std::get_if<GitReady>(&*app.git.snapshot);
  if (!ready) return none;
  const auto& status = ready->status;
  std::string text = git::branch_label(status.branch);
  if (status.branch.ahead != 0) text += " \u2191" + std::to_string(status.branch.ahead);
  if (status.branch.behind != 0) text += " \u2193" + std::to_string(status.branch.behind);
  UiSlot colour = UiSlot::Yellow;
  std::size_t conflicts = 0;
  for (const auto& e : status.entries) conflicts += e.conflicted ? 1 : 0;
  if (status.entries.empty()) {
    text += " \u00b7 clean";
    colour = UiSlot::Green;
  } else if (conflicts > 0) {
    text += " \u00b7 " + std::to_string(conflicts) + (conflicts == 1 ? " conflict" : " conflicts");
    colour = UiSlot::Red;
  } else {
    text += " \u00b7 " + std::to_string(status.entries.size()) + " changed";
  }
  return button(std::move(text), run(Command(CommandKind::ToggleGitPanel)), ButtonLook::Bare, 12,
                ui::Padding(0), slot(colour));
}

}  // namespace

View status_bar_view(const App& app) {
  const TerminalPane* pane = focused_terminal(app);
  std::string folder;
  std::string size;
  std::string scroll;
  if (pane) {
    if (const auto cwd = pane_cwd(*pane)) folder = folder_text(*cwd, home_folder());
    size = std::to_string(pane->cols) + "×" + std::to_string(pane->rows);
    if (pane->snapshot.display_offset != 0)
      scroll = "↑ " + std::to_string(pane->snapshot.display_offset) + " / " +
               std::to_string(pane->snapshot.history_size);
  }
  // In a narrow window the items that tell least give way first: the
  // credit, then the tab count, the grid size, the shell's name and the
  // folder (the last three are also in the tab and the pane). The state,
  // the git item (the bar's one button) and the scroll position stay.
  std::vector<View> items;
  items.push_back(state_item(pane));
  items.push_back(item(pane ? pane->profile.name : "—", UiSlot::Text).gives_way(2, 40));
  items.push_back(item(std::move(folder), UiSlot::Text).gives_way(1, 60));
  items.push_back(git_item(app, pane));
  items.push_back(item(std::move(size), UiSlot::TextDim).gives_way(3));
  items.push_back(item(tab_text(app), UiSlot::TextDim).gives_way(4, 60));
  items.push_back(item(std::move(scroll), UiSlot::Purple));
  items.push_back(View::space(ui::Fill, ui::Shrink));
  items.push_back(
      item(std::string(kProductName) + " " + base::kVersion, UiSlot::TextDim).gives_way(5));
  return styled(
      View::container(
          View::row(std::move(items)).spacing(16).width(ui::Fill).align_y(ui::Align::Center))
          .width(ui::Fill)
          .padding(ui::Padding(5, 14)),
      rule_style());
}

}  // namespace brisklane::app
