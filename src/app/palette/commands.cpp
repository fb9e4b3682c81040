#include "app/palette/commands.hpp"

#include "app/palette/palette.hpp"

namespace brisklane::app::run {

Task toggle_palette(PaletteSlice& self, const App& app, const Command&) {
  if (self.palette) {
    self.palette.reset();
    return Task::none();
  }
  self.palette = palette_new(build_palette_items(app), app.recent_commands);
  self.palette->container_listings = app.docker.listings;
  return Task::focus("brisklane-command-palette");
}

}  // namespace brisklane::app::run
