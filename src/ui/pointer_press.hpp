#pragma once
// Where each mouse button last went down. The toolkit knows only where the
// pointer is when a frame starts; a press and the first motion of a quick
// drag can land in one frame, and the press must keep its own position.

#include <optional>

namespace brisklane::ui {

struct PressPosition {
  float x = 0, y = 0;
};

// Buttons by the toolkit's numbers: 0 left, 1 right, 2 middle.
void note_button_press(int button, float x, float y);

// Where `button` last went down, in window coordinates; none before its
// first press.
std::optional<PressPosition> button_press_position(int button);

}  // namespace brisklane::ui
