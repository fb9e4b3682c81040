#pragma once
// What the one-line input and the multi-line editor share: telling the
// application's changes of a field's value from the field's own edits coming
// back, the toolkit callback that applies such a change, and the box and
// style a field's text is drawn in.

#include <deque>
#include <string>

#include "ui/fonts.hpp"
#include "ui/geometry.hpp"
#include "ui/text_input.hpp"

struct ImGuiInputTextCallbackData;

namespace brisklane::ui {

struct FieldEchoes {
  std::string value;  // the value the field was last drawn with
  // Edits sent that the application may not have applied yet. A value equal
  // to one of them is the field's own edit coming back, not a change by the
  // application: taking it as one would overwrite keys typed since.
  std::deque<std::string> sent;

  // Whether `now` was set by the application; an echo also retires the
  // edits sent before it.
  bool changed_by_app(const std::string& now);
  void sent_edit(const std::string& text);
};

struct FieldCallbackData {
  std::string* buffer;
  const std::string* replace;  // set: the application changed the text
  bool select_all = false;
  bool caret_to_end = false;
  int cursor = 0;  // the caret after the frame
};

// For ImGui's InputText with CallbackResize | CallbackAlways and a
// FieldCallbackData as user data.
int field_callback(ImGuiInputTextCallbackData* data);

// Paints the field's box and sets the toolkit's style for the bare text
// inside it (the face at `size`, no frame or padding of its own, the look's
// text colour) until it goes out of scope.
class FieldStyle {
 public:
  FieldStyle(Rect r, const TextInputLook& look, bool active, FontFace face, float size);
  ~FieldStyle();
  FieldStyle(const FieldStyle&) = delete;
  FieldStyle& operator=(const FieldStyle&) = delete;
};

}  // namespace brisklane::ui
