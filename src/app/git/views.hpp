#pragma once
// The git side panel.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/app.hpp"
#include "app/style/dialog.hpp"
#include "app/style/view_style.hpp"
#include "app/style/widgets.hpp"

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

// A diff line's height: 12 px text at 1.3.
inline constexpr float kDiffLineHeight = 12 * 1.3f;
// The lines [first, last) of a text whose first line is at `top` that meet
// the visible band [clip_top, clip_bottom).
struct DiffLineRange {
  std::size_t first = 0;
  std::size_t last = 0;
  bool operator==(const DiffLineRange&) const = default;
};
DiffLineRange diff_visible_lines(float top, float clip_top, float clip_bottom, std::size_t count);
// The index of the line that takes the most terminal cells (wide characters
// two, combining marks none); the first of equals, 0 for no lines. A
// sideways scroll reaches its end.
std::size_t widest_line(const std::vector<std::string>& lines);

// A change's one-letter mark: M, A, D, R, C, T; '?' when there is none.
char change_letter(std::optional<git::ChangeKind> kind);

// How a changed file is marked in its group (0 conflicted, 1 staged,
// 2 unstaged, 3 untracked): the letter, its colour and the diff a click shows.
struct FileRowMark {
  char letter;
  UiSlot colour;
  DiffMode mode;
  bool operator==(const FileRowMark&) const = default;
};
FileRowMark file_row_mark(const git::FileChange& entry, int group);

View git_file_row(const git::FileChange& entry, int group, bool busy);
// A changed file's tooltip: its path (a rename's old path, an arrow and the
// new one) and what a click does.
std::string file_row_tooltip(const git::FileChange& entry);

// ---- the Git Control Center ----

// An agent pane the page places in a worktree.
struct AgentPaneRef {
  std::filesystem::path folder;
  std::uint64_t pane_id = 0;
  std::size_t tab_index = 0;
  AgentKind kind = AgentKind::Claude;
};
// What the page needs of the window besides the repository.
struct GitDashboardContext {
  std::vector<AgentPaneRef> agents;  // tab order, then pane order
  std::vector<std::filesystem::path> terminal_folders;
  std::optional<std::string> git_panel_shortcut;
  std::optional<std::string> compare_shortcut;
  std::chrono::steady_clock::time_point now{};
};
GitDashboardContext dashboard_context(const App& app);

// The page of a ready repository; `data` is none while loading.
View git_dashboard_page(const std::filesystem::path& root, const git::GitStatus& status,
                        const DashboardData* data, const GitDashboardContext& ctx);
// The page in its scrolling frame, or what stands in while the repository
// is not ready (the trust banner while it is paused).
View git_dashboard_view(const App& app);
View git_trust_banner(const std::filesystem::path& root, const std::vector<std::string>& programs);
View remove_worktree_overlay(const App& app);

// Commits per day as bars, with heading and date axis.
View activity_chart(const git::CommitActivity& activity);
// A day's bar: commits × 72 ÷ max, at least 3 px; 0 without commits.
float activity_bar_height(std::uint32_t commits, std::uint32_t max);
// "Tue 3 Mar 2026: 2 commits", in English whatever the locale.
std::string activity_day_text(const git::ActivityDay& day);

// Text helpers of the git views.
std::string format_duration(std::uint64_t seconds);
std::pair<std::string, UiSlot> change_summary_label(std::size_t changes, std::size_t conflicts);
// A card's caption from a line-count list: none while counting.
std::string line_counts_text(const Result<std::vector<git::DiffStat>>* stats);

}  // namespace brisklane::app
