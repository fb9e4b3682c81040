#pragma once
// The command palette while it is open.

#include <optional>

#include "app/palette/palette.hpp"

namespace brisklane::app {

struct PaletteSlice {
  std::optional<CommandPalette> palette;
};

}  // namespace brisklane::app
