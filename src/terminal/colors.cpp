/*
 * Holds the built-in palette and turns a colour index into RGB: low indices and the named colours
 * are looked up in the palette passed in, while the cube and grey ramp are computed and ignore the
 * theme.
 */
#include "terminal/colors.hpp"

namespace brisklane::terminal {

namespace {

constexpr Rgb hex(std::uint32_t v) {
  return Rgb{std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)};
}

constexpr TerminalPalette kMidnight = {
    hex(0x202c40), hex(0xf08080), hex(0x55e6b5), hex(0xf5c978), hex(0x3b6fd8), hex(0xa78bfa),
    hex(0x4dd8e8), hex(0xc8d3e3), hex(0x5b6b85), hex(0xff9e9e), hex(0x7df0c8), hex(0xffdda0),
    hex(0x93c1ff), hex(0xc4b2ff), hex(0x82e8f2), hex(0xf2f6fb), hex(0xd6deeb), hex(0x090d14),
    hex(0x4dd8e8), hex(0x2b4466), hex(0xf2f6fb),
};

// Channel levels for k from 0 to 5: 0, 95, 135, 175, 215, 255.
std::uint8_t cube_component(int k) {
  return k == 0 ? 0 : std::uint8_t(55 + 40 * k);
}

}  // namespace

const TerminalPalette& default_terminal_palette() {
  return kMidnight;
}

Rgb dim_color(Rgb c) {
  // Integer form of x * 0.66 with the fraction dropped; never above 255.
  auto dim = [](std::uint8_t x) { return std::uint8_t(unsigned(x) * 66u / 100u); };
  return Rgb{dim(c.r), dim(c.g), dim(c.b)};
}

Rgb palette_color(const TerminalPalette& palette, std::uint16_t index) {
  if (index < 16) return palette[index];
  if (index < 232) {
    // The offset is a base-6 number with red as its highest digit: index 208 gives n = 192, digits
    // 5, 2, 0, so (255, 135, 0).
    const int n = index - 16;
    return Rgb{cube_component(n / 36), cube_component((n / 6) % 6), cube_component(n % 6)};
  }
  if (index < 256) {
    // Runs from 8 at index 232 to 238 at index 255, so the cast loses nothing.
    const auto v = std::uint8_t(8 + 10 * (index - 232));
    return Rgb{v, v, v};
  }
  switch (index) {
    case 256:
      return palette[kPaletteForeground];
    case 257:
      return palette[kPaletteBackground];
    case 258:
      return palette[kPaletteCursor];
    case 267:
      return palette[15];
    case 268:
      return dim_color(palette[kPaletteForeground]);
    default:
      break;
  }
  if (index >= 259 && index <= 266) return dim_color(palette[index - 259]);
  return palette[kPaletteForeground];
}

}  // namespace brisklane::terminal
