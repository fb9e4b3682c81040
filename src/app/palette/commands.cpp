#include "app/palette/commands.hpp"

#include "app/palette/palette.hpp"

namespace brisklane::app::run {

Task toggle_palette(App& app, const Command&) {
  if (app.palette) {
    app.palette.reset();
    return Task::none();
  }
  app.palette = palette_new(build_palette_items(app), app.recent_commands);
  app.palette->container_listings = app.docker.listings;
  return Task::focus("brisklane-command-palette");
}

}  // namespace brisklane::app::run
