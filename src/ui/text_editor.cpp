/*
 * Edits UTF-8 text held as bytes with a caret and an optional anchor, and shows it in the
 * toolkit's multi-line field. apply first puts the stored offsets on character boundaries, then
 * edits through helpers that step by whole characters, words or lines. draw_text_editor never
 * changes the content: the toolkit edits a copy, and a difference is returned as a Replace action
 * that takes effect when the caller passes it to apply. A record kept per toolkit id tells that
 * edit coming back from a change made by the application.
 */
#include "ui/text_editor.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <unordered_map>

#include "base/utf8.hpp"
#include "ui/paint.hpp"
#include "ui/text_field_state.hpp"
#include "ui/widget_ops.hpp"

namespace brisklane::ui {
namespace {

// UTF-8 bytes after the first of a character have the form 10xxxxxx, so the top two bits are
// enough to tell them.
bool continuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Example: in "aé" (bytes 61 C3 A9) offset 2 falls inside the second character and becomes 1,
// while an offset past the end becomes 3.
std::size_t boundary(std::string_view s, std::size_t at) {
  at = std::min(at, s.size());
  while (at > 0 && at < s.size() && continuation(s[at])) --at;
  return at;
}

std::size_t next_char(std::string_view s, std::size_t at) {
  if (at >= s.size()) return s.size();
  ++at;
  while (at < s.size() && continuation(s[at])) ++at;
  return at;
}

std::size_t previous_char(std::string_view s, std::size_t at) {
  if (at == 0) return 0;
  --at;
  while (at > 0 && continuation(s[at])) --at;
  return at;
}

std::size_t line_start(std::string_view s, std::size_t at) {
  // The search starts before the caret, so a caret standing on a line's own LF still belongs to
  // that line: in "ab\ncd" offset 2 gives 0. At offset 0 the subtraction would wrap and search the
  // whole text.
  const std::size_t lf = at == 0 ? std::string_view::npos : s.rfind('\n', at - 1);
  return lf == std::string_view::npos ? 0 : lf + 1;
}

std::size_t line_end(std::string_view s, std::size_t at) {
  const std::size_t lf = s.find('\n', at);
  return lf == std::string_view::npos ? s.size() : lf;
}

// Counts characters rather than bytes, so that Up and Down keep the column across lines with
// multi-byte text.
std::size_t column_of(std::string_view s, std::size_t start, std::size_t at) {
  std::size_t col = 0;
  for (std::size_t p = start; p < at; p = next_char(s, p)) ++col;
  return col;
}

// A line shorter than the column stops at its end: column 5 on the first line of "ab\ncd" gives
// offset 2.
std::size_t at_column(std::string_view s, std::size_t start, std::size_t col) {
  const std::size_t end = line_end(s, start);
  std::size_t p = start;
  while (col-- > 0 && p < end) p = next_char(s, p);
  return p;
}

// Every byte of a non-ASCII character counts as part of a word, so the word motions may test the
// byte before the caret even when it is a continuation byte.
bool word_char(char c) {
  return static_cast<unsigned char>(c) >= 0x80 || std::isalnum(static_cast<unsigned char>(c)) ||
         c == '_';
}

std::size_t moved(std::string_view s, std::size_t at, Motion m) {
  switch (m) {
    case Motion::Left:
      return previous_char(s, at);
    case Motion::Right:
      return next_char(s, at);
    // Separators are skipped first, then the word: in "foo bar  " the caret goes from 9 over the
    // spaces to 7 and on to 4.
    case Motion::WordLeft:
      while (at > 0 && !word_char(s[at - 1])) at = previous_char(s, at);
      while (at > 0 && word_char(s[at - 1])) at = previous_char(s, at);
      return at;
    // The mirror of WordLeft, which lands after a word: in "foo bar" the caret goes from 3 to 7.
    case Motion::WordRight:
      while (at < s.size() && !word_char(s[at])) at = next_char(s, at);
      while (at < s.size() && word_char(s[at])) at = next_char(s, at);
      return at;
    // start - 1 is the LF that ends the line above, so line_start from there finds that line's
    // beginning. Example: in "abcd\nef\nghij" the caret at 12 has column 4, and the shorter line
    // above puts it at 7. From the first line it goes to the text's start.
    case Motion::Up: {
      const std::size_t start = line_start(s, at);
      if (start == 0) return 0;
      return at_column(s, line_start(s, start - 1), column_of(s, start, at));
    }
    // end is the LF itself, so the next line begins at end + 1; the last line has none and the
    // caret goes to the text's end.
    case Motion::Down: {
      const std::size_t end = line_end(s, at);
      if (end == s.size()) return s.size();
      return at_column(s, end + 1, column_of(s, line_start(s, at), at));
    }
    case Motion::LineStart:
      return line_start(s, at);
    case Motion::LineEnd:
      return line_end(s, at);
    case Motion::Start:
      return 0;
    case Motion::End:
      return s.size();
  }
  return at;
}

// Removes the selection, if any; true when something was removed.
bool erase_selection(TextEditorContent& c) {
  // An anchor equal to the caret selects nothing. Reporting false lets Backspace and Delete go on
  // to remove a character.
  if (!c.anchor || *c.anchor == c.cursor) {
    c.anchor.reset();
    return false;
  }
  const std::size_t from = std::min(*c.anchor, c.cursor);
  const std::size_t to = std::max(*c.anchor, c.cursor);
  c.text.erase(from, to - from);
  c.cursor = from;
  c.anchor.reset();
  return true;
}

std::string normalise_breaks(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] == '\r') {
      out.push_back('\n');
      // A CR LF pair yields one break, not two: "a\r\nb\rc" becomes "a\nb\nc".
      if (i + 1 < in.size() && in[i + 1] == '\n') ++i;
    } else {
      out.push_back(in[i]);
    }
  }
  return out;
}

}  // namespace

TextEditorContent TextEditorContent::with_text(std::string text) {
  TextEditorContent c;
  // The size must be read before the text is moved away.
  c.cursor = text.size();
  c.text = std::move(text);
  return c;
}

std::string_view TextEditorContent::selected() const {
  if (!anchor) return {};
  // Both ends are clamped because the fields are public and may be out of step with the text. The
  // returned view points into the text and is valid only until that changes.
  const std::size_t from = std::min({*anchor, cursor, text.size()});
  const std::size_t to = std::min(std::max(*anchor, cursor), text.size());
  return std::string_view(text).substr(from, to - from);
}

void apply(TextEditorContent& c, const TextEditorAction& a) {
  // Done ahead of the switch because the edits and motions below cut and step from these offsets.
  c.cursor = boundary(c.text, c.cursor);
  if (c.anchor) c.anchor = boundary(c.text, *c.anchor);
  using K = TextEditorAction::Kind;
  switch (a.kind) {
    case K::Insert:
    case K::Paste: {
      const std::string text =
          base::to_valid_utf8(a.kind == K::Paste ? normalise_breaks(a.text) : a.text);
      // Leaves the caret at the start of the removed range, which is where the new text then goes.
      erase_selection(c);
      c.text.insert(c.cursor, text);
      c.cursor += text.size();
      return;
    }
    case K::Backspace:
      if (!erase_selection(c)) {
        const std::size_t from = previous_char(c.text, c.cursor);
        c.text.erase(from, c.cursor - from);
        c.cursor = from;
      }
      return;
    case K::Delete:
      if (!erase_selection(c)) c.text.erase(c.cursor, next_char(c.text, c.cursor) - c.cursor);
      return;
    case K::Move:
      if (c.anchor && *c.anchor != c.cursor &&
          (a.motion == Motion::Left || a.motion == Motion::Right)) {
        // An arrow over a selection lands on its edge, as editors do.
        c.cursor = a.motion == Motion::Left ? std::min(*c.anchor, c.cursor)
                                            : std::max(*c.anchor, c.cursor);
      } else {
        c.cursor = moved(c.text, c.cursor, a.motion);
      }
      c.anchor.reset();
      return;
    case K::Select:
      // Only the first Select sets the anchor. Later ones move just the caret, so the selection
      // can shrink or pass over to the other side.
      if (!c.anchor) c.anchor = c.cursor;
      c.cursor = moved(c.text, c.cursor, a.motion);
      return;
    case K::SelectAll:
      c.anchor = 0;
      c.cursor = c.text.size();
      return;
    case K::Replace:
      c.text = base::to_valid_utf8(a.text);
      // The caret is checked against the converted text, whose length may differ from that of the
      // action's text.
      c.cursor = boundary(c.text, a.cursor);
      c.anchor.reset();
      return;
  }
}

float text_editor_height(std::string_view text, float line_height, float vertical_padding,
                         float min, float max) {
  // A trailing LF opens one more, empty line: "a\nb\n" counts as 3, which at a line height of 20
  // with 10 of padding needs 70.
  const auto lines = static_cast<float>(std::count(text.begin(), text.end(), '\n') + 1);
  return std::clamp(lines * line_height + vertical_padding, min, max);
}

namespace {

// By toolkit id: what each editor was last drawn with.
thread_local std::unordered_map<ImGuiID, FieldEchoes> remembered;

}  // namespace

std::optional<TextEditorAction> draw_text_editor(std::string_view id, const Rect& r,
                                                 const TextEditorContent& content,
                                                 const std::string& placeholder, FontFace face,
                                                 float size, Padding padding,
                                                 const TextInputLook& look) {
  if (r.width <= 0 || r.height <= 0) return std::nullopt;
  ImGui::PushID(id.data(), id.data() + id.size());
  const ImGuiID gid = ImGui::GetID("##editor");
  const bool was_active = ImGui::GetActiveID() == gid;

  WidgetOps::Pending pending;
  if (WidgetOps* ops = WidgetOps::current()) pending = ops->visit(id, true, was_active);
  if (pending.take_focus && !was_active) ImGui::SetKeyboardFocusHere(0);

  const std::string& value = content.text;
  FieldEchoes& mem = remembered[gid];
  // Called on each draw, active or not, since it also records the value for the next comparison.
  const bool app_changed = mem.changed_by_app(value);

  std::string buffer = value;
  buffer.reserve(value.size() + 64);
  // While active, the toolkit edits its own copy and ignores the buffer passed in, so a change by
  // the application has to go through the callback. An inactive field simply shows the buffer.
  FieldCallbackData cd{&buffer, (was_active && app_changed) ? &value : nullptr, pending.select_all};

  std::optional<FieldStyle> style(std::in_place, r, look, was_active, face, size);
  const float inner_w = std::max(1.0f, r.width - padding.left - padding.right);
  const float inner_h = std::max(1.0f, r.height - padding.top - padding.bottom);
  ImGui::SetCursorScreenPos({r.x + padding.left, r.y + padding.top});
  const bool edited = ImGui::InputTextMultiline(
      "##editor", buffer.data(), buffer.capacity() + 1, {inner_w, inner_h},
      ImGuiInputTextFlags_CallbackResize | ImGuiInputTextFlags_CallbackAlways, field_callback, &cd);
  // Ends the pushed style before the placeholder is painted and the id is popped.
  style.reset();

  buffer.resize(std::strlen(buffer.c_str()));
  std::optional<TextEditorAction> out;
  if (edited && buffer != value) {
    out = TextEditorAction::replace(buffer, static_cast<std::size_t>(std::max(0, cd.cursor)));
    // Remembered so that the same text, arriving as the content in a later frame, is not taken for
    // a change by the application.
    mem.sent_edit(buffer);
  }
  if (buffer.empty() && !placeholder.empty())
    paint::text(r.x + padding.left, r.y + padding.top, face, size, look.placeholder, placeholder);
  ImGui::PopID();
  return out;
}

}  // namespace brisklane::ui
