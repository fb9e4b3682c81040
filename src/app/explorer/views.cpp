/*
 * Builds the explorer panel anew from the application's state, changing nothing itself. From top
 * to bottom it stacks a head with toolbar, title and optional go-to input, the scrolling list of
 * rows, and a block of actions for the selected entry. Presses come back as messages: toolbar and
 * action buttons send commands, while rows, the input and scrolling send explorer messages that
 * ExplorerHandlers applies. The state they change then shapes the next view.
 */
#include "app/explorer/views.hpp"

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/command_table.hpp"
#include "app/explorer/actions.hpp"
#include "base/utf8.hpp"
#include "explorer/tree.hpp"
#include "fs/path_equal.hpp"

namespace brisklane::app {
namespace {

// Width added for each level of depth.
constexpr float kIndent = 14;
// Width of the open and close marker, kept free on rows that have none.
constexpr float kMarker = 16;

// For display only: a path's native bytes need not be valid UTF-8. Messages carry the path itself,
// so the replacement text never reaches a file operation.
std::string shown(const std::filesystem::path& p) {
  return base::to_valid_utf8(p.native());
}

// The root's last name, or the whole path when it ends in no plain name.
std::string root_title(const std::filesystem::path& root) {
  const std::vector<std::string> names = fs::path_components(root);
  // A root of `/` is titled `/`, and `/home/docs` is titled `docs`. A path ending in `..` is shown
  // whole, since that last part alone would not tell where it is.
  if (names.empty() || names.back() == "/" || names.back() == "..") return shown(root);
  return base::to_valid_utf8(names.back());
}

// One toolbar button: an icon that sends its command when enabled, and
// says which command on hover (also when disabled).
View explorer_row(std::string icon, Command command, bool enabled, bool highlighted) {
  // Being disabled outranks being highlighted for the icon's colour, but the background further
  // down follows `highlighted` alone.
  const ui::Color colour = !enabled      ? slot(UiSlot::TextFaint)
                           : highlighted ? slot(UiSlot::Accent)
                                         : slot(UiSlot::Text);
  View glyph = View::container(label(std::move(icon), 13, colour)).width(ui::Fixed(14)).center();
  std::optional<Message> press;
  // Without a message the button has nothing to send, which is how it is disabled.
  if (enabled) press = run(command);
  View b = View::button(std::move(glyph), std::move(press))
               .padding(ui::Padding(2, 5))
               .radius(4)
               .hover_background(slot(UiSlot::Bg3));
  if (highlighted) b = std::move(b).background(slot(UiSlot::Bg3));
  return std::move(b).tooltip(
      std::string(command_title(command)),
      tooltip_look(tooltip_box_style(), {ui::TooltipSide::Below, 0, ui::Padding(3, 6), {}}));
}

View explorer_action_button(std::string text, Command command) {
  return button(std::move(text), run(command), ButtonLook::Bordered, 12, ui::Padding(4, 8));
}

View row_view(const explorer::ExplorerRow& row, const FolderEntry* selected, bool focused) {
  if (const auto* p = std::get_if<explorer::PlaceholderRow>(&row)) {
    // Leaves room for indent and marker so that the text lines up with entry names of the same
    // depth: at depth 2 that is 2 * 14 + 16 = 44.
    return View::row({View::space(ui::Fixed(static_cast<float>(p->depth) * kIndent + kMarker),
                                  ui::Fixed(1)),
                      label(p->text, 12, slot(UiSlot::TextDim))})
        .height(ui::Fixed(kExplorerRowHeight))
        .align_y(ui::Align::Center);
  }
  const auto& e = std::get<explorer::EntryRow>(row);
  const FolderEntry& entry = *e.entry;
  // Compares paths rather than addresses. A null `selected` matches no row.
  const bool is_selected = selected != nullptr && fs::paths_equal(selected->path, entry.path);
  // Files keep this blank, as wide as a folder's marker, so names at one depth start at the same
  // place.
  View marker = View::space(ui::Fixed(kMarker), ui::Fixed(1));
  if (entry.is_dir) {
    // The marker is a button of its own: one press on it toggles the folder, while one press on
    // the name only selects.
    marker = View::button(View::container(label(e.expanded ? "▾" : "▸", 15, slot(UiSlot::TextDim)))
                              .width(ui::Fixed(kMarker))
                              .center(),
                          Message{msg::ExplorerToggle{entry.path}})
                 .padding(ui::Padding(0, 0))
                 .width(ui::Fixed(kMarker));
  }
  // A double click activates the entry, which toggles a folder or inserts a file's path. The
  // button fills the rest of the row, so a press to the right of a short name counts too.
  View name =
      View::button(View::container(
                       label(entry.name, 13, slot(entry.hidden ? UiSlot::TextDim : UiSlot::Text)))
                       .width(ui::Fill)
                       .align_y(ui::Align::Center),
                   Message{msg::ExplorerSelect{entry.path}})
          .on_double_click(Message{msg::ExplorerActivate{entry.path, entry.is_dir}})
          .padding(ui::Padding(0, 0))
          .width(ui::Fill)
          .height(ui::Fixed(kExplorerRowHeight));
  View line =
      View::row({View::space(ui::Fixed(static_cast<float>(e.depth) * kIndent), ui::Fixed(1)),
                 std::move(marker), std::move(name)})
          .align_y(ui::Align::Center);
  // The height must stay kExplorerRowHeight, because explorer_page_rows divides the viewport by
  // it: a list 220 high counts as 10 rows. The column of rows has no spacing for the same reason.
  View box = View::container(std::move(line))
                 .width(ui::Fill)
                 .height(ui::Fixed(kExplorerRowHeight))
                 .radius(4);
  if (is_selected) {
    box = std::move(box).background(slot(UiSlot::Selection));
    // The border tells a selection that receives keys from one that is merely remembered while the
    // focus is elsewhere.
    if (focused) box = std::move(box).border(slot(UiSlot::Accent), 1);
  }
  return box;
}

}  // namespace

View explorer_panel(const App& app) {
  const ExplorerTree& tree = app.explorer.tree;
  // A root without a parent disables the button that moves up.
  const bool has_parent = explorer::root_parent(tree).has_value();
  View header =
      View::row(
          {label("EXPLORER", 11, slot(UiSlot::TextDim)), View::space(ui::Fill, ui::Fixed(1)),
           explorer_row("↑", Command(CommandKind::ExplorerParent), has_parent, false),
           explorer_row("cd", Command(CommandKind::ExplorerToggleFollow), true,
                        app.explorer.follows_terminal),
           explorer_row("↻", Command(CommandKind::ExplorerRefresh), true, false),
           explorer_row("…", Command(CommandKind::ExplorerGoToFolder), true,
                        app.explorer.go_to_folder.has_value()),
           explorer_row(".*", Command(CommandKind::ExplorerToggleHidden), true, tree.show_hidden)})
          .spacing(2)
          .align_y(ui::Align::Center);
  View title =
      View::column(
          {label(root_title(tree.root), 13, slot(UiSlot::Text)),
           View::container(label(shown(tree.root), 11, slot(UiSlot::TextDim))).width(ui::Fill)})
          .spacing(1);
  std::vector<View> head_parts;
  head_parts.push_back(std::move(header));
  head_parts.push_back(std::move(title));
  if (app.explorer.go_to_folder) {
    // This id must match the one explorer_go_to_folder focuses and selects, or the opened input
    // would not receive the typing.
    head_parts.push_back(
        View::text_input(
            "brisklane-explorer-goto", app.explorer.go_to_folder->text,
            "Folder path (~ = home, relative = from here)",
            [](std::string text) -> Message { return msg::GoToFolderInput{std::move(text)}; },
            Message{msg::GoToFolderSubmit{}})
            .size(12)
            .padding(ui::Padding(4, 6))
            .width(ui::Fill));
    // One line stands below the input in either case: the error of the last submit, or the hint
    // once an edit has cleared it.
    if (app.explorer.go_to_folder->error)
      head_parts.push_back(label(*app.explorer.go_to_folder->error, 11, slot(UiSlot::Red)));
    else
      head_parts.push_back(
          label("Enter opens the folder, Esc cancels.", 11, slot(UiSlot::TextDim)));
  }
  View head = View::container(View::column(std::move(head_parts)).spacing(6).width(ui::Fill))
                  .width(ui::Fill)
                  .padding(ui::Padding(8, 10));

  // Borrowed from the tree, which this function does not change. When null, no row is highlighted
  // and the action block is left out.
  const FolderEntry* selected = explorer::selected_entry(tree);
  std::vector<View> rows;
  for (const explorer::ExplorerRow& row : explorer::explorer_rows(tree))
    rows.push_back(row_view(row, selected, app.screen.focus.explorer));
  // Rows as wide as the list, so a selection spans the row whatever its name.
  View list =
      View::scrollable(kExplorerListId,
                       View::container(View::column(std::move(rows)).spacing(0).width(ui::Fill))
                           .width(ui::Fill)
                           .padding(ui::Padding(0, 4)),
                       ui::ScrollAxis::Vertical)
          .scrollbar_width(6)
          .on_scroll([](float offset, float viewport, float content) {
            // The values follow the field order of ScrollViewport: offset, viewport, content. The
            // handler stores the height that the page keys later use, so swapping them would
            // change how far a page moves.
            return Message{msg::ExplorerScrolled{{offset, viewport, content}}};
          })
          .width(ui::Fill)
          .height(ui::Fill);

  std::vector<View> parts;
  parts.push_back(std::move(head));
  parts.push_back(std::move(list));
  // The list fills the height that remains, so this block stays below it instead of scrolling away
  // with the rows.
  if (selected != nullptr) {
    std::vector<View> block;
    block.push_back(View::container(label(selected->name, 12, slot(UiSlot::Text))).width(ui::Fill));
    block.push_back(
        View::row({explorer_action_button("Insert path", Command(CommandKind::InsertSelectedPath)),
                   explorer_action_button("Copy", Command(CommandKind::CopySelectedPath))})
            .spacing(4));
    // Folders and files send the same new-tab command. Only the label differs, because
    // selected_folder turns a file into its parent folder when the command runs.
    if (selected->is_dir) {
      block.push_back(View::row(
          {explorer_action_button("Open tab here", Command(CommandKind::NewTabInSelectedFolder))}));
    } else {
      block.push_back(
          View::row({explorer_action_button("View", Command(CommandKind::ViewSelectedFile)),
                     explorer_action_button("Tab in folder",
                                            Command(CommandKind::NewTabInSelectedFolder))})
              .spacing(4));
    }
    parts.push_back(styled(View::container(View::column(std::move(block)).spacing(6))
                               .width(ui::Fill)
                               .padding(ui::Padding(8, 10)),
                           explorer_list_style()));
  }
  return View::column(std::move(parts)).spacing(2).width(ui::Fill).height(ui::Fill);
}

}  // namespace brisklane::app
