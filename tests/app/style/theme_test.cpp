/*
 * Compares the theme tables with hex values written out here and checks how the current theme is
 * switched. Interface slots hold float colours and terminal slots hold bytes, so the helpers bring
 * both to bytes before they meet the same kind of hex value. The current theme is set and read
 * without an App, so the choice is shared by the whole process: the last test expects Midnight at
 * its start and leaves it set at its end.
 */
#include "app/style/theme.hpp"

#include <gtest/gtest.h>

namespace brisklane::app {
namespace {

// Each cast keeps the low eight bits of the shifted value, so 0xd6deeb gives 0xd6, 0xde and 0xeb.
constexpr Rgb rgb(std::uint32_t hex) {
  return Rgb{static_cast<std::uint8_t>(hex >> 16), static_cast<std::uint8_t>(hex >> 8),
             static_cast<std::uint8_t>(hex)};
}

// The float colour's bytes, as the table gives them.
Rgb bytes(const Color& c) {
  // The cast truncates, so half is added first to round to the nearest byte: a product of 239.9999
  // still gives 240. The input must lie between 0 and 1.
  auto b = [](float f) { return static_cast<std::uint8_t>(f * 255.0f + 0.5f); };
  return Rgb{b(c.r), b(c.g), b(c.b)};
}

// Weighs the stored values as they are, with no gamma step, which is enough to tell the lighter of
// two colours.
float luminance(const Color& c) {
  return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

TEST(ThemePalette, SpotChecksAgainstTheTable) {
  struct UiCase {
    ThemeId theme;
    UiSlot slot;
    std::uint32_t hex;
  };
  const UiCase ui_cases[] = {
      {ThemeId::Midnight, UiSlot::Syntax0, 0xd6deeb},
      {ThemeId::Midnight, UiSlot::Bg0, 0x090d14},
      {ThemeId::Graphite, UiSlot::Border, 0x353b42},
      {ThemeId::Arctic, UiSlot::Bg2, 0xffffff},
      {ThemeId::Arctic, UiSlot::Syntax6, 0x006d7c},
      {ThemeId::Arctic, UiSlot::Accent, 0x007a8a},
      {ThemeId::Cyber, UiSlot::Syntax4, 0xff6ad5},
      {ThemeId::Cyber, UiSlot::Purple, 0xc77dff},
      {ThemeId::HighContrast, UiSlot::Selection, 0x0f4c9e},
      {ThemeId::HighContrast, UiSlot::AccentDark, 0x00cde6},
  };
  for (const auto& c : ui_cases) {
    const Color& got = palette_of(c.theme)[c.slot];
    EXPECT_EQ(bytes(got), rgb(c.hex)) << int(c.theme) << " slot " << int(c.slot);
    // The hex values carry no alpha, so opacity is checked on its own.
    EXPECT_EQ(got.a, 1.0f);
  }
  struct TermCase {
    ThemeId theme;
    TermSlot slot;
    std::uint32_t hex;
  };
  const TermCase term_cases[] = {
      {ThemeId::Midnight, TermSlot::Ansi0, 0x202c40},
      {ThemeId::Midnight, TermSlot::SelectionText, 0xf2f6fb},
      {ThemeId::Graphite, TermSlot::Ansi12, 0x97b8f2},
      {ThemeId::Arctic, TermSlot::Ansi5, 0x7a3fb0},
      {ThemeId::Arctic, TermSlot::Background, 0xf7f9fc},
      {ThemeId::Cyber, TermSlot::Ansi4, 0x5552e0},
      {ThemeId::HighContrast, TermSlot::Ansi1, 0xff6b6b},
      {ThemeId::HighContrast, TermSlot::Cursor, 0xffd84d},
  };
  for (const auto& c : term_cases)
    EXPECT_EQ(palette_of(c.theme)[c.slot], rgb(c.hex)) << int(c.theme) << " entry " << int(c.slot);
}

TEST(ThemePalette, FloatsAreBytesOver255) {
  const Color& c = palette_of(ThemeId::Midnight)[UiSlot::Red];  // #f08080
  EXPECT_FLOAT_EQ(c.r, 240.0f / 255.0f);
  EXPECT_FLOAT_EQ(c.g, 128.0f / 255.0f);
  EXPECT_FLOAT_EQ(c.b, 128.0f / 255.0f);
}

TEST(ThemePalette, RowsKnowTheirIdAndOnlyArcticIsLight) {
  const auto& rows = theme_palettes();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // A row moved out of the enum's order fails here.
    EXPECT_EQ(static_cast<std::size_t>(rows[i].id), i);
    // A theme counts as light when its background is brighter than its text.
    bool light = luminance(rows[i][UiSlot::Bg0]) > luminance(rows[i][UiSlot::Text]);
    EXPECT_EQ(light, rows[i].id == ThemeId::Arctic) << i;
    // The terminal defaults match the interface's background and text.
    EXPECT_EQ(rows[i][TermSlot::Background], bytes(rows[i][UiSlot::Bg0]));
    EXPECT_EQ(rows[i][TermSlot::Foreground], bytes(rows[i][UiSlot::Text]));
  }
}

TEST(ThemePalette, DisplayNames) {
  EXPECT_EQ(kThemeDisplayNames[0], "Midnight");
  EXPECT_EQ(kThemeDisplayNames[2], "Arctic");
  EXPECT_EQ(kThemeDisplayNames[4], "High Contrast");
}

TEST(CurrentTheme, StartsAtMidnightAndSwitches) {
  EXPECT_EQ(current_theme(), ThemeId::Midnight);
  EXPECT_EQ(current_palette().id, ThemeId::Midnight);
  set_current_theme(ThemeId::Cyber);
  EXPECT_EQ(current_palette().id, ThemeId::Cyber);
  EXPECT_EQ(current_palette()[UiSlot::Bg0], palette_of(ThemeId::Cyber)[UiSlot::Bg0]);
  // An out-of-range id falls back to the first theme rather than reading past the table.
  set_current_theme(static_cast<ThemeId>(9));
  // Cyber was current just before, so Midnight shows that the bad id was replaced, not ignored.
  EXPECT_EQ(current_theme(), ThemeId::Midnight);
}

}  // namespace
}  // namespace brisklane::app
