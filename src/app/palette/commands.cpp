#include "app/palette/commands.hpp"

#include "app/palette/palette.hpp"

namespace brisklane::app {

Task reveal_palette_selection(const CommandPalette& p) {
  return Task::reveal(std::string(kPaletteRowsId), palette_row_id(p.selected));
}

namespace run {

Task toggle_palette(PaletteSlice& self, const App& app, const Command&) {
  if (self.palette) {
    self.palette.reset();
    return Task::none();
  }
  self.palette = palette_new(build_palette_items(app), app.recent_commands);
  self.palette->container_listings = app.docker.listings;
  // The rows' scroll area may keep an offset from the last time it was open.
  Task task = Task::focus("brisklane-command-palette");
  task.append(reveal_palette_selection(*self.palette));
  return task;
}

}  // namespace run
}  // namespace brisklane::app
