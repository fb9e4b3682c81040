#pragma once
// The compare page's work: the comparison with its generation check, the
// choices of A and B, the side-by-side file, the test terminals and the
// prompt for both agents. Each changes only the compare record; pages,
// notices, tabs and what is typed into panes are asked for.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/app.hpp"
#include "app/message.hpp"

namespace brisklane::app {

inline constexpr std::string_view kCompareJob = "compare";
inline constexpr std::string_view kCompareFileJob = "compare file";

// A comparison is no longer fresh after this long.
inline constexpr std::chrono::seconds kCompareStale{10};

Task start_compare_job(CompareSlice& self, const App& app);
Task reset_and_compare(CompareSlice& self, const App& app);
Task apply_compare_result(CompareSlice& self, CompareResult result);
// Rows of one file of A beside B; `force` restarts a view already on it.
Task start_side_by_side(CompareSlice& self, const std::string& file, bool force);
void apply_compare_file(CompareSlice& self, CompareFileResult result);
// A comparison is due on the tick: none stored, another repository, or
// older than ten seconds.
bool compare_due(const App& app, std::chrono::steady_clock::time_point now);

// The A and B folders of the stored result.
std::optional<std::pair<std::filesystem::path, std::filesystem::path>> compare_pair(
    const CompareSlice& compare);

Task choose_worktree(CompareSlice& self, const App& app, bool for_a,
                     const std::filesystem::path& folder);
Task compare_swap(CompareSlice& self, const App& app);

struct AgentPaneRef {
  std::uint64_t pane_id = 0;
  std::size_t tab = 0;
  AgentKind kind = AgentKind::None;
};
// The agent panes working in A and in B, tab and slot order.
std::pair<std::vector<AgentPaneRef>, std::vector<AgentPaneRef>> compare_agent_panes(const App& app);

// Opens a tab with a terminal in A and one in B beside it, and queues the
// test command for both. At the tab limit nothing opens and nothing is
// queued.
Task open_test_terminals(CompareSlice& self, const App& app);

// A test command waits this long for its terminal's prompt; a shell that
// marks no prompts gets it once its output was quiet this long.
inline constexpr std::chrono::seconds kTestPromptWait{20};
inline constexpr std::chrono::milliseconds kQuietBeforeTyping{1500};
Task type_pending_test_commands(CompareSlice& self, const App& app,
                                std::chrono::steady_clock::time_point now);

TestTerminalState test_terminal_state(const App& app, std::optional<std::uint64_t> pane_id);
// Stores both test terminals' states for the page.
void refresh_test_states(CompareSlice& self, const App& app);

Task insert_prompt_into_both(const App& app);

}  // namespace brisklane::app
