#pragma once
// The five colour themes: one constant row of colours per theme, and the
// process-wide index of the current theme that every style function, the
// toolkit theme, the viewer and the terminal painter read on every draw.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "settings/theme_id.hpp"

namespace brisklane::app {

using settings::kThemeCount;
using settings::ThemeId;

struct Color {
  float r = 0;
  float g = 0;
  float b = 0;
  float a = 1;
  friend bool operator==(const Color&, const Color&) = default;
};

struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline constexpr std::size_t kUiColorCount = 25;
inline constexpr std::size_t kTerminalColorCount = 21;
using TerminalColors = std::array<Rgb, kTerminalColorCount>;

// Interface colour slots. 0 to 9 colour the viewer's syntax highlighting,
// which names them by number; the rest serve the widget styles.
enum class UiSlot : std::uint8_t {
  Syntax0,
  Syntax1,
  Syntax2,
  Syntax3,
  Syntax4,
  Syntax5,
  Syntax6,
  Syntax7,
  Syntax8,
  Syntax9,
  Bg0,
  Bg1,
  Bg2,
  Bg3,
  Border,
  Selection,
  Text,
  TextDim,
  TextFaint,
  Accent,
  Green,
  Purple,
  Yellow,
  Red,
  AccentDark,
};

// Terminal colour entries: the 16 ANSI colours, then the defaults.
enum class TermSlot : std::uint8_t {
  Ansi0,
  Ansi1,
  Ansi2,
  Ansi3,
  Ansi4,
  Ansi5,
  Ansi6,
  Ansi7,
  Ansi8,
  Ansi9,
  Ansi10,
  Ansi11,
  Ansi12,
  Ansi13,
  Ansi14,
  Ansi15,
  Foreground,
  Background,
  Cursor,
  SelectionBackground,
  SelectionText,
};

struct ThemePalette {
  std::array<Color, kUiColorCount> ui;
  TerminalColors terminal;
  ThemeId id;

  constexpr const Color& operator[](UiSlot s) const { return ui[static_cast<std::size_t>(s)]; }
  constexpr const Rgb& operator[](TermSlot s) const {
    return terminal[static_cast<std::size_t>(s)];
  }
};

// Names of the toolkit theme and the palette entries, in id order.
inline constexpr std::array<std::string_view, kThemeCount> kThemeDisplayNames = {
    "Midnight", "Graphite", "Arctic", "Cyber", "High Contrast"};

// The constant table, one row per theme in id order.
const std::array<ThemePalette, kThemeCount>& theme_palettes();
const ThemePalette& palette_of(ThemeId id);

// The current theme; Midnight until a theme is applied. Written only by the
// theme switch, read by every draw.
ThemeId current_theme();
void set_current_theme(ThemeId id);
const ThemePalette& current_palette();

}  // namespace brisklane::app
