#include "ui/text_input.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include <imgui.h>

#include "ui/element.hpp"
#include "ui/fonts.hpp"
#include "ui/headless.hpp"

namespace brisklane::ui {
namespace {

struct Changed {
  std::string text;
  bool operator==(const Changed&) const = default;
};
struct Submitted {
  bool operator==(const Submitted&) const = default;
};
using Msg = std::variant<Changed, Submitted>;
using E = Element<Msg>;

E input(const std::string& value) {
  return E::column({E::text_input(
                        "query", value, "Type…", [](std::string s) { return Msg{Changed{s}}; },
                        Msg{Submitted{}})
                        .height(Fixed(30))})
      .width(Fill)
      .height(Fill);
}

// Feeds emitted changes back into the "state", as the update would.
void feed(std::string& state, const std::vector<Msg>& msgs) {
  for (const auto& m : msgs)
    if (const auto* c = std::get_if<Changed>(&m)) state = c->text;
}

// The toolkit clips a field's text to a frame one font size high; what
// reaches below it, as an underscore does, is drawn whole all the same.
TEST(TextInput, AnUnderscoreIsDrawnWhole) {
  Headless h({400, 200});
  for (const float size : {11.0f, 12.0f, 13.0f}) {
    const E root = E::column(
        {E::text_input(
             "field", "_", "", [](std::string s) { return Msg{Changed{s}}; }, Msg{Submitted{}})
             .size(size)
             .padding(Padding(4, 8))});
    h.frame(root);
    h.frame(root);
    // The input has no background or border: every textured vertex is text.
    const ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;
    float top = 1e9f, bottom = -1e9f;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int i = 0; i < data->CmdListsCount; ++i)
      for (const ImDrawVert& v : data->CmdLists[i]->VtxBuffer)
        if (v.uv.x != white.x || v.uv.y != white.y) {
          top = std::min(top, v.pos.y);
          bottom = std::max(bottom, v.pos.y);
        }
    const ImFontGlyph* glyph = field_font(FontFace::Ui, size)->FindGlyph('_');
    ASSERT_NE(glyph, nullptr);
    const float height = glyph->Y1 - glyph->Y0;
    ASSERT_LT(top, bottom) << size;
    EXPECT_NEAR(bottom - top, height, 0.01) << size;
  }
}

TEST(TextInput, StateIsTheTruthWhileEditing) {
  Headless h({400, 200});
  std::string state;
  h.ops().focus("query");  // a task asked for the focus
  for (int i = 0; i < 3; ++i) feed(state, h.frame(input(state)));
  EXPECT_TRUE(h.text_input_active());
  h.type_text("ab");
  feed(state, h.frame(input(state)));
  feed(state, h.frame(input(state)));
  EXPECT_EQ(state, "ab");
  // The application replaces the text while the input is active.
  state = "xyz";
  feed(state, h.frame(input(state)));
  feed(state, h.frame(input(state)));
  EXPECT_EQ(state, "xyz");  // the old buffer was not written back
  h.type_text("1");
  feed(state, h.frame(input(state)));
  EXPECT_EQ(state, "xyz1");
  // Cleared by the application: the input shows nothing and takes new text.
  state.clear();
  feed(state, h.frame(input(state)));
  h.type_text("q");
  feed(state, h.frame(input(state)));
  EXPECT_EQ(state, "q");
}

// A key in every frame: the state then always carries the text sent one
// frame before, which must not be taken for the application's own change.
TEST(TextInput, TypingInEveryFrameKeepsEveryKey) {
  Headless h({400, 200});
  std::string state;
  h.ops().focus("query");
  for (int i = 0; i < 3; ++i) feed(state, h.frame(input(state)));
  for (char c : std::string("split down")) {
    h.type_text(std::string(1, c));
    feed(state, h.frame(input(state)));
  }
  feed(state, h.frame(input(state)));
  EXPECT_EQ(state, "split down");
  // A real change by the application still wins.
  state = "other";
  feed(state, h.frame(input(state)));
  feed(state, h.frame(input(state)));
  EXPECT_EQ(state, "other");
}

TEST(TextInput, EnterSubmitsAndKeepsTheFocus) {
  Headless h({400, 200});
  std::string state = "run";
  h.ops().focus("query");
  for (int i = 0; i < 3; ++i) h.frame(input(state));
  ASSERT_TRUE(h.text_input_active());
  h.key(NamedKey::Enter, true);
  const auto out = h.frame(input(state));
  h.key(NamedKey::Enter, false);
  EXPECT_NE(std::find(out.begin(), out.end(), Msg{Submitted{}}), out.end());
  h.frame(input(state));
  h.frame(input(state));
  EXPECT_TRUE(h.text_input_active());
  h.type_text("s");
  feed(state, h.frame(input(state)));
  EXPECT_EQ(state, "runs");
}

TEST(TextInput, SelectAllRequestReplacesOnTyping) {
  Headless h({400, 200});
  std::string state = "old text";
  h.ops().focus("query");
  h.frame(input(state));
  h.frame(input(state));
  h.ops().select_all("query");
  h.frame(input(state));
  h.frame(input(state));
  h.type_text("n");
  feed(state, h.frame(input(state)));
  EXPECT_EQ(state, "n");
}

}  // namespace
}  // namespace brisklane::ui
