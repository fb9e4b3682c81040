#pragma once
// The least of a multi-line text editor until the toolkit has one.

#include <string>

namespace brisklane::app {

struct TextEditorAction {
  std::string insert;
};
struct TextEditor {
  std::string text;
};

}  // namespace brisklane::app
