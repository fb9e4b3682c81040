/*
 * Builds the strip that lists settings problems beside buttons to open the file or dismiss the
 * list.
 */
#include "app/settings/views.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/style/view_text.hpp"

namespace brisklane::app {
namespace {}  // namespace

View settings_banner(const App& app) {
  const auto& problems = app.settings_problems;
  // An empty list still yields a strip, with a count of 0; whether to show it is up to the caller.
  const std::size_t n = problems.size();
  std::vector<View> lines;
  lines.push_back(label("settings.toml: " + std::to_string(n) + " problem" + std::string(plural(n)),
                        13, slot(UiSlot::Text)));
  // With five problems, three get a line and the last line reads "and 2 more", its tooltip holding
  // all five.
  for (std::size_t i = 0; i < n && i < 3; ++i)
    lines.push_back(label("• " + problems[i], 12, slot(UiSlot::TextDim)));
  if (n > 3) {
    // Every problem, one a line, beside the pointer when it rests on the line.
    std::string all;
    for (const std::string& p : problems) all += (all.empty() ? "• " : "\n• ") + p;
    lines.push_back(with_tooltip(
        label("… and " + std::to_string(n - 3) + " more (see the log)", 12, slot(UiSlot::TextDim)),
        std::move(all)));
  }
  std::vector<View> row;
  row.push_back(label("⚙", 16, slot(UiSlot::Yellow)));
  row.push_back(View::column(std::move(lines)).spacing(2));
  // Takes up the spare width, which pushes the two buttons to the far end.
  row.push_back(View::space(ui::Fill, ui::Shrink));
  row.push_back(
      banner_button("Open settings", run(Command(CommandKind::OpenSettings))).id("settings-open"));
  row.push_back(
      banner_button("Dismiss", Message{msg::DismissSettingsProblems{}}).id("settings-dismiss"));
  return strip(std::move(row), 12, ui::Padding(8, 14));
}

}  // namespace brisklane::app
