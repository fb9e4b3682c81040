/*
 * Checks the text editor in two layers. Actions are first applied straight to a TextEditorContent,
 * and the result is turned into a string with caret and anchor marked, so a table of cases can
 * cover editing and movement. The widget is then run headless: each frame draws from the
 * application's state, and the actions it returns are applied to that state before the next frame.
 */
#include "ui/text_editor.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "ui/element.hpp"
#include "ui/headless.hpp"

namespace brisklane::ui {
namespace {

using A = TextEditorAction;

// Text with the caret as "|" and the anchor, when selecting, as "^".
std::string show(const TextEditorContent& c) {
  std::string s = c.text;
  const std::size_t cur = c.cursor;
  if (c.anchor && *c.anchor != cur) {
    const std::size_t an = *c.anchor;
    // The mark at the higher offset goes in first, as an insertion moves the text after it. With
    // caret 3 and anchor 5 in "ab\ncd\nef", putting "^" at 5 leaves offset 3 valid for "|".
    if (an > cur) {
      s.insert(an, "^");
      s.insert(cur, "|");
    } else {
      s.insert(cur, "|");
      s.insert(an, "^");
    }
  } else {
    s.insert(cur, "|");
  }
  return s;
}

TextEditorContent at(std::string text, std::size_t cursor) {
  TextEditorContent c;
  c.text = std::move(text);
  c.cursor = cursor;
  return c;
}

// Offsets count bytes, so the end of "aé" is 3, but up and down keep the column in characters.
// Offset 4 in "héllo" is column 3; "ab" has just two, and the next step down keeps that 2 and
// lands at "xy|zw". A caret inside a character moves back: 2 in "aé" becomes 1.
TEST(TextEditorModel, Actions) {
  struct Case {
    const char* what;
    TextEditorContent start;
    std::vector<A> actions;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"typing", at("", 0), {A::insert("ab"), A::insert("\n"), A::insert("c")}, "ab\nc|"},
      {"paste turns CR LF and CR into LF", at("", 0), {A::paste("a\r\nb\rc\n")}, "a\nb\nc\n|"},
      {"typed CR LF stays", at("", 0), {A::insert("a\r\n")}, "a\r\n|"},
      {"backspace removes a whole character", at("aé", 3), {A::backspace()}, "a|"},
      {"backspace at the start", at("ab", 0), {A::backspace()}, "|ab"},
      {"delete removes a whole character", at("éa", 0), {A::erase_forward()}, "|a"},
      {"delete at the end", at("ab", 2), {A::erase_forward()}, "ab|"},
      {"selection replaced by typing",
       at("hello", 0),
       {A::select(Motion::WordRight), A::insert("bye")},
       "bye|"},
      {"backspace removes the selection only",
       at("abc", 3),
       {A::select(Motion::Left), A::select(Motion::Left), A::backspace()},
       "a|"},
      {"an arrow ends the selection at its edge",
       at("abcd", 1),
       {A::select(Motion::Right), A::select(Motion::Right), A::move(Motion::Left)},
       "a|bcd"},
      {"up and down keep the column in characters",
       at("héllo\nab\nxyzw", 4),
       {A::move(Motion::Down), A::move(Motion::Down)},
       "héllo\nab\nxy|zw"},
      {"up from the first line goes to the start",
       at("abc\nd", 2),
       {A::move(Motion::Up)},
       "|abc\nd"},
      {"down from the last line goes to the end",
       at("a\nbcd", 3),
       {A::move(Motion::Down)},
       "a\nbcd|"},
      {"line start and end",
       at("ab\ncd\nef", 4),
       {A::move(Motion::LineEnd), A::select(Motion::LineStart)},
       "ab\n|cd^\nef"},
      {"words",
       at("foo  bar_1.baz", 0),
       {A::move(Motion::WordRight), A::move(Motion::WordRight), A::move(Motion::WordLeft)},
       "foo  |bar_1.baz"},
      {"select all then paste", at("old", 1), {A::select_all(), A::paste("new")}, "new|"},
      {"replace clamps its caret to a boundary", at("x", 0), {A::replace("aé", 2)}, "a|é"},
      {"a caret past the end is clamped first", at("ab", 99), {A::backspace()}, "a|"},
      {"invalid UTF-8 typed is replaced", at("", 0), {A::insert("a\xFF")}, "a\xEF\xBF\xBD|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TextEditorContent content = c.start;
    for (const A& a : c.actions) apply(content, a);
    EXPECT_EQ(show(content), c.expected);
  }
}

TEST(TextEditorModel, SelectedText) {
  TextEditorContent c = TextEditorContent::with_text("one two");
  EXPECT_EQ(c.cursor, 7u);
  apply(c, A::select(Motion::WordLeft));
  EXPECT_EQ(c.selected(), "two");
}

TEST(TextEditorModel, HeightGrowsWithLinesWithinItsBounds) {
  // The text needs lines * 17 + 12, held between 30 and 110: one empty line is 29 and becomes 30,
  // three lines are 63, and 21 lines are 369 and become 110.
  EXPECT_EQ(text_editor_height("", 17, 12, 30, 110), 30);
  EXPECT_EQ(text_editor_height("a\nb\nc", 17, 12, 30, 110), 63);
  EXPECT_EQ(text_editor_height(std::string(20, '\n'), 17, 12, 30, 110), 110);
}

using Msg = std::variant<A>;
using E = Element<Msg>;

E editor(const TextEditorContent& content) {
  // The content is captured by copy, so the element does not refer to the caller's state when the
  // callback runs.
  return E::canvas(Fill, Fixed(80), [content](const Rect& r, std::vector<Msg>& out) {
    TextInputLook look{{0, 0, 0, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    if (auto a =
            draw_text_editor("notes", r, content, "type…", FontFace::Ui, 13, Padding(6, 8), look))
      out.push_back(*a);
  });
}

TEST(TextEditorWidget, TypedLinesReachTheStateAndTheStateStaysTheTruth) {
  Headless h({400, 200});
  TextEditorContent state;
  auto feed = [&](const std::vector<Msg>& msgs) {
    for (const auto& m : msgs) apply(state, std::get<A>(m));
  };
  h.ops().focus("notes");
  // Extra frames let the focus request take effect before text is typed.
  for (int i = 0; i < 3; ++i) feed(h.frame(editor(state)));
  h.type_text("ab");
  feed(h.frame(editor(state)));
  h.key(NamedKey::Enter, true);
  feed(h.frame(editor(state)));
  h.key(NamedKey::Enter, false);
  h.type_text("c");
  feed(h.frame(editor(state)));
  feed(h.frame(editor(state)));
  EXPECT_EQ(state.text, "ab\nc");
  EXPECT_EQ(state.cursor, 4u);
  // The application replaces the text while the editor is active.
  state = TextEditorContent::with_text("xyz");
  // The editor was active with the old text. Two frames without input show that it takes over
  // "xyz" and sends nothing that would undo it. The "1" then lands at the end, where with_text put
  // the caret.
  feed(h.frame(editor(state)));
  feed(h.frame(editor(state)));
  EXPECT_EQ(state.text, "xyz");
  h.type_text("1");
  feed(h.frame(editor(state)));
  feed(h.frame(editor(state)));
  EXPECT_EQ(state.text, "xyz1");
}

}  // namespace
}  // namespace brisklane::ui
