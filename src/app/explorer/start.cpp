/*
 * Creates the explorer's tree and requests its first listing in separate steps; the listing uses
 * the root current when it is called.
 */
#include "app/explorer/start.hpp"

#include "app/explorer/actions.hpp"

namespace brisklane::app {

void start_explorer(ExplorerSlice& self, const std::filesystem::path& launch) {
  self.explorer.tree = explorer::new_explorer_tree(launch);
  self.explorer.follows_terminal = true;
}

Task explorer_first_listing(const ExplorerSlice& self) {
  return explorer_listing_task(self.explorer.tree.root);
}

}  // namespace brisklane::app
