#include "app/explorer/start.hpp"

#include "app/explorer/actions.hpp"

namespace brisklane::app {

void start_explorer(App& app, const std::filesystem::path& launch) {
  app.explorer.tree = explorer::new_explorer_tree(launch);
  app.explorer.follows_terminal = true;
}

Task explorer_first_listing(App& app) {
  return explorer_listing_task(app, app.explorer.tree.root);
}

}  // namespace brisklane::app
