/*
 * Builds the bars that report something or ask for an answer: settings problems, a paste held
 * back, a notice and the terminal find. Each view function turns the App state into a View and
 * changes nothing; its controls carry messages that ask for the change. The first three hand their
 * parts to a shared frame in the warning style, while the find bar lays out its own row. None of
 * them checks whether it should be shown: without its state a bar comes out with empty or zero
 * content.
 */
#include <string>
#include <utility>
#include <vector>

#include "app/view_parts.hpp"
#include "app/style/view_text.hpp"

namespace brisklane::app {
namespace {

// The row fills the width, so a Fill space among the parts takes the slack and pushes what follows
// it to the far edge.
View strip(std::vector<View> row, float spacing, ui::Padding padding) {
  return styled(
      View::container(
          View::row(std::move(row)).spacing(spacing).width(ui::Fill).align_y(ui::Align::Center))
          .width(ui::Fill)
          .padding(padding),
      warning_banner_style());
}

View banner_button(std::string text, Message m) {
  return button(std::move(text), std::move(m), ButtonLook::Flat, 12, ui::Padding(5, 10));
}

}  // namespace

// With 5 problems the banner has the heading, problems 0 to 2 and a line saying 2 more; with 3
// that last line is left out.
View settings_banner(const App& app) {
  const auto& problems = app.settings_problems;
  const std::size_t n = problems.size();
  std::vector<View> lines;
  lines.push_back(label("settings.toml: " + std::to_string(n) + " problem" + std::string(plural(n)),
                        13, slot(UiSlot::Text)));
  for (std::size_t i = 0; i < n && i < 3; ++i)
    lines.push_back(label("• " + problems[i], 12, slot(UiSlot::TextDim)));
  // The test also keeps n - 3 from wrapping, as n is unsigned.
  if (n > 3)
    lines.push_back(
        label("… and " + std::to_string(n - 3) + " more (see the log)", 12, slot(UiSlot::TextDim)));
  std::vector<View> row;
  row.push_back(label("⚙", 16, slot(UiSlot::Yellow)));
  row.push_back(View::column(std::move(lines)).spacing(2));
  row.push_back(View::space(ui::Fill, ui::Shrink));
  row.push_back(
      banner_button("Open settings", run(Command(CommandKind::OpenSettings))).id("settings-open"));
  row.push_back(
      banner_button("Dismiss", Message{msg::DismissSettingsProblems{}}).id("settings-dismiss"));
  return strip(std::move(row), 12, ui::Padding(8, 14));
}

// The line count is worked out from the pending text each time the bar is built. The buttons send
// messages built without the text, which stays in app.pending_paste.
View paste_confirmation_bar(const App& app) {
  const std::size_t n = app.pending_paste ? paste_line_count(app.pending_paste->text) : 0;
  std::vector<View> row;
  row.push_back(label("⚠", 16, slot(UiSlot::Yellow)));
  row.push_back(
      View::column({label("Paste " + std::to_string(n) + " lines?", 13, slot(UiSlot::Text)),
                    label("This shell has not enabled bracketed paste: every line will run as "
                          "soon as it is pasted.",
                          12, slot(UiSlot::TextDim))})
          .spacing(2));
  row.push_back(View::space(ui::Fill, ui::Shrink));
  row.push_back(accent_button("Paste and run (Enter)", Message{msg::PasteConfirmed{}},
                              slot(UiSlot::Yellow), 12, ui::Padding(6, 12))
                    .id("paste-run"));
  row.push_back(accent_button("Cancel (Esc)", Message{msg::PasteCancelled{}}, slot(UiSlot::Accent),
                              12, ui::Padding(6, 12))
                    .id("paste-cancel"));
  return strip(std::move(row), 12, ui::Padding(10, 14));
}

View notice_bar(const App& app) {
  std::vector<View> row;
  row.push_back(label("!", 15, slot(UiSlot::Yellow)));
  row.push_back(label(app.notice.value_or(""), 12, slot(UiSlot::Text)));
  row.push_back(View::space(ui::Fill, ui::Shrink));
  row.push_back(
      button("Dismiss", Message{msg::DismissNotice{}}, ButtonLook::Flat, 12, ui::Padding(4, 10))
          .id("notice-dismiss"));
  return strip(std::move(row), 10, ui::Padding(6, 14));
}

View terminal_find_bar(const App& app) {
  const FindBar bar = app.find_bar.value_or(FindBar{});
  // While `searched` is false, a typed query gives neither the not-found style nor a status text.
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
                   find_input_style(not_found));
  std::vector<View> row;
  row.push_back(label("Find", 12, slot(UiSlot::TextDim)));
  row.push_back(std::move(input));
  // True asks for the older match, the same as Enter in the field.
  row.push_back(flat_button("↑", Message{msg::FindNext{true}}).id("find-older"));
  row.push_back(flat_button("↓", Message{msg::FindNext{false}}).id("find-newer"));
  row.push_back(label(std::move(status), 12, slot(not_found ? UiSlot::Red : UiSlot::TextDim)));
  row.push_back(View::space(ui::Fill, ui::Shrink));
  row.push_back(flat_button("× (Esc)", Message{msg::CloseFind{}}).id("find-close"));
  return styled(View::container(
                    View::row(std::move(row)).spacing(8).width(ui::Fill).align_y(ui::Align::Center))
                    .width(ui::Fill)
                    .padding(ui::Padding(6, 12)),
                explorer_list_style());
}

}  // namespace brisklane::app
