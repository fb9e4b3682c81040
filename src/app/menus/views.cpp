/*
 * Turns the app's state into two overlays, the dropdown of an open menu and the list of keyboard
 * shortcuts, and changes none of it. Rows and buttons only carry messages, and a menu row is known
 * by its position in the list `menu_items` returns, so whoever handles the message must index that
 * same list. The shortcuts overlay gets its rows from `shortcut_rows`, whose sort by category is
 * what lets the overlay print a heading once, where the category changes.
 */
#include "app/menus/views.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/command_table.hpp"
#include "app/menus/menus.hpp"
#include "app/registry.hpp"
#include "app/style/view_text.hpp"

namespace brisklane::app {
namespace {

// The divider style goes on the inner container and the padding on the outer one, so only the thin
// line is coloured and the gap round it stays plain.
View menu_separator() {
  return View::container(
             styled(View::container(View::space(ui::Fill, ui::Fixed(1))).width(ui::Fill),
                    divider_style()))
      .width(ui::Fill)
      .padding(ui::Padding(4, 8));
}

// `index` is the item's position with separators counted; it goes into both messages and the
// widget id, so the three must stay in step.
View menu_row(const MenuItem& item, std::size_t index, bool hovered) {
  const bool on = item.enabled;
  View content =
      View::row(
          {label(item.label.value_or(""), 13, slot(on ? UiSlot::Text : UiSlot::TextFaint)),
           View::space(ui::Fill, ui::Shrink),
           label(item.shortcut.value_or(""), 11, slot(on ? UiSlot::TextDim : UiSlot::TextFaint))})
          .spacing(16)
          .width(ui::Fill)
          .align_y(ui::Align::Center);
  // A disabled item still takes its press, so a click on it keeps the menu open.
  std::optional<Message> press;
  if (on) press = Message{msg::MenuItemClick{index}};
  View row = View::button(std::move(content), std::move(press))
                 .width(ui::Fill)
                 .padding(ui::Padding(6, 10))
                 .on_hover(Message{msg::MenuItemHover{index}})
                 .id("menu-item-" + std::to_string(index));
  if (on) row = std::move(row).hand_cursor();
  // Disabled rows report hovering too, which moves the hovered index off the row before; the `on`
  // test keeps them from being highlighted.
  return styled(std::move(row), selected_row_style(hovered && on));
}

// Caps the rows for opening a tab with a given shell, the same nine (0 to 8) that the summary line
// asks about.
inline constexpr std::size_t kShellRows = 9;
inline constexpr float kMenuBoxTop = 38;
inline constexpr float kMenuBoxWidth = 340;

}  // namespace

// Adds up the widths of the titles to the left: menu 2 starts at `kMenuTitlesX` plus the widths of
// menus 0 and 1. An index past the end stops after the last title. The box lines up only while
// `menu_title_width` agrees with the titles as drawn.
float menu_dropdown_x(const App& app, std::size_t menu) {
  float x = kMenuTitlesX;
  for (std::size_t i = 0; i < menu && i < app.menus.size(); ++i)
    x += menu_title_width(app.menus[i].name);
  return x;
}

View menu_dropdown(const App& app) {
  // With no menu open this falls back to the first one, so the view can still be built.
  const std::size_t open = app.menu_bar.open_menu.value_or(0);
  const std::vector<MenuItem> items = menu_items(app, open);
  std::vector<View> rows;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // An item without a label is a separator. It still uses up an index: a label, a separator and
    // a label give rows 0 and 2. An empty `hovered_item` equals no index, so nothing is
    // highlighted then.
    if (!items[i].label)
      rows.push_back(menu_separator());
    else
      rows.push_back(menu_row(items[i], i, app.menu_bar.hovered_item == i));
  }
  View box = styled(View::container(View::column(std::move(rows)).spacing(1).width(ui::Fill))
                        .width(ui::Fixed(kMenuBoxWidth))
                        .padding(5),
                    menu_box_style())
                 .opaque();
  // The layer starts at the box's top edge and leaves the header above it
  // alone, so the menu titles keep the pointer (moving along the bar
  // switches menus); a press anywhere else in the layer closes the menu.
  View placed = View::container(std::move(box))
                    .width(ui::Fill)
                    .height(ui::Fill)
                    .padding(ui::Padding(0, 0, 0, menu_dropdown_x(app, open)));
  return View::column({View::space(ui::Fill, ui::Fixed(kMenuBoxTop)),
                       View::layer("brisklane-menu", std::move(placed), Message{msg::MenuClose{}})})
      .width(ui::Fill)
      .height(ui::Fill);
}

// Collects the commands first, sorts them, then looks up the chords of each. A command without a
// binding still gets a row, with an empty chord list, so the user can find its id.
std::vector<ShortcutRow> shortcut_rows(const App& app) {
  std::vector<Command> commands(command_registry().begin(), command_registry().end());
  // Nothing here removes duplicates: a command that the registry also held would be listed twice.
  commands.push_back(Command(CommandKind::CommandPalette));
  for (std::size_t i = 0; i < app.shells.size() && i < kShellRows; ++i)
    commands.push_back(Command::new_tab_with_shell(i));
  // Four rows, each agent first without a split and then with one.
  for (std::uint8_t agent : {kAgentClaude, kAgentCodex})
    for (bool split : {false, true}) commands.push_back(Command::start_agent(agent, split));
  // The sort has to be stable, so that commands of one category keep the order in which they were
  // added above.
  std::stable_sort(commands.begin(), commands.end(), [](const Command& a, const Command& b) {
    return command_category(a) < command_category(b);
  });
  std::vector<ShortcutRow> rows;
  rows.reserve(commands.size());
  for (const Command& c : commands) {
    ShortcutRow row{std::string(command_category(c)), command_label(app, c), {}, command_id(c)};
    for (const KeyBinding& b : app.key_map)
      if (b.command == c) row.chords.push_back(key_chord_label(b.chord));
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string shortcut_summary(const App& app) {
  std::vector<std::string> parts;
  // Indexes count from zero, so 0 to 8 covers the first nine tabs. A range without a label adds no
  // part.
  if (auto tabs = shortcut_range_label(app.key_map, Command::select_tab(0), Command::select_tab(8)))
    parts.push_back(*tabs + " switch tabs");
  if (auto shells = shortcut_range_label(app.key_map, Command::new_tab_with_shell(0),
                                         Command::new_tab_with_shell(8)))
    parts.push_back(*shells + " new tab with shell n");
  std::string out;
  // The dot goes before every part but the first, so a single part stands alone and no parts give
  // an empty string.
  for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? " · " : "") + parts[i];
  return out;
}

View shortcuts_modal(const App& app) {
  std::vector<View> list;
  const std::vector<ShortcutRow> rows = shortcut_rows(app);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const ShortcutRow& r = rows[i];
    // Testing `i == 0` first keeps `rows[i - 1]` from reading before the start.
    if (i == 0 || rows[i - 1].category != r.category)
      list.push_back(View::container(label(r.category, 11, slot(UiSlot::TextDim)))
                         .padding(ui::Padding(8, 0, 2, 0)));
    std::string chords;
    for (const std::string& c : r.chords) chords += (chords.empty() ? "" : "  ") + c;
    const bool bound = !chords.empty();
    // Each row is laid out by itself; the shared 5:4:4 split of the width is what makes the rows
    // line up as columns.
    list.push_back(
        View::row({label(r.label, 13, slot(UiSlot::Text)).width(ui::FillPortion(5)),
                   label(bound ? chords : "—", 12, slot(bound ? UiSlot::Accent : UiSlot::TextFaint))
                       .width(ui::FillPortion(4)),
                   label(r.id, 11, slot(UiSlot::TextDim))
                       .font(ui::FontFace::Mono)
                       .width(ui::FillPortion(4))})
            .spacing(10)
            .width(ui::Fill)
            .align_y(ui::Align::Center));
  }
  View title = View::row({label("Keyboard Shortcuts", 18, slot(UiSlot::Text)),
                          View::space(ui::Fill, ui::Shrink),
                          button("Close (Esc)", Message{msg::CloseShortcuts{}}, ButtonLook::Flat,
                                 12, ui::Padding(5, 12))
                              .id("shortcuts-close")})
                   .width(ui::Fill)
                   .align_y(ui::Align::Center);
  // Only the list is inside the scrollable, so the title, the close button and the hints stay in
  // view while it scrolls.
  View content =
      View::column(
          {std::move(title),
           label("Change them in settings.toml under [keys]: \"Ctrl+K\" = \"command_palette\", or "
                 "\"none\" to remove one.",
                 12, slot(UiSlot::TextDim)),
           label(shortcut_summary(app), 12, slot(UiSlot::TextDim)),
           View::scrollable("brisklane-shortcuts-list",
                            View::column(std::move(list)).spacing(2).width(ui::Fill),
                            ui::ScrollAxis::Vertical)
               .scrollbar_width(10)
               .width(ui::Fill)
               .height(ui::Fill)})
          .spacing(8)
          .width(ui::Fill)
          .height(ui::Fill);
  // The card fills the height it is given, but stops growing at 680.
  View card = styled(View::container(std::move(content))
                         .width(ui::Fixed(760))
                         .height(ui::Fill)
                         .max_height(680)
                         .padding(18),
                     modal_style())
                  .opaque();
  return modal_layer("brisklane-shortcuts", std::move(card), dialog_scrim_style(),
                     Message{msg::CloseShortcuts{}}, 24);
}

}  // namespace brisklane::app
