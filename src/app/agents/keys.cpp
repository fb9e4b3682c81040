/*
 * Turns key presses into messages for the worktree dialog and into selection moves or commands for
 * Mission Control. page_key gathers the cards and the selection, lets mission_page_key decide
 * without touching any state, then stores the selection and runs the command it got back.
 */
#include "app/agents/keys.hpp"

#include <algorithm>

#include "app/agents/mission.hpp"

namespace brisklane::app {

using N = ui::NamedKey;

bool worktree_dialog_open(const App& app) {
  return app.worktree_dialog.has_value();
}

KeyResult worktree_dialog_key(AgentsSlice&, const App&, const msg::KeyEvent& key) {
  // A captured Enter was the branch input's own submit.
  if (enter_not_captured(key)) return KeyResult::send(msg::WorktreeSubmit{});
  if (key.key == N::Escape) return KeyResult::send(msg::WorktreeCancel{});
  return KeyResult::done();
}

bool mission_open(const App& app) {
  return app.screen.shows(Page::MissionControl);
}

PageKeyOutcome mission_page_key(std::span<const std::uint64_t> cards,
                                std::optional<std::uint64_t> selection, N key,
                                ui::Modifiers modifiers) {
  const std::size_t n = cards.size();
  // Stays empty when nothing is selected or the selected pane is no longer among the cards.
  std::optional<std::size_t> at;
  if (selection) {
    auto it = std::find(cards.begin(), cards.end(), *selection);
    if (it != cards.end()) at = static_cast<std::size_t>(it - cards.begin());
  }
  auto forward = [&]() -> PageKeyOutcome {
    if (n == 0) return {};
    // Wraps at the end: with three cards, index 2 leads to 0. Without a valid position it starts
    // at the first card.
    return {cards[at ? (*at + 1) % n : 0], std::nullopt};
  };
  auto backward = [&]() -> PageKeyOutcome {
    if (n == 0) return {};
    // Adding n first keeps the unsigned index from going below zero: from 0 with three cards, (0 +
    // 3 - 1) % 3 gives 2.
    return {cards[at ? (*at + n - 1) % n : 0], std::nullopt};
  };
  switch (key) {
    case N::Enter:
      if (at) return {selection, Command::with_key(CommandKind::GoToTerminal, *selection)};
      return {selection, std::nullopt};
    case N::Tab:
      return modifiers.shift ? backward() : forward();
    case N::Down:
    case N::Right:
      return forward();
    case N::Up:
    case N::Left:
      return backward();
    case N::Escape:
      // The same command that opens the page also closes it, as it is a toggle.
      return {selection, Command(CommandKind::MissionControl)};
    default:
      return {selection, std::nullopt};
  }
}

KeyResult page_key(AgentsSlice& self, const App& app, const msg::KeyEvent& key) {
  const std::vector<std::uint64_t> cards = mission_pane_order(app);
  PageKeyOutcome out = mission_page_key(cards, self.mission_selection, key.key, key.modifiers);
  // Stored even when empty: a move key with no cards clears the selection.
  self.mission_selection = out.selection;
  if (out.command) return KeyResult::run(*out.command);
  return KeyResult::done();
}

}  // namespace brisklane::app
