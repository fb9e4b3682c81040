/*
 * Builds the card list from the application state: it walks the tabs, looks up each pane id among
 * the terminals, and joins in what is kept elsewhere under the process id, the folder or the pane
 * id. state_of reduces the pane's process state, its bell and the agent's report to the one state
 * that later decides rank and colour. Cards are made in tab order first and ranked by state at the
 * end. mission_pane_order goes through the same build, so its ids come in the order of the cards.
 */
#include "app/agents/mission.hpp"

#include <algorithm>

#include "app/panes/operations.hpp"
#include "fs/path_equal.hpp"
#include "terminal/status.hpp"

namespace brisklane::app {
namespace {

using terminal::StatusState;

// The first match wins. Within an active pane, Blocked and Error beat the bell, and the bell beats
// the remaining reports: Working with the bell set gives Bell, while no report and no bell gives
// Running.
CardState state_of(const TerminalPane& pane, const std::optional<StatusState>& report) {
  if (pane.awaiting_first_size) return CardState::Starting;
  if (std::holds_alternative<panes::PaneState::Active>(pane.state.state)) {
    if (report == StatusState::Blocked) return CardState::NeedsYou;
    if (report == StatusState::Error) return CardState::Failed;
    // Past this line the report has a value, which the dereferences below depend on.
    if (!report || pane.bell) return pane.bell ? CardState::Bell : CardState::Running;
    if (*report == StatusState::Working) return CardState::Working;
    if (*report == StatusState::Done) return CardState::Done;
    return CardState::Idle;
  }
  // Only a known code of 0 counts as a clean exit; code 1, or an exit without a code, becomes
  // Failed.
  if (const auto* exited = std::get_if<panes::PaneState::Exited>(&pane.state.state))
    return exited->has_code && exited->code == 0 ? CardState::Exited : CardState::Failed;
  return CardState::Failed;
}

// A time stamp later than the caller's `now` gives a negative span, which becomes zero here.
std::chrono::nanoseconds not_negative(std::chrono::nanoseconds d) {
  return d < std::chrono::nanoseconds::zero() ? std::chrono::nanoseconds::zero() : d;
}

}  // namespace

UiSlot agent_state_colour(CardState s) {
  switch (s) {
    case CardState::NeedsYou:
    case CardState::Bell:
      return UiSlot::Yellow;
    case CardState::Failed:
      return UiSlot::Red;
    case CardState::Working:
      return UiSlot::Accent;
    case CardState::Done:
    case CardState::Running:
      return UiSlot::Green;
    case CardState::Idle:
      return UiSlot::Purple;
    case CardState::Starting:
    case CardState::Exited:
      return UiSlot::TextDim;
  }
  return UiSlot::TextDim;
}

std::vector<MissionCard> mission_cards(const App& app, panes::Instant now) {
  // Stays empty when the active tab index is out of range or the focused id is 0 or no longer in
  // the tab; no card is then marked as focused.
  std::optional<std::uint64_t> focused;
  if (app.active_tab < app.tabs.size()) {
    const Tab& tab = app.tabs[app.active_tab];
    if (tab.focused != 0 && tab.panes.contains(tab.focused)) focused = tab.focused;
  }
  std::vector<MissionCard> cards;
  for (std::size_t t = 0; t < app.tabs.size(); ++t) {
    // Panes in the order they were made.
    std::vector<std::uint64_t> ids = app.tabs[t].panes.panes();
    std::sort(ids.begin(), ids.end());
    for (std::uint64_t id : ids) {
      auto it = app.terminals.find(id);
      if (it == app.terminals.end()) continue;
      const TerminalPane& pane = it->second;
      if (pane.profile.kind == ProgramKind::Remote || pane.agent == AgentKind::None) continue;
      // The reported folder wins over the start folder. A pane with neither gets no card, because
      // the views dereference card.folder without a check.
      const std::filesystem::path* folder =
          pane.reported_folder ? &*pane.reported_folder
                               : (pane.start_folder ? &*pane.start_folder : nullptr);
      if (!folder) continue;
      MissionCard card;
      std::optional<StatusState> report;
      std::optional<std::uint32_t> pid;
      // Without a session the report stays empty, so state_of works from the process state and the
      // bell alone.
      if (pane.session) {
        if (pane.status) {
          report = pane.status->state;
          if (pane.status->message)
            card.reported_text = *pane.status->message;
          else if (pane.status->title)
            card.reported_text = *pane.status->title;
        }
        pid = pane.session->pid;
      }
      card.title = pane_title(pane);
      card.folder = folder;
      card.state = state_of(pane, report);
      card.live = !pane.awaiting_first_size && pane.started_at &&
                  std::holds_alternative<panes::PaneState::Active>(pane.state.state);
      // The run time stops at the exit: started at 10 s and exited at 70 s, it stays 60 s however
      // late `now` is.
      if (pane.started_at)
        card.run_time = not_negative(pane.exited_at.value_or(now) - *pane.started_at);
      if (pane.last_output_at) card.output_age = not_negative(now - *pane.last_output_at);
      if (pid && app.monitor.latest) {
        auto tree = app.monitor.latest->process_trees.find(*pid);
        if (tree != app.monitor.latest->process_trees.end()) card.process_tree = &tree->second;
      }
      // The first entry for the folder decides, even if it holds no head; the card's head then
      // stays null.
      for (const FolderHead& h : app.agents.folder_heads) {
        if (!fs::paths_equal(h.folder, *folder)) continue;
        if (h.head) card.head = &*h.head;
        break;
      }
      if (auto history = app.agents.cpu_histories.find(id);
          history != app.agents.cpu_histories.end())
        card.cpu_history = &history->second.readings;
      card.snapshot = &pane.snapshot;
      card.preview_cache = &pane.preview_cache;
      card.pane_id = id;
      card.tab_index = t;
      card.kind = pane.agent;
      card.selected = app.mission_selection == id;
      card.focused = focused == id;
      cards.push_back(std::move(card));
    }
  }
  // Stable, so cards of equal rank keep the order they were built in: by tab, then by ascending
  // pane id.
  std::stable_sort(cards.begin(), cards.end(), [](const MissionCard& a, const MissionCard& b) {
    return agents::agent_state_rank(a.state) < agents::agent_state_rank(b.state);
  });
  return cards;
}

// The clock reading affects only run time and output age, not state, so it can't change the order.
std::vector<std::uint64_t> mission_pane_order(const App& app) {
  std::vector<std::uint64_t> order;
  for (const MissionCard& card : mission_cards(app, std::chrono::steady_clock::now()))
    order.push_back(card.pane_id);
  return order;
}

}  // namespace brisklane::app
