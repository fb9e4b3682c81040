#pragma once
// Mission Control's cards: one per agent pane in every tab, with measured
// facts only (the agent's own reports, the process state, times, the
// sampled process tree), sorted so the panes that want the user come first.
// A card list points into the application state: build it, use it, drop it
// within one view build or one handler run.

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "agents/agent_state.hpp"
#include "app/agents/operations.hpp"
#include "app/app.hpp"
#include "app/style/theme.hpp"

namespace brisklane::app {

using CardState = agents::AgentState;

UiSlot agent_state_colour(CardState s);

struct MissionCard {
  std::string title;
  std::optional<std::string> reported_text;
  std::optional<std::chrono::nanoseconds> run_time;
  std::optional<std::chrono::nanoseconds> output_age;
  const std::filesystem::path* folder = nullptr;
  const terminal::TerminalSnapshot* snapshot = nullptr;
  // The miniature's picture; the view fills it while it draws.
  ui::CanvasCache* preview_cache = nullptr;
  std::uint64_t pane_id = 0;
  std::size_t tab_index = 0;
  // The git head last read for `folder`; none outside a repository or
  // before the first read.
  const git::HeadInfo* head = nullptr;
  const system::ProcessTreeUsage* process_tree = nullptr;
  // The CPU readings of the pane's process tree, oldest first.
  const std::deque<float>* cpu_history = nullptr;
  AgentKind kind = AgentKind::Claude;
  bool selected = false;
  bool focused = false;
  CardState state = CardState::Starting;
  // The pane's process has started and still runs, whatever the agent last
  // reported: a running agent that reported an error keeps "Stop", its
  // output line and its place in the running count.
  bool live = false;
};

std::vector<MissionCard> mission_cards(const App& app, panes::Instant now);

}  // namespace brisklane::app
