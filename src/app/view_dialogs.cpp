// Modal cards over the workspace: the about box, the keyboard shortcuts, the
// close confirmation, and the hint shown while files are dragged in.

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/panes/close.hpp"
#include "app/command_table.hpp"
#include "app/registry.hpp"
#include "app/view_parts.hpp"
#include "app/style/view_text.hpp"

namespace brisklane::app {
namespace {

// Caps the shell rows in the shortcut list at nine, the same indices 0 to 8 that the summary line
// covers.
inline constexpr std::size_t kShellRows = 9;

// A dimmed full-window layer with `card` centred on it.
View modal_layer(std::string id, View card, BoxStyle scrim, std::optional<Message> on_backdrop,
                 float padding = 0) {
  // The layer's content fills the window and centres the card, so the scrim covers everything
  // around it. An empty on_backdrop means that a press on the backdrop sends no message.
  return View::layer(std::move(id),
                     styled(View::container(std::move(card))
                                .width(ui::Fill)
                                .height(ui::Fill)
                                .padding(padding)
                                .center(),
                            scrim),
                     std::move(on_backdrop));
}

}  // namespace

// Both ways out with the mouse, the button and a press elsewhere on the layer, send the same
// CloseAbout message.
View about_overlay(const App&) {
  View head = View::row({brand_mark(44),
                         View::column({label(std::string(kProductName), 22, slot(UiSlot::Text)),
                                       label("Version 0.2.1", 12, slot(UiSlot::TextDim))})
                             .spacing(2)})
                  .spacing(14)
                  .align_y(ui::Align::Center);
  View credits =
      View::column({label("Interface: Dear ImGui (MIT License); terminal core: Brisklane's own.",
                          12, slot(UiSlot::TextDim)),
                    label("Terminal font: JetBrains Mono (SIL Open Font License 1.1).", 12,
                          slot(UiSlot::TextDim))})
          .spacing(4);
  View close = View::row({View::space(ui::Fill, ui::Shrink),
                          button("Close (Esc)", Message{msg::CloseAbout{}}, ButtonLook::Flat, 12,
                                 ui::Padding(6, 14))
                              .id("about-close")})
                   .width(ui::Fill);
  // The card passes its presses on: anywhere on the layer closes the box.
  View card =
      styled(View::container(View::column({std::move(head), std::move(credits), std::move(close)})
                                 .spacing(14)
                                 .width(ui::Fill))
                 .width(ui::Fixed(460))
                 .padding(22),
             modal_style());
  return modal_layer("brisklane-about", std::move(card), dialog_scrim_style(),
                     Message{msg::CloseAbout{}});
}

// Collects the commands first, then sorts them by category, and only then turns each into a row
// with its label, id and chords. Shells and agents are added here as separate commands because
// each choice has its own row.
std::vector<ShortcutRow> shortcut_rows(const App& app) {
  std::vector<Command> commands(command_registry().begin(), command_registry().end());
  commands.push_back(Command(CommandKind::CommandPalette));
  // Both bounds matter: two shells give two rows, while twelve give only the first nine.
  for (std::size_t i = 0; i < app.shells.size() && i < kShellRows; ++i)
    commands.push_back(Command::new_tab_with_shell(i));
  // Two agents, each with and without a split, give four rows.
  for (std::uint8_t agent : {kAgentClaude, kAgentCodex})
    for (bool split : {false, true}) commands.push_back(Command::start_agent(agent, split));
  // The sort brings each category together, which the headings in shortcuts_modal depend on. Being
  // stable, it keeps the order in which commands were added within a category.
  std::stable_sort(commands.begin(), commands.end(), [](const Command& a, const Command& b) {
    return command_category(a) < command_category(b);
  });
  std::vector<ShortcutRow> rows;
  rows.reserve(commands.size());
  for (const Command& c : commands) {
    ShortcutRow row{std::string(command_category(c)), command_label(app, c), {}, command_id(c)};
    // The whole key map is searched for each command, since one command may have several chords. A
    // command without a binding keeps an empty list and still gets its row.
    for (const KeyBinding& b : app.key_map)
      if (b.command == c) row.chords.push_back(key_chord_label(b.chord));
    rows.push_back(std::move(row));
  }
  return rows;
}

// Joins only the parts whose range label exists, so the line may hold two hints, one or none. With
// none it is an empty string.
std::string shortcut_summary(const App& app) {
  std::vector<std::string> parts;
  // Indices count from zero, so 0 to 8 stands for the first nine tabs.
  if (auto tabs = shortcut_range_label(app.key_map, Command::select_tab(0), Command::select_tab(8)))
    parts.push_back(*tabs + " switch tabs");
  if (auto shells = shortcut_range_label(app.key_map, Command::new_tab_with_shell(0),
                                         Command::new_tab_with_shell(8)))
    parts.push_back(*shells + " new tab with shell n");
  std::string out;
  // The separator goes before every part but the first, so a single part stands alone.
  for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? " · " : "") + parts[i];
  return out;
}

View shortcuts_modal(const App& app) {
  std::vector<View> list;
  const std::vector<ShortcutRow> rows = shortcut_rows(app);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const ShortcutRow& r = rows[i];
    // A heading is added wherever the category differs from the row before. With categories A, A,
    // B, headings come before rows 0 and 2. Testing i == 0 first keeps rows[i - 1] from reading
    // before the start.
    if (i == 0 || rows[i - 1].category != r.category)
      list.push_back(View::container(label(r.category, 11, slot(UiSlot::TextDim)))
                         .padding(ui::Padding(8, 0, 2, 0)));
    std::string chords;
    // Two spaces separate the chords of a command that has more than one.
    for (const std::string& c : r.chords) chords += (chords.empty() ? "" : "  ") + c;
    const bool bound = !chords.empty();
    // The three columns share the width 5 to 4 to 4 in every row, so they line up down the list
    // without a table. An unbound command shows a faint dash in place of its chords.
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
  // Only the list scrolls: it fills the height left under the title and the two hint lines, which
  // stay in view.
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
  // The card takes the height available up to 680. It is marked opaque, unlike the about card,
  // whose presses pass on to the layer and close it.
  View card = styled(View::container(std::move(content))
                         .width(ui::Fixed(760))
                         .height(ui::Fill)
                         .max_height(680)
                         .padding(18),
                     modal_style())
                  .opaque();
  // The padding of 24 keeps the card off the window's edges: in a window 600 high it gets 600 - 48
  // = 552, while in one 800 high the limit of 680 applies.
  return modal_layer("brisklane-shortcuts", std::move(card), dialog_scrim_style(),
                     Message{msg::CloseShortcuts{}}, 24);
}

// Shows what a pending close would end and asks for a decision. Nothing is closed here: the
// buttons only send CancelClose or ConfirmClose.
View close_confirm_overlay(const App& app) {
  // The default PendingClose lets the text be built even when no close is pending.
  const CloseDialogText t = close_dialog_text(app.pending_close.value_or(PendingClose{}));
  std::vector<View> programs;
  // The entries, then past the last one shown the count of the others.
  for (std::size_t i = 0; i < t.lines.size(); ++i)
    programs.push_back(i < kCloseDialogMaxEntries ? label(t.lines[i], 13, slot(UiSlot::Text))
                                                  : label(t.lines[i], 12, slot(UiSlot::TextDim)));
  // The filling space pushes both buttons to the right. Red marks the one that goes through with
  // the close, and the accent colour the one that backs out.
  View buttons = View::row({View::space(ui::Fill, ui::Shrink),
                            accent_button(t.cancel, Message{msg::CancelClose{}},
                                          slot(UiSlot::Accent), 13, ui::Padding(6, 14))
                                .id("close-cancel"),
                            accent_button(t.confirm, Message{msg::ConfirmClose{}},
                                          slot(UiSlot::Red), 13, ui::Padding(6, 14))
                                .id("close-confirm")})
                     .spacing(8)
                     .width(ui::Fill)
                     .align_y(ui::Align::Center);
  View card = styled(View::container(View::column({label(t.title, 18, slot(UiSlot::Text)),
                                                   label(t.heading, 13, slot(UiSlot::TextDim)),
                                                   View::column(std::move(programs)).spacing(4),
                                                   std::move(buttons)})
                                         .spacing(12)
                                         .width(ui::Fill))
                         .width(ui::Fixed(480))
                         .padding(22),
                     warning_modal_style());
  // Only the buttons act: any other press on the layer, the card included, cancels.
  return modal_layer("brisklane-close-confirm", std::move(card), scrim_style(),
                     Message{msg::CancelClose{}});
}

View drop_overlay(const App& app) {
  // The pane is null when no terminal has the focus, so the hint falls back to a general wording
  // instead of a profile name.
  const TerminalPane* pane = focused_terminal(app);
  const std::string shell = pane ? pane->profile.name : "the terminal";
  View card = styled(
      View::container(
          View::column({label("Drop to insert the path", 16, slot(UiSlot::Text)),
                        label("Quoted for " + shell + " · inserted at the prompt, not executed", 12,
                              slot(UiSlot::TextDim))})
              .spacing(4)
              .align_x(ui::Align::Center))
          .padding(ui::Padding(16, 24)),
      drop_box_style());
  // No backdrop message is given, so a press cannot dismiss the hint; it shows for as long as the
  // state's file_hover is set.
  return modal_layer("brisklane-drop", std::move(card), drop_scrim_style(), std::nullopt);
}

}  // namespace brisklane::app
