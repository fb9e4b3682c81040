#include "app/palette/handlers.hpp"

#include <utility>

#include "app/palette/commands.hpp"

namespace brisklane::app {

Task PaletteHandlers::operator()(msg::PaletteQuery& m) {
  if (!self.palette) return Task::none();
  palette_set_query(*self.palette, std::move(m.query));
  return reveal_palette_selection(*self.palette);
}

Task PaletteHandlers::operator()(msg::PaletteHover& m) {
  if (self.palette) palette_hover(*self.palette, m.row);
  return Task::none();
}

Task PaletteHandlers::operator()(msg::PaletteClose&) {
  self.palette.reset();
  return Task::none();
}

Task PaletteHandlers::operator()(const Settled&) {
  // A listing that arrived while the palette is open makes its container
  // rows current, keeping the user's place.
  if (self.palette && self.palette->container_listings != app.docker.listings) {
    self.palette->container_listings = app.docker.listings;
    palette_replace_items(*self.palette, build_palette_items(app));
    return reveal_palette_selection(*self.palette);
  }
  return Task::none();
}

}  // namespace brisklane::app
