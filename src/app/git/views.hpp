#pragma once
// The git side panel.

#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/style/view_style.hpp"

namespace brisklane::app {

// The panel's content; the side-panel frame around it is the workspace's.
View git_panel(const App& app);

// One changed file of group 0 (conflicts) to 3 (untracked): its letter, its
// name opening the diff, and its stage or unstage button.
// The diff of one changed file and the history with one commit's text, over
// the workspace while their state exists.
View git_diff_overlay(const App& app);
View git_history_overlay(const App& app);

// The colour of each line of a diff or commit text. "+++" and "---" are file
// headers only before a file's first hunk: inside a hunk they are a removed
// "--" line or an added "++" line.
std::vector<UiSlot> diff_line_kinds(const std::vector<std::string>& lines);

View git_file_row(const git::FileChange& entry, int group, bool busy);

}  // namespace brisklane::app
