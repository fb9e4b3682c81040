#pragma once
// A multi-line text editor: its content (text, caret, selection) is plain
// application state, changed only through actions, so edits are testable
// without a window. `draw_text_editor` shows a content and reports the
// user's edit as one action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ui/fonts.hpp"
#include "ui/geometry.hpp"
#include "ui/text_input.hpp"

namespace brisklane::ui {

struct TextEditorContent {
  std::string text;
  std::size_t cursor = 0;             // byte offset, on a character boundary
  std::optional<std::size_t> anchor;  // the selection's other end, when selecting

  static TextEditorContent with_text(std::string text);
  // The selected bytes; empty without a selection.
  std::string_view selected() const;
  bool operator==(const TextEditorContent&) const = default;
};

enum class Motion : std::uint8_t {
  Left,
  Right,
  WordLeft,
  WordRight,
  Up,
  Down,
  LineStart,
  LineEnd,
  Start,
  End,
};

struct TextEditorAction {
  enum class Kind : std::uint8_t {
    Insert,     // typed text, replacing the selection
    Paste,      // the same, with CR LF and lone CR turned into LF
    Backspace,  // the selection, else the character before the caret
    Delete,     // the selection, else the character after the caret
    Move,       // the caret moves and the selection ends
    Select,     // the caret moves and the selection grows
    SelectAll,
    Replace,  // the widget's own edit: the whole text and its caret
  };
  Kind kind = Kind::Insert;
  std::string text;
  Motion motion = Motion::Right;
  std::size_t cursor = 0;

  static TextEditorAction insert(std::string text) { return {Kind::Insert, std::move(text)}; }
  static TextEditorAction paste(std::string text) { return {Kind::Paste, std::move(text)}; }
  static TextEditorAction backspace() { return {Kind::Backspace}; }
  static TextEditorAction erase_forward() { return {Kind::Delete}; }
  static TextEditorAction move(Motion m) { return {Kind::Move, {}, m}; }
  static TextEditorAction select(Motion m) { return {Kind::Select, {}, m}; }
  static TextEditorAction select_all() { return {Kind::SelectAll}; }
  static TextEditorAction replace(std::string text, std::size_t cursor) {
    return {Kind::Replace, std::move(text), Motion::Right, cursor};
  }
  bool operator==(const TextEditorAction&) const = default;
};

// Applies one action. Offsets from outside are clamped and moved back to a
// character boundary, so a stale action never splits a character.
void apply(TextEditorContent& content, const TextEditorAction& action);

// The height an editor needs for `text`: its lines at `line_height` plus the
// vertical padding, within [min, max].
float text_editor_height(std::string_view text, float line_height, float vertical_padding,
                         float min, float max);

// Draws the editor in `r` (it scrolls inside when the text is taller) and
// returns the user's edit, if any, as a Replace action. Like the one-line
// input, the content is the truth: a text changed by the application while
// the editor is active replaces what the editor held.
std::optional<TextEditorAction> draw_text_editor(std::string_view id, const Rect& r,
                                                 const TextEditorContent& content,
                                                 const std::string& placeholder, FontFace face,
                                                 float size, Padding padding,
                                                 const TextInputLook& look);

}  // namespace brisklane::ui
