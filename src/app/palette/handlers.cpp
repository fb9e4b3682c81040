#include "app/palette/handlers.hpp"

#include <utility>

#include "app/palette/commands.hpp"

namespace brisklane::app {

Task PaletteHandlers::operator()(msg::PaletteQuery& m) {
  if (!app.palette) return Task::none();
  palette_set_query(*app.palette, std::move(m.query));
  return reveal_palette_selection(*app.palette);
}

Task PaletteHandlers::operator()(msg::PaletteHover& m) {
  if (app.palette) palette_hover(*app.palette, m.row);
  return Task::none();
}

Task PaletteHandlers::operator()(msg::PaletteClose&) {
  app.palette.reset();
  return Task::none();
}

Task PaletteHandlers::operator()(const Settled&) {
  // A listing that arrived while the palette is open makes its container
  // rows current, keeping the user's place.
  if (app.palette && app.palette->container_listings != app.docker.listings) {
    app.palette->container_listings = app.docker.listings;
    palette_replace_items(*app.palette, build_palette_items(app));
    return reveal_palette_selection(*app.palette);
  }
  return Task::none();
}

}  // namespace brisklane::app
