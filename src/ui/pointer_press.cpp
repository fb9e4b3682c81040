#include "ui/pointer_press.hpp"

#include <array>

namespace brisklane::ui {
namespace {

// Main thread only, like the toolkit's own input state.
std::array<std::optional<PressPosition>, 5>& presses() {
  static std::array<std::optional<PressPosition>, 5> p;
  return p;
}

}  // namespace

void note_button_press(int button, float x, float y) {
  if (button >= 0 && button < static_cast<int>(presses().size())) presses()[button] = {x, y};
}

std::optional<PressPosition> button_press_position(int button) {
  if (button < 0 || button >= static_cast<int>(presses().size())) return std::nullopt;
  return presses()[button];
}

}  // namespace brisklane::ui
