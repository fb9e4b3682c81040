#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <optional>

#include "ui/font_fallback.hpp"

namespace brisklane::ui {
namespace {

// These use the fonts installed on the machine (Noto CJK, Noto Color Emoji,
// DejaVu), which the install script provides. Which family fontconfig prefers
// differs between machines (another CJK font may win), so the tests ask what
// matters: the face found has the character, in the style asked for.

// What FreeType itself says of a face: does it map `cp`, and is it bold.
struct FaceFacts {
  bool has_char = false;
  bool bold = false;
};
std::optional<FaceFacts> face_facts(const FallbackFont& f, char32_t cp) {
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) != 0) return std::nullopt;
  FT_Face face = nullptr;
  std::optional<FaceFacts> out;
  if (FT_New_Face(lib, f.path.c_str(), f.index, &face) == 0) {
    out =
        FaceFacts{FT_Get_Char_Index(face, cp) != 0, (face->style_flags & FT_STYLE_FLAG_BOLD) != 0};
    FT_Done_Face(face);
  }
  FT_Done_FreeType(lib);
  return out;
}

TEST(FontFallback, FindsInstalledFontsByCodePoint) {
  FontFallback fb;
  struct Case {
    char32_t cp;
    bool found;
    bool color;
  };
  const Case cases[] = {
      {0x4E2D, true, false},     // 中
      {0xD55C, true, false},     // 한
      {0x1F600, true, true},     // 😀, above U+FFFF
      {0x1F1E9, true, true},     // regional indicator
      {0x10FFFD, false, false},  // private use, in no font
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << static_cast<unsigned>(c.cp));
    const auto id = fb.find(c.cp, false, false);
    ASSERT_EQ(id.has_value(), c.found);
    if (!id) continue;
    const FallbackFont& f = fb.font(*id);
    EXPECT_EQ(f.color, c.color) << f.family;
    const auto facts = face_facts(f, c.cp);
    ASSERT_TRUE(facts) << f.path;
    EXPECT_TRUE(facts->has_char) << f.family;
  }
}

TEST(FontFallback, AsksFontconfigOncePerCodePoint) {
  FontFallback fb;
  ASSERT_TRUE(fb.find(0x4E2D, false, false));
  const auto after_first = fb.queries();
  EXPECT_GE(after_first, 1u);
  // The same code point, and another one the font already found has.
  EXPECT_EQ(fb.find(0x4E2D, false, false), fb.find(0x6587, false, false));
  EXPECT_EQ(fb.queries(), after_first);
  // A miss is remembered too.
  EXPECT_FALSE(fb.find(0x10FFFD, false, false));
  const auto after_miss = fb.queries();
  EXPECT_FALSE(fb.find(0x10FFFD, false, false));
  EXPECT_EQ(fb.queries(), after_miss);
  // Styles are looked up on their own.
  ASSERT_TRUE(fb.find(0x4E2D, true, false));
  EXPECT_GT(fb.queries(), after_miss);
}

// A face's `bold` decides whether the glyph cache thickens its glyphs, so it
// must say what the face is: a bold face found for bold (Noto CJK Bold), or a
// regular one where the machine prefers a family without bold.
TEST(FontFallback, BoldSaysWhetherTheFaceIsBold) {
  FontFallback fb;
  for (bool bold : {true, false}) {
    const auto id = fb.find(0x4E2D, bold, false);
    ASSERT_TRUE(id);
    const FallbackFont& f = fb.font(*id);
    const auto facts = face_facts(f, 0x4E2D);
    ASSERT_TRUE(facts) << f.path;
    EXPECT_TRUE(facts->has_char) << f.family;
    EXPECT_EQ(f.bold, facts->bold) << f.family;
  }
}

TEST(FontFallback, EmojiPreferColourOverMonochromeCoverage) {
  FontFallback fb;
  // A monochrome font that has some emoji is found first for a symbol...
  ASSERT_TRUE(fb.find(0x2603, false, false));
  // ...yet emoji still come from the colour font.
  const auto id = fb.find(0x1F600, false, false);
  ASSERT_TRUE(id);
  EXPECT_TRUE(fb.font(*id).color);
}

TEST(FontFallback, TextSymbolsKeepTheirTextLookAfterEmoji) {
  FontFallback fb;
  ASSERT_TRUE(fb.find(0x1F600, false, false));
  // The colour font also carries U+2764, but a text font has it too.
  const auto heart = fb.find(0x2764, false, false);
  ASSERT_TRUE(heart);
  EXPECT_FALSE(fb.font(*heart).color) << fb.font(*heart).family;
  // What only the colour font has still comes from it.
  const auto check = fb.find(0x2705, false, false);
  ASSERT_TRUE(check);
  EXPECT_TRUE(fb.font(*check).color);
}

TEST(FontFallback, EmojiPresentationAsksForColour) {
  FontFallback fb;
  const auto text = fb.find(0x2764, false, false);
  const auto emoji = fb.find(0x2764, false, false, true);
  ASSERT_TRUE(text && emoji);
  EXPECT_FALSE(fb.font(*text).color);
  EXPECT_TRUE(fb.font(*emoji).color);
}

}  // namespace
}  // namespace brisklane::ui
