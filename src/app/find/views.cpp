/*
 * Builds the find bar's row from the state the last search left: an input, a button for each
 * direction, a status line and a close button. Nothing is changed here; the widgets carry messages
 * that the handlers act on.
 */
#include "app/find/views.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/style/view_text.hpp"

namespace brisklane::app {

View terminal_find_bar(const App& app) {
  // A closed bar is drawn like an empty one, so a missing record needs no case of its own.
  const FindBar bar = app.find_bar.value_or(FindBar{});
  // Between an edit and its search `searched` is false, so the status stays blank and the red look
  // of a failed search goes away.
  const bool not_found = bar.searched && !bar.found;
  std::string status;
  if (bar.query.empty())
    status = "Type to search the output and scrollback";
  else if (bar.searched)
    status = bar.found ? "Found · Enter/F3 older · Shift+F3 newer · Ctrl+C copies" : "Not found";
  View input =
      styled_input(View::text_input(
                       "brisklane-terminal-find", bar.query, "in terminal output",
                       [](std::string q) { return Message{msg::FindQueryChanged{std::move(q)}}; },
                       Message{msg::FindNext{true}})
                       .size(13)
                       .padding(ui::Padding(4, 8))
                       .width(ui::Fixed(320)),
                   find_input_style(not_found))
          .gives_way(1, 120);
  std::vector<View> row;
  row.push_back(label("Find", 12, slot(UiSlot::TextDim)));
  row.push_back(std::move(input));
  row.push_back(flat_button("↑", Message{msg::FindNext{true}}).id("find-older"));
  row.push_back(flat_button("↓", Message{msg::FindNext{false}}).id("find-newer"));
  // In a narrow window the status line is cut, then the input narrows.
  row.push_back(label(std::move(status), 12, slot(not_found ? UiSlot::Red : UiSlot::TextDim))
                    .single_line()
                    .gives_way(2, 60));
  // Takes the free width, which pushes the close button to the right edge.
  row.push_back(View::space(ui::Fill, ui::Shrink));
  row.push_back(flat_button("× (Esc)", Message{msg::CloseFind{}}).id("find-close"));
  return styled(View::container(
                    View::row(std::move(row)).spacing(8).width(ui::Fill).align_y(ui::Align::Center))
                    .width(ui::Fill)
                    .padding(ui::Padding(6, 12)),
                explorer_list_style());
}

}  // namespace brisklane::app
