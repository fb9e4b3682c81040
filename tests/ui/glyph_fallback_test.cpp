#include <gtest/gtest.h>

#include "ui/font_fallback.hpp"

namespace brisklane::ui {
namespace {

// These use the fonts installed on the machine (Noto CJK, Noto Color Emoji,
// DejaVu), which the install script provides.

TEST(FontFallback, FindsInstalledFontsByCodePoint) {
  FontFallback fb;
  struct Case {
    char32_t cp;
    const char* family_part;  // nullptr: no font has it
    bool color;
  };
  const Case cases[] = {
      {0x4E2D, "CJK", false},      // 中
      {0xD55C, "CJK", false},      // 한
      {0x1F600, "Emoji", true},    // 😀, above U+FFFF
      {0x1F1E9, "Emoji", true},    // regional indicator
      {0x10FFFD, nullptr, false},  // private use, in no font
  };
  for (const auto& c : cases) {
    const auto id = fb.find(c.cp, false, false);
    if (!c.family_part) {
      EXPECT_FALSE(id) << std::hex << static_cast<unsigned>(c.cp);
      continue;
    }
    ASSERT_TRUE(id) << std::hex << static_cast<unsigned>(c.cp);
    const FallbackFont& f = fb.font(*id);
    EXPECT_NE(f.family.find(c.family_part), std::string::npos) << f.family;
    EXPECT_EQ(f.color, c.color) << f.family;
    EXPECT_FALSE(f.path.empty());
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

TEST(FontFallback, BoldFindsABoldFaceWhenInstalled) {
  FontFallback fb;
  const auto id = fb.find(0x4E2D, true, false);
  ASSERT_TRUE(id);
  EXPECT_TRUE(fb.font(*id).bold) << fb.font(*id).path;
  const auto regular = fb.find(0x4E2D, false, false);
  ASSERT_TRUE(regular);
  EXPECT_FALSE(fb.font(*regular).bold);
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
