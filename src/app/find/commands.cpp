/*
 * Creates the find bar only if none is open, so an open one keeps its query, then focuses its
 * input.
 */
#include "app/find/commands.hpp"

namespace brisklane::app::run {

Task open_find(FindSlice& self, const App&, const Command&) {
  if (!self.find_bar) self.find_bar = FindBar{};
  return Task::focus("brisklane-terminal-find");
}

}  // namespace brisklane::app::run
