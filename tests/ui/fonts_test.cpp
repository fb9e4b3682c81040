#include "ui/fonts.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "ui/headless.hpp"
#include "ui/paint.hpp"

namespace brisklane::ui {
namespace {

TEST(Fonts, EmbeddedBytesAreTheInstalledFiles) {
  const struct {
    FontFace face;
    const char* file;
  } cases[] = {
      {FontFace::Mono, "/usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-Regular.ttf"},
      {FontFace::MonoBold, "/usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-Bold.ttf"},
      {FontFace::MonoItalic, "/usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-Italic.ttf"},
      {FontFace::Ui, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
  };
  for (const auto& c : cases) {
    std::ifstream in(c.file, std::ios::binary);
    const std::vector<char> want((std::istreambuf_iterator<char>(in)), {});
    const auto got = font_bytes(c.face);
    ASSERT_EQ(got.size(), want.size()) << c.file;
    EXPECT_EQ(std::memcmp(got.data(), want.data(), want.size()), 0) << c.file;
  }
}

TEST(Fonts, MonoFacesAreMonospacedAndSymbolsAreCovered) {
  Headless h;
  const Size i = paint::measure_text(FontFace::Mono, 16, "iiii");
  const Size w = paint::measure_text(FontFace::Mono, 16, "WWWW");
  EXPECT_GT(i.width, 0);
  EXPECT_FLOAT_EQ(i.width, w.width);
  EXPECT_FLOAT_EQ(paint::measure_text(FontFace::MonoBold, 16, "ab").width,
                  paint::measure_text(FontFace::Mono, 16, "ab").width);
  // The interface face is proportional.
  EXPECT_LT(paint::measure_text(FontFace::Ui, 16, "iiii").width,
            paint::measure_text(FontFace::Ui, 16, "WWWW").width);
  // Symbols the interface uses have glyphs of their own (not the fallback box).
  ImFont* ui = ImGui::GetIO().Fonts->Fonts[0];
  for (ImWchar c : {0x2699, 0x21BB, 0x2387, 0x21C4, 0x2022, 0x2026, 0x2014, 0x2713, 0x25B6})
    EXPECT_NE(ui->FindGlyphNoFallback(c), nullptr) << std::hex << c;
  EXPECT_EQ(ui->FindGlyphNoFallback(0x4E00), nullptr);  // CJK is left to fallback faces
}

// Small labels come from a font made at their own size, not one scaled down
// from the default (which blurred them and faded an 11 px hyphen out).
TEST(Fonts, EachSizeIsDrawnFromTheClosestFontInTheAtlas) {
  Headless h;
  const struct {
    FontFace face;
    float asked, got;
  } cases[] = {
      {FontFace::Ui, 11, 11},   {FontFace::Ui, 11.4f, 11},    {FontFace::Ui, 13, 13},
      {FontFace::Ui, 17, 18},   {FontFace::Ui, 60, 24},       {FontFace::Ui, 2, 9},
      {FontFace::Ui, 10, 10},   {FontFace::Ui, 20, 20},       {FontFace::Mono, 13, 13},
      {FontFace::Mono, 15, 16}, {FontFace::MonoBold, 12, 16},
  };
  for (const auto& c : cases)
    EXPECT_EQ(face_font(c.face, c.asked)->FontSize, c.got) << int(c.face) << " " << c.asked;
  EXPECT_EQ(ImGui::GetIO().Fonts->Fonts[0], face_font(FontFace::Ui, kDefaultTextSize));
  // Text the small fonts lack comes from the full one, never as '?'.
  EXPECT_EQ(face_font(FontFace::Ui, 11, "Split Down \u2190")->FontSize, 11);
  // No font here has characters beyond 16 bits: no reason to leave the size.
  EXPECT_EQ(face_font(FontFace::Ui, 11, "build \U0001F600")->FontSize, 11);
  for (const char* text : {"\u0416\u0443\u043a", "\u03a9", "a \u2211 b"})
    EXPECT_EQ(face_font(FontFace::Ui, 11, text), full_face_font(FontFace::Ui)) << text;
}

// The atlas draws from the embedded files as they are, for every size: no
// copy of a file per font, and nothing of the binary freed when it is built
// again.
TEST(Fonts, TheAtlasReadsTheEmbeddedFilesWithoutOwningThem) {
  Headless h;
  for (const bool lazy : {false, true}) {
    const float first_frame[] = {12, 13};
    ASSERT_TRUE(load_fonts(kDefaultTextSize, lazy, first_frame));
    if (lazy) {
      face_font(FontFace::Mono, 11);  // wanted, then built with the rest
      ASSERT_TRUE(build_wanted_fonts());
    }
    const ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    ASSERT_GE(atlas->ConfigData.Size, 4);
    for (const ImFontConfig& c : atlas->ConfigData) {
      EXPECT_FALSE(c.FontDataOwnedByAtlas) << c.Name;
      bool embedded = false;
      for (FontFace face : {FontFace::Ui, FontFace::Mono, FontFace::MonoBold, FontFace::MonoItalic})
        embedded = embedded || c.FontData == font_bytes(face).data();
      EXPECT_TRUE(embedded) << c.Name;
    }
  }
  EXPECT_TRUE(load_fonts());
}

// Built lazily, the fonts the first frame draws with start with a small set
// of characters; text beyond it asks for the rest of the font's ranges (the
// default size's font has them all), and the same font then has them.
TEST(Fonts, FontsBuiltAtStartGainTheirOtherRangesWhenTextNeedsThem) {
  Headless h;
  const float first_frame[] = {12, 13};
  ASSERT_TRUE(load_fonts(kDefaultTextSize, true, first_frame));
  ImFont* full = full_face_font(FontFace::Ui);
  EXPECT_TRUE(fonts_wanted()) << "a text input asks for every range";
  ASSERT_TRUE(build_wanted_fonts());
  EXPECT_EQ(full_face_font(FontFace::Ui), full);
  EXPECT_FALSE(fonts_wanted());
  EXPECT_NE(full->FindGlyphNoFallback(0x0416), nullptr);

  const struct {
    float size;
    const char* text;
    bool wants_more;
    float drawn_from;  // once built
    ImWchar glyph;     // which that font then has
  } cases[] = {
      {16, "Split Down \u2014 \u25B6 \u2026 caf\u00e9", false, 16, 0x00e9},
      {16, "\u21BB \u2699", true, 16, 0x2699},
      {16, "\u0416\u0443\u043a", true, 16, 0x0416},
      {12, "Tab 1/1 \u00b7 1 pane", false, 12, 0x00b7},
      {12, "\u2387 main", true, 12, 0x2387},
      {12, "\u0416", true, 16, 0x0416},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(load_fonts(kDefaultTextSize, true, first_frame));
    ImFont* asked = face_font(FontFace::Ui, c.size, c.text);
    EXPECT_EQ(asked->FontSize, c.drawn_from) << c.text;
    EXPECT_EQ(fonts_wanted(), c.wants_more) << c.text;
    if (c.wants_more) {
      EXPECT_EQ(asked->FindGlyphNoFallback(c.glyph), nullptr) << c.text;
      ASSERT_TRUE(build_wanted_fonts());
    }
    ImFont* drawn = face_font(FontFace::Ui, c.size, c.text);
    EXPECT_FALSE(fonts_wanted()) << c.text;
    EXPECT_EQ(drawn->FontSize, c.drawn_from) << c.text;
    EXPECT_NE(drawn->FindGlyphNoFallback(c.glyph), nullptr) << c.text;
    if (c.drawn_from == c.size) {
      EXPECT_EQ(drawn, asked) << "the same font, widened: " << c.text;
    }
  }
  EXPECT_TRUE(load_fonts());
}

// A name that is not valid text shows U+FFFD where its bad bytes were, at
// every size a label or row uses, not the toolkit's "?".
TEST(Fonts, TheReplacementCharacterIsDrawnAsItself) {
  Headless h;
  const float first_frame[] = {12, 13};
  for (const bool lazy : {false, true}) {
    ASSERT_TRUE(load_fonts(kDefaultTextSize, lazy, first_frame));
    const struct {
      FontFace face;
      float size;
    } cases[] = {{FontFace::Ui, 11},  {FontFace::Ui, 12},   {FontFace::Ui, 13},
                 {FontFace::Ui, 16},  {FontFace::Mono, 12}, {FontFace::Mono, 13},
                 {FontFace::Mono, 16}};
    for (const auto& c : cases) {
      face_font(c.face, c.size, "bad\uFFFDname.txt");
      if (fonts_wanted()) {
        ASSERT_TRUE(build_wanted_fonts());
      }
      const ImFont* font = face_font(c.face, c.size, "bad\uFFFDname.txt");
      EXPECT_NE(font->FindGlyphNoFallback(0xFFFD), nullptr)
          << int(c.face) << " " << c.size << (lazy ? " lazy" : "");
    }
  }
  EXPECT_TRUE(load_fonts());
}

// Characters none of our faces has (a branch named 日本) come from an
// installed font, as in the terminal: merged into the fonts of every size,
// so a label draws them at its own size and never as '?'.
TEST(Fonts, CharactersNoFaceHasComeFromInstalledFonts) {
  Headless h;
  const char* text = "main \u65e5\u672c";
  const struct {
    FontFace face;
    float size;
  } cases[] = {{FontFace::Ui, 11}, {FontFace::Ui, 12}, {FontFace::Ui, 13}, {FontFace::Mono, 12}};
  for (const auto& c : cases) face_font(c.face, c.size, text);
  EXPECT_TRUE(fonts_wanted());
  ASSERT_TRUE(build_wanted_fonts());
  for (const auto& c : cases) {
    ImFont* f = face_font(c.face, c.size, text);
    EXPECT_FALSE(fonts_wanted()) << "each character is looked for once";
    EXPECT_EQ(f->FontSize, c.size);
    for (const ImWchar ch : {ImWchar(0x65e5), ImWchar(0x672c)})
      EXPECT_NE(f->FindGlyphNoFallback(ch), nullptr) << int(c.face) << " " << c.size;
  }
  // Every font of the atlas has them, at its size, and still its own characters.
  for (const ImFont* f : ImGui::GetIO().Fonts->Fonts) {
    const ImFontGlyph* g = f->FindGlyphNoFallback(0x65e5);
    ASSERT_NE(g, nullptr) << f->FontSize;
    // Drawn at the font's size (its em is about 0.7 of the toolkit's size).
    EXPECT_NEAR(g->AdvanceX, 0.7f * f->FontSize, 1.5f) << f->FontSize;
    EXPECT_NE(f->FindGlyphNoFallback('a'), nullptr) << f->FontSize;
  }
  // Built lazily: a size first asked for together with them has them too.
  const float first_frame[] = {12};
  ASSERT_TRUE(load_fonts(kDefaultTextSize, true, first_frame));
  face_font(FontFace::Ui, 13, text);
  ASSERT_TRUE(build_wanted_fonts());
  const ImFont* lazy = face_font(FontFace::Ui, 13, text);
  EXPECT_EQ(lazy->FontSize, 13);
  ASSERT_NE(lazy->FindGlyphNoFallback(0x65e5), nullptr);
  EXPECT_NEAR(lazy->FindGlyphNoFallback(0x65e5)->AdvanceX, 0.7f * 13, 1.5f);
  EXPECT_TRUE(load_fonts());
}

// A label's box holds its descenders, so a clip at the box (a column of
// lines) does not cut the underscores of the last line.
TEST(Fonts, TextBoxHoldsTheLastLinesDescenders) {
  Headless h;
  for (float size : {9.0f, 11.0f, 12.0f, 13.0f, 16.0f}) {
    const ImFont* font = face_font(FontFace::Ui, size, "a_g");
    const float scale = size / font->FontSize;
    const float bottom = std::max(font->FindGlyph('_')->Y1, font->FindGlyph('g')->Y1) * scale;
    EXPECT_GE(paint::measure_text(FontFace::Ui, size, "a_g").height, bottom) << size;
    EXPECT_GE(paint::measure_text(FontFace::Ui, size, "x\na_g").height, size + bottom) << size;
  }
}

}  // namespace
}  // namespace brisklane::ui
