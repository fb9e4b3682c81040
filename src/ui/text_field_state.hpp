#pragma once
// What the one-line input and the multi-line editor share: telling the
// application's changes of a field's value from the field's own edits coming
// back, and the toolkit callback that applies such a change.

#include <deque>
#include <string>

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

}  // namespace brisklane::ui
