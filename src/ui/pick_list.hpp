#pragma once
// A pick list: a closed box showing a placeholder that opens a list of
// entries under it. It keeps no selection: choosing an entry is an event of
// the frame it happens in, and the box goes on showing the placeholder.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/geometry.hpp"

namespace brisklane::ui {

struct PickListLook {
  Color background;
  Color border;
  Color text;
  Color placeholder;
  Color hover;  // background of the entry under the pointer
  float radius = 4;
};

// Draws the box in `r` (the list opens in a window of its own, above every
// layer); answers the index of the entry chosen in this frame.
std::optional<std::size_t> draw_pick_list(std::string_view id, const Rect& r,
                                          std::string_view placeholder,
                                          const std::vector<std::string>& entries, float size,
                                          Padding padding, const PickListLook& look);

}  // namespace brisklane::ui
