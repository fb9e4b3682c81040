/*
 * Builds the header row from the app state: brand, menu titles, then the tab strip with its
 * new-tab button and shell picker. Each tab entry combines the look of its focused pane with a
 * status word gathered from all its panes. Clicks send messages or commands that carry positions
 * in the app's lists, so they match the lists as they were when the view was built.
 * new_tab_choices supplies the picker's entries, both their labels and their commands.
 */
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/panes/operations.hpp"
#include "app/style/view_text.hpp"
#include "app/workspace/views.hpp"
#include "ui/paint.hpp"
#include "ui/pick_list.hpp"

namespace brisklane::app {
namespace {

View brand() {
  return View::container(
             View::row({brand_mark(22), label(std::string(kProductName), 15, slot(UiSlot::Text))})
                 .spacing(8)
                 .align_y(ui::Align::Center))
      .width(ui::Fixed(kBrandWidth))
      .align_y(ui::Align::Center);
}

View menu_titles(const App& app) {
  std::vector<View> titles;
  for (std::size_t i = 0; i < app.menus.size(); ++i) {
    // open_menu is an optional index; it is tested before it is read, so with no menu open no
    // title is accented.
    const bool open = app.menu_bar.open_menu && *app.menu_bar.open_menu == i;
    const std::string& name = app.menus[i].name;
    View t = label(name, 13, slot(open ? UiSlot::Accent : UiSlot::Text));
    View b = View::button(std::move(t), Message{msg::MenuOpen{i}})
                 .width(ui::Fixed(menu_title_width(name)))
                 .padding(ui::Padding(5, 0))
                 .on_hover(Message{msg::MenuHover{i}})
                 .id("menu-title-" + std::to_string(i));
    titles.push_back(styled(std::move(b), rounded_highlight_style(open)));
  }
  return View::row(std::move(titles)).align_y(ui::Align::Center);
}

struct TabLook {
  std::string title = "—";
  UiSlot dot = UiSlot::Green;
};

// Describes the tab by its focused pane alone. If that pane isn't in the tab or has no terminal,
// the defaults stand: a dash as title and a green dot. Yellow marks an exited pane and red one
// that failed to start.
TabLook tab_look(const App& app, const Tab& tab) {
  TabLook look;
  if (!tab.panes.contains(tab.focused)) return look;
  const auto it = app.terminals.find(tab.focused);
  if (it == app.terminals.end()) return look;
  look.title = pane_title(it->second);
  const auto& st = it->second.state.state;
  if (std::holds_alternative<PaneState::Exited>(st))
    look.dot = UiSlot::Yellow;
  else if (std::holds_alternative<PaneState::StartFailed>(st))
    look.dot = UiSlot::Red;
  return look;
}

// Looks at all panes of the tab, not just the focused one, so a bell or an agent status in a
// background pane still shows. A status counts only while its pane has a session; a bell counts
// without one. tab_status_word then settles on one word, or none.
std::optional<StatusWord> status_word(const App& app, const Tab& tab) {
  std::vector<terminal::AgentStatus> summaries;
  bool bell = false;
  for (std::uint64_t id : tab.panes.panes()) {
    const auto it = app.terminals.find(id);
    if (it == app.terminals.end()) continue;
    bell = bell || it->second.bell;
    if (it->second.session && it->second.status) summaries.push_back(*it->second.status);
  }
  return tab_status_word(summaries, bell);
}

View tab_entry(const App& app, std::size_t i) {
  const Tab& tab = app.tabs[i];
  const TabLook look = tab_look(app, tab);
  const std::size_t panes = tab.panes.panes().size();
  std::string text = shorten_label(look.title);
  // The pane count is added after shortening, so a long title can't cut it off. Three panes add
  // "·3", and a single pane adds nothing.
  if (panes >= 2) text += "  ·" + std::to_string(panes);
  std::vector<View> inner;
  inner.push_back(label("●", 9, slot(look.dot)));
  inner.push_back(
      label(std::move(text), 12, slot(i == app.active_tab ? UiSlot::Text : UiSlot::TextDim)));
  if (auto word = status_word(app, tab))
    inner.push_back(label(std::move(word->text), 11, slot(word->colour)));
  View body = View::button(View::row(std::move(inner)).spacing(7).align_y(ui::Align::Center),
                           Message{msg::SelectTab{i}})
                  .padding(ui::Padding(5, 4))
                  .id("tab-" + std::to_string(i));
  // Closing goes through a command with the tab's index, while selecting sends a plain message.
  // The two buttons sit side by side, so a click on the cross doesn't also select the tab.
  View close = button("×", run(Command::close_tab_at(i)), ButtonLook::FlatDanger, 13,
                      ui::Padding(1, 6), slot(UiSlot::TextDim))
                   .id("tab-close-" + std::to_string(i));
  return styled(View::container(View::row({std::move(body), std::move(close)})
                                    .spacing(2)
                                    .align_y(ui::Align::Center))
                    .padding(ui::Padding(0, 6)),
                tab_style(i == app.active_tab))
      .id(tab_entry_id(i));
}

View tab_strip(const App& app) {
  std::vector<View> tabs;
  for (std::size_t i = 0; i < app.tabs.size(); ++i) tabs.push_back(tab_entry(app, i));
  View plus = button("+", run(Command(CommandKind::NewTab)), ButtonLook::Flat, 15,
                     ui::Padding(2, 9), slot(UiSlot::Text))
                  .id("new-tab");
  std::vector<NewTabChoice> choices = new_tab_choices(app);
  std::vector<std::string> labels;
  // Copied before the choices are moved into the lambda below. Both lists keep the same order,
  // which lets an index picked from the labels find its command.
  for (const NewTabChoice& c : choices) labels.push_back(c.label);
  const ui::PickListLook look{slot(UiSlot::Bg2),     slot(UiSlot::Border), slot(UiSlot::Text),
                              slot(UiSlot::TextDim), slot(UiSlot::Bg3),    4};
  View picker = View::canvas(
      ui::Fixed(kNewTabPickerWidth), ui::Fixed(12 + 3 + 3),
      [choices = std::move(choices), labels = std::move(labels), look](
          const ui::Rect& r, std::vector<Message>& emitted) {
        // Draws nothing when the layout gave less than the full width. The half pixel allows for
        // rounding.
        if (r.width + 0.5f < kNewTabPickerWidth) return;
        if (auto i = ui::draw_pick_list("new-tab-picker", r, "New tab with…", labels, 12,
                                        ui::Padding(3, 8), look))
          emitted.push_back(Message{msg::CommandChosen{choices[*i].label, choices[*i].command}});
      });
  // Only the tabs scroll sideways when they do not fit (no bar is drawn, and
  // the update keeps the active tab in view by snapping the strip): "+" and
  // the picker stay reachable at its right. In a narrow window the active
  // tab keeps its room first, and the picker, left without room for all of
  // it, is left out (the File menu and the palette offer the same shells).
  View strip = View::scrollable(std::string(kTabStripId),
                                View::row(std::move(tabs)).spacing(4).align_y(ui::Align::Center),
                                ui::ScrollAxis::Horizontal)
                   .width(ui::Fill)
                   .keep_room_for(tab_entry_id(app.active_tab));
  return View::row({std::move(strip), std::move(plus), std::move(picker)})
      .spacing(8)
      .width(ui::Fill)
      .align_y(ui::Align::Center);
}

}  // namespace

// Shells come first, then SSH hosts, which are offered only if an SSH program is known. The
// commands hold an index into app.shells or app.ssh_hosts, not into this list: with two shells,
// the first host is entry 2 here but carries index 0.
std::vector<NewTabChoice> new_tab_choices(const App& app) {
  std::vector<NewTabChoice> out;
  for (std::size_t i = 0; i < app.shells.size(); ++i)
    out.push_back({app.shells[i].name, Command::new_tab_with_shell(i)});
  if (app.ssh_program)
    for (std::size_t i = 0; i < app.ssh_hosts.size(); ++i)
      out.push_back({"SSH: " + app.ssh_hosts[i].alias, Command::new_ssh_tab(i)});
  return out;
}

// A dark rounded square, an angular cyan-to-violet shape and a small green
// bar, drawn on a 64 × 64 grid scaled to the size.
View brand_mark(float size) {
  return View::canvas(ui::Fixed(size), ui::Fixed(size),
                      [](const ui::Rect& r, std::vector<Message>&) {
                        // Scales the 64-unit grid to the width given. At the header's size of 22,
                        // k is about 0.34, so the 60-unit square is drawn roughly 20.6 wide.
                        const float k = r.width / 64.0f;
                        auto box = [&](float x, float y, float w, float h) {
                          return ui::Rect{r.x + x * k, r.y + y * k, w * k, h * k};
                        };
                        ui::paint::fill(box(2, 2, 60, 60), ui::Color::rgb(0x111827), 14 * k);
                        // The outline is two grid units wide but at least one pixel: at size 22 it
                        // would be about 0.69, so 1 is used.
                        ui::paint::stroke(box(2, 2, 60, 60), ui::Color::rgb(0x253247), 14 * k,
                                          std::max(1.0f, 2 * k));
                        // The angular shape: a stem and two arms, coloured along the gradient.
                        ui::paint::fill(box(19, 15, 9, 34), ui::Color::rgb(0x4DD8E8), 0);
                        // The pieces overlap and later ones cover earlier ones, so the order of
                        // these calls decides which color shows where they meet.
                        ui::paint::fill(box(19, 15, 24, 8), ui::Color::rgb(0x6FC4EE), 0);
                        ui::paint::fill(box(19, 28, 20, 7), ui::Color::rgb(0x8AAFF4), 0);
                        ui::paint::fill(box(36, 15, 9, 20), ui::Color::rgb(0x98A0F7), 0);
                        ui::paint::fill(box(33, 43, 13, 6), ui::Color::rgb(0x55E6B5), 1.5f * k);
                      });
}

// Only the tab strip fills the leftover width. The brand's width is fixed and so are the menu
// titles', so a narrow window takes its room from the tabs.
View header_view(const App& app) {
  return styled(View::container(View::row({brand(), menu_titles(app),
                                           View::space(ui::Fixed(10), ui::Shrink), tab_strip(app)})
                                    .spacing(kHeaderSpacing)
                                    .width(ui::Fill)
                                    .align_y(ui::Align::Center))
                    .width(ui::Fill)
                    .height(ui::Fixed(kHeaderHeight))
                    .padding(ui::Padding(0, kHeaderPaddingX))
                    .align_y(ui::Align::Center),
                rule_style());
}

}  // namespace brisklane::app
