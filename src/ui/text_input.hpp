#pragma once
// A controlled one-line text input. The application state holds the text:
// each frame the input is drawn with the state's value, and when the state
// changed the value while the input is being edited, the input takes the new
// text instead of writing its old buffer back. Enter submits and keeps the
// focus. Focus and select-all requests are taken from the frame's widget
// operations by id.

#include <string>
#include <string_view>

#include "ui/fonts.hpp"
#include "ui/geometry.hpp"

namespace brisklane::ui {

struct TextInputLook {
  Color background;
  Color border;
  Color focused_border;
  Color text;
  Color placeholder;
  float radius = 4;
  float border_width = 1;
};

struct TextInputResult {
  bool changed = false;
  bool submitted = false;
  std::string text;  // the edited text when changed
};

TextInputResult draw_text_input(std::string_view id, const Rect& r, const std::string& value,
                                const std::string& placeholder, FontFace face, float size,
                                Padding padding, const TextInputLook& look);

}  // namespace brisklane::ui
