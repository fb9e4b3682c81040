#include "app/style/theme.hpp"

#include <atomic>

namespace brisklane::app {
namespace {

// Interface colours are the bytes divided by 255, alpha opaque.
constexpr Color ui(std::uint32_t hex) {
  return Color{static_cast<float>((hex >> 16) & 0xFF) / 255.0f,
               static_cast<float>((hex >> 8) & 0xFF) / 255.0f,
               static_cast<float>(hex & 0xFF) / 255.0f, 1.0f};
}

constexpr Rgb rgb(std::uint32_t hex) {
  return Rgb{static_cast<std::uint8_t>((hex >> 16) & 0xFF),
             static_cast<std::uint8_t>((hex >> 8) & 0xFF), static_cast<std::uint8_t>(hex & 0xFF)};
}

// Generated from the theme table; one row per theme in id order.
constexpr std::array<ThemePalette, kThemeCount> kPalettes = {{
    // Midnight
    ThemePalette{
        {{
            ui(0xd6deeb),  // syntax_0
            ui(0x6b7890),  // syntax_1
            ui(0x55e6b5),  // syntax_2
            ui(0xf5c978),  // syntax_3
            ui(0xa78bfa),  // syntax_4
            ui(0xc9d3e3),  // syntax_5
            ui(0x4dd8e8),  // syntax_6
            ui(0x7cc4fa),  // syntax_7
            ui(0xf08080),  // syntax_8
            ui(0xe6b8a2),  // syntax_9
            ui(0x090d14),  // bg_0
            ui(0x111827),  // bg_1
            ui(0x172132),  // bg_2
            ui(0x202c40),  // bg_3
            ui(0x253247),  // border
            ui(0x2b4466),  // selection
            ui(0xd6deeb),  // text
            ui(0x8b98ad),  // text_dim
            ui(0x5f6b80),  // text_faint
            ui(0x4dd8e8),  // accent
            ui(0x55e6b5),  // green
            ui(0xa78bfa),  // purple
            ui(0xf5c978),  // yellow
            ui(0xf08080),  // red
            ui(0x26a6b6),  // accent_dark
        }},
        {{
            rgb(0x202c40),  // ansi_0
            rgb(0xf08080),  // ansi_1
            rgb(0x55e6b5),  // ansi_2
            rgb(0xf5c978),  // ansi_3
            rgb(0x3b6fd8),  // ansi_4
            rgb(0xa78bfa),  // ansi_5
            rgb(0x4dd8e8),  // ansi_6
            rgb(0xc8d3e3),  // ansi_7
            rgb(0x5b6b85),  // ansi_8
            rgb(0xff9e9e),  // ansi_9
            rgb(0x7df0c8),  // ansi_10
            rgb(0xffdda0),  // ansi_11
            rgb(0x93c1ff),  // ansi_12
            rgb(0xc4b2ff),  // ansi_13
            rgb(0x82e8f2),  // ansi_14
            rgb(0xf2f6fb),  // ansi_15
            rgb(0xd6deeb),  // foreground
            rgb(0x090d14),  // background
            rgb(0x4dd8e8),  // cursor
            rgb(0x2b4466),  // selection_background
            rgb(0xf2f6fb),  // selection_text
        }},
        ThemeId::Midnight,
    },
    // Graphite
    ThemePalette{
        {{
            ui(0xdcdfe4),  // syntax_0
            ui(0x7a818c),  // syntax_1
            ui(0x6fd1a6),  // syntax_2
            ui(0xe2be7e),  // syntax_3
            ui(0xae9ceb),  // syntax_4
            ui(0xc3c8cf),  // syntax_5
            ui(0x5ec4d1),  // syntax_6
            ui(0x86b5e8),  // syntax_7
            ui(0xe88e89),  // syntax_8
            ui(0xddb6a0),  // syntax_9
            ui(0x141619),  // bg_0
            ui(0x1b1e22),  // bg_1
            ui(0x22262b),  // bg_2
            ui(0x2c3137),  // bg_3
            ui(0x353b42),  // border
            ui(0x3a4553),  // selection
            ui(0xdcdfe4),  // text
            ui(0x9ba1ab),  // text_dim
            ui(0x6a717b),  // text_faint
            ui(0x5ec4d1),  // accent
            ui(0x6fd1a6),  // green
            ui(0xae9ceb),  // purple
            ui(0xe2be7e),  // yellow
            ui(0xe88e89),  // red
            ui(0x3199a6),  // accent_dark
        }},
        {{
            rgb(0x2c3137),  // ansi_0
            rgb(0xe88e89),  // ansi_1
            rgb(0x6fd1a6),  // ansi_2
            rgb(0xe2be7e),  // ansi_3
            rgb(0x4a72c4),  // ansi_4
            rgb(0xae9ceb),  // ansi_5
            rgb(0x5ec4d1),  // ansi_6
            rgb(0xc9cdd4),  // ansi_7
            rgb(0x60676f),  // ansi_8
            rgb(0xf4a9a5),  // ansi_9
            rgb(0x91e2bf),  // ansi_10
            rgb(0xefd2a0),  // ansi_11
            rgb(0x97b8f2),  // ansi_12
            rgb(0xc8bcf5),  // ansi_13
            rgb(0x8dd8e1),  // ansi_14
            rgb(0xf2f3f5),  // ansi_15
            rgb(0xdcdfe4),  // foreground
            rgb(0x141619),  // background
            rgb(0x5ec4d1),  // cursor
            rgb(0x3a4553),  // selection_background
            rgb(0xf2f3f5),  // selection_text
        }},
        ThemeId::Graphite,
    },
    // Arctic
    ThemePalette{
        {{
            ui(0x1b2431),  // syntax_0
            ui(0x687487),  // syntax_1
            ui(0x0a7a53),  // syntax_2
            ui(0x8a5800),  // syntax_3
            ui(0x6548c4),  // syntax_4
            ui(0x3a4557),  // syntax_5
            ui(0x006d7c),  // syntax_6
            ui(0x2456c2),  // syntax_7
            ui(0xbf3732),  // syntax_8
            ui(0x974c2b),  // syntax_9
            ui(0xf7f9fc),  // bg_0
            ui(0xecf0f5),  // bg_1
            ui(0xffffff),  // bg_2
            ui(0xe2e8f0),  // bg_3
            ui(0xc9d2de),  // border
            ui(0xc7dcf4),  // selection
            ui(0x1b2431),  // text
            ui(0x4e5a6b),  // text_dim
            ui(0x8a94a3),  // text_faint
            ui(0x007a8a),  // accent
            ui(0x0a7a53),  // green
            ui(0x6548c4),  // purple
            ui(0x8a5800),  // yellow
            ui(0xbf3732),  // red
            ui(0x1c8e9c),  // accent_dark
        }},
        {{
            rgb(0x1b2431),  // ansi_0
            rgb(0xbf3732),  // ansi_1
            rgb(0x0a7a53),  // ansi_2
            rgb(0x8a5800),  // ansi_3
            rgb(0x2456c2),  // ansi_4
            rgb(0x7a3fb0),  // ansi_5
            rgb(0x007a8a),  // ansi_6
            rgb(0x66707f),  // ansi_7
            rgb(0x4e5a6b),  // ansi_8
            rgb(0xd14c47),  // ansi_9
            rgb(0x138a60),  // ansi_10
            rgb(0x9e6600),  // ansi_11
            rgb(0x3a6bd9),  // ansi_12
            rgb(0x8e52c8),  // ansi_13
            rgb(0x0a8c9e),  // ansi_14
            rgb(0x7e8898),  // ansi_15
            rgb(0x1b2431),  // foreground
            rgb(0xf7f9fc),  // background
            rgb(0x007a8a),  // cursor
            rgb(0xc7dcf4),  // selection_background
            rgb(0x1b2431),  // selection_text
        }},
        ThemeId::Arctic,
    },
    // Cyber
    ThemePalette{
        {{
            ui(0xece6ff),  // syntax_0
            ui(0x7f74a8),  // syntax_1
            ui(0x2ef2a0),  // syntax_2
            ui(0xffd15c),  // syntax_3
            ui(0xff6ad5),  // syntax_4
            ui(0xcfc6ec),  // syntax_5
            ui(0x00e0f5),  // syntax_6
            ui(0x9c9cff),  // syntax_7
            ui(0xff5d8f),  // syntax_8
            ui(0xffb48a),  // syntax_9
            ui(0x0a0714),  // bg_0
            ui(0x110c20),  // bg_1
            ui(0x18122c),  // bg_2
            ui(0x231b3e),  // bg_3
            ui(0x2f2552),  // border
            ui(0x3d2c73),  // selection
            ui(0xece6ff),  // text
            ui(0xa99ecc),  // text_dim
            ui(0x6f6596),  // text_faint
            ui(0x00e0f5),  // accent
            ui(0x2ef2a0),  // green
            ui(0xc77dff),  // purple
            ui(0xffd15c),  // yellow
            ui(0xff5d8f),  // red
            ui(0x00a8bb),  // accent_dark
        }},
        {{
            rgb(0x231b3e),  // ansi_0
            rgb(0xff5d8f),  // ansi_1
            rgb(0x2ef2a0),  // ansi_2
            rgb(0xffd15c),  // ansi_3
            rgb(0x5552e0),  // ansi_4
            rgb(0xc77dff),  // ansi_5
            rgb(0x00e0f5),  // ansi_6
            rgb(0xd3cbee),  // ansi_7
            rgb(0x6b5f96),  // ansi_8
            rgb(0xff8ab0),  // ansi_9
            rgb(0x7df8c4),  // ansi_10
            rgb(0xffe08f),  // ansi_11
            rgb(0x9c9cff),  // ansi_12
            rgb(0xdca8ff),  // ansi_13
            rgb(0x6cf0fa),  // ansi_14
            rgb(0xf7f4ff),  // ansi_15
            rgb(0xece6ff),  // foreground
            rgb(0x0a0714),  // background
            rgb(0x00e0f5),  // cursor
            rgb(0x3d2c73),  // selection_background
            rgb(0xf7f4ff),  // selection_text
        }},
        ThemeId::Cyber,
    },
    // HighContrast
    ThemePalette{
        {{
            ui(0xffffff),  // syntax_0
            ui(0xb4b4b4),  // syntax_1
            ui(0x4dff9a),  // syntax_2
            ui(0xffd84d),  // syntax_3
            ui(0xd0b0ff),  // syntax_4
            ui(0xe6e6e6),  // syntax_5
            ui(0x33e6ff),  // syntax_6
            ui(0x8cb4ff),  // syntax_7
            ui(0xff7a7a),  // syntax_8
            ui(0xffb48a),  // syntax_9
            ui(0x000000),  // bg_0
            ui(0x0a0a0a),  // bg_1
            ui(0x111111),  // bg_2
            ui(0x1f1f1f),  // bg_3
            ui(0x9a9a9a),  // border
            ui(0x0f4c9e),  // selection
            ui(0xffffff),  // text
            ui(0xd4d4d4),  // text_dim
            ui(0x9a9a9a),  // text_faint
            ui(0x33e6ff),  // accent
            ui(0x4dff9a),  // green
            ui(0xd0b0ff),  // purple
            ui(0xffd84d),  // yellow
            ui(0xff7a7a),  // red
            ui(0x00cde6),  // accent_dark
        }},
        {{
            rgb(0x000000),  // ansi_0
            rgb(0xff6b6b),  // ansi_1
            rgb(0x4dff9a),  // ansi_2
            rgb(0xffe34d),  // ansi_3
            rgb(0x2f5fd0),  // ansi_4
            rgb(0xe08cff),  // ansi_5
            rgb(0x33e6ff),  // ansi_6
            rgb(0xe6e6e6),  // ansi_7
            rgb(0x8c8c8c),  // ansi_8
            rgb(0xff9a9a),  // ansi_9
            rgb(0x8cffbe),  // ansi_10
            rgb(0xfff08c),  // ansi_11
            rgb(0x8cb4ff),  // ansi_12
            rgb(0xf0b8ff),  // ansi_13
            rgb(0x8cf2ff),  // ansi_14
            rgb(0xffffff),  // ansi_15
            rgb(0xffffff),  // foreground
            rgb(0x000000),  // background
            rgb(0xffd84d),  // cursor
            rgb(0x0f4c9e),  // selection_background
            rgb(0xffffff),  // selection_text
        }},
        ThemeId::HighContrast,
    },
}};
static_assert(kPalettes[0].id == ThemeId::Midnight && kPalettes[4].id == ThemeId::HighContrast);

std::atomic<std::uint8_t> g_current{0};

}  // namespace

const std::array<ThemePalette, kThemeCount>& theme_palettes() {
  return kPalettes;
}

const ThemePalette& palette_of(ThemeId id) {
  auto i = static_cast<std::size_t>(id);
  return kPalettes[i < kThemeCount ? i : 0];
}

ThemeId current_theme() {
  return static_cast<ThemeId>(g_current.load(std::memory_order_relaxed));
}

void set_current_theme(ThemeId id) {
  auto i = static_cast<std::uint8_t>(id);
  g_current.store(i < kThemeCount ? i : 0, std::memory_order_relaxed);
}

const ThemePalette& current_palette() {
  return palette_of(current_theme());
}

}  // namespace brisklane::app
