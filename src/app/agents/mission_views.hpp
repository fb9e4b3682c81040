#pragma once
// Mission Control's page: the header with its counts and start buttons, a
// card per agent pane, the recently ended agents and the footer; and the
// small blocks the full-window pages share.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/agents/mission.hpp"
#include "app/app.hpp"
#include "app/style/dialog.hpp"
#include "app/style/view_style.hpp"

namespace brisklane::app {

// Page building blocks (with section_label, action_button and the agent chip
// of the shared dialog style).
View colored_label(std::string_view text, ui::Color colour);
View count_chip(std::string text, ui::Color colour, bool highlight);

// The two canvases of a card.
View cpu_sparkline(const std::deque<float>* history);
View terminal_preview(const terminal::TerminalSnapshot& snapshot, ui::CanvasCache& cache);

// Measured figures as a card shows them.
float output_glow(std::optional<std::chrono::nanoseconds> output_age);
float state_dot_alpha(bool live, float glow);
std::string memory_text(std::uint64_t bytes);
std::string process_count_text(std::uint64_t count);
std::string cpu_text(const system::ProcessTreeUsage* tree, bool live);
// "tab 3 · focused · fix tests".
std::string card_meta_line(const MissionCard& card);
// The folder's name on the card: its last component, else the whole path.
std::string card_folder_name(const std::filesystem::path& folder);
std::string head_text(const git::HeadInfo& head);
// "0 need you", "1 needs you", "2 need you".
std::string needs_you_text(std::size_t count);
// The text and colour of a recently ended agent's outcome.
std::pair<std::string, UiSlot> ended_outcome(const EndedAgent& ended);

View agent_card(MissionCard card);
View agent_detection_row(const AgentInstall& install,
                         const std::optional<std::filesystem::path>& project_folder);

struct MissionPageInput {
  std::vector<MissionCard> cards;
  std::optional<std::string> shortcut;
  panes::Instant now;
  const std::deque<EndedAgent>* recently_ended = nullptr;
  const std::vector<AgentInstall>* agents = nullptr;
  std::optional<std::filesystem::path> project_folder;
  bool worktree_allowed = false;
};
View mission_page(MissionPageInput input);

// The page for the application's state at `now`.
View mission_page_view(const App& app, panes::Instant now);

}  // namespace brisklane::app
