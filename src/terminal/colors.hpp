#pragma once
// The 21-colour terminal palette of a theme and how colour indices resolve
// through it. The theme itself belongs to the application; sessions receive
// its terminal colours as data.

#include <array>
#include <cstddef>
#include <cstdint>

#include "vt/cell.hpp"

namespace brisklane::terminal {

using vt::Rgb;

inline constexpr std::size_t kPaletteSize = 21;
// The 16 ANSI colours, then these entries.
inline constexpr std::size_t kPaletteForeground = 16;
inline constexpr std::size_t kPaletteBackground = 17;
inline constexpr std::size_t kPaletteCursor = 18;
inline constexpr std::size_t kPaletteSelectionBackground = 19;
inline constexpr std::size_t kPaletteSelectionText = 20;

using TerminalPalette = std::array<Rgb, kPaletteSize>;

// The terminal colours of the first theme, which a session gets until the
// application passes its own.
const TerminalPalette& default_terminal_palette();

// Each channel times 0.66, the fraction dropped.
Rgb dim_color(Rgb c);

// Index 0-268: the ANSI colours, the 6x6x6 cube, the grey ramp, then the
// named colours (foreground, background, cursor, the dim ANSI colours, bright
// and dim foreground). Larger indices give the foreground.
Rgb palette_color(const TerminalPalette& palette, std::uint16_t index);

}  // namespace brisklane::terminal
