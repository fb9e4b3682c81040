#pragma once
// The compare page's work: the comparison with its generation check, the
// choices of A and B, the side-by-side file, the test terminals and the
// prompt for both agents.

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

Task start_compare_job(App& app);
Task reset_and_compare(App& app);
Task apply_compare_result(App& app, CompareResult result);
// Rows of one file of A beside B; `force` restarts a view already on it.
Task start_side_by_side(App& app, const std::string& file, bool force);
void apply_compare_file(App& app, CompareFileResult result);
// A comparison is due on the tick: none stored, another repository, or
// older than ten seconds.
bool compare_due(const App& app, std::chrono::steady_clock::time_point now);

// The A and B folders of the stored result.
std::optional<std::pair<std::filesystem::path, std::filesystem::path>> compare_pair(const App& app);

Task choose_worktree(App& app, bool for_a, const std::filesystem::path& folder);
Task compare_swap(App& app);

struct AgentPaneRef {
  std::uint64_t pane_id = 0;
  std::size_t tab = 0;
  AgentKind kind = AgentKind::None;
};
// The agent panes working in A and in B, tab and slot order.
std::pair<std::vector<AgentPaneRef>, std::vector<AgentPaneRef>> compare_agent_panes(const App& app);

Task open_test_terminals(App& app);

// A test command waits this long for its terminal's prompt; a shell that
// marks no prompts gets it once its output was quiet this long.
inline constexpr std::chrono::seconds kTestPromptWait{20};
inline constexpr std::chrono::milliseconds kQuietBeforeTyping{1500};
void type_pending_test_commands(App& app, std::chrono::steady_clock::time_point now);

TestTerminalState test_terminal_state(App& app, std::optional<std::uint64_t> pane_id);
// Stores both test terminals' states for the page.
void refresh_test_states(App& app);

void insert_prompt_into_both(App& app);

}  // namespace brisklane::app
