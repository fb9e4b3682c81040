#pragma once
// The new-worktree dialog's keys and Mission Control's.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "app/keys.hpp"
#include "ui/events.hpp"

namespace brisklane::app {

bool worktree_dialog_open(const App& app);
KeyResult worktree_dialog_key(AgentsSlice& self, const App& app, const msg::KeyEvent& key);

// Mission Control's keys over its cards (agent pane ids in display order):
// the new selection, and the command a key runs, if any.
struct PageKeyOutcome {
  std::optional<std::uint64_t> selection;
  std::optional<Command> command;
};
PageKeyOutcome mission_page_key(std::span<const std::uint64_t> cards,
                                std::optional<std::uint64_t> selection, ui::NamedKey key,
                                ui::Modifiers modifiers);
bool mission_open(const App& app);
KeyResult page_key(AgentsSlice& self, const App& app, const msg::KeyEvent& key);

}  // namespace brisklane::app
