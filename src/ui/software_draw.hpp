#pragma once

// The software back end's drawing of the toolkit's draw lists.
//
// SDL's software renderer sends every triangle through a general
// rasteriser: one window-sized rectangle costs about 6 ms, a screen of
// glyphs about 8 ms. Nearly all of a frame is axis-aligned quads, solid or a
// glyph copied texel for texel; those are blended straight into the target
// surface here, and only the other triangles (rounded corners, lines,
// scaled images) go to SDL, in their order.

#include <SDL.h>
#include <imgui.h>

#include <cstdint>
#include <functional>

namespace brisklane::ui {

// A texture's pixels as drawn: RGBA8, straight alpha, `width` pixels a row.
struct TexturePixels {
  const std::uint8_t* rgba = nullptr;
  int width = 0;
  int height = 0;
};

// The pixels behind a texture id; empty for a texture whose pixels are not
// at hand (its quads go to SDL).
using TextureSource = std::function<TexturePixels(ImTextureID)>;

// What a quad drawn here is.
enum class QuadKind { None, Solid, Copy };

struct Quad {
  QuadKind kind = QuadKind::None;
  int x = 0, y = 0, width = 0, height = 0;  // on the target
  int u = 0, v = 0;                         // the first texel, for a copy
  ImU32 color = 0;
};

// Reads the six indices at `idx` as a quad the direct path draws the same
// as the rasteriser would, or `QuadKind::None`.
Quad classify_quad(const ImDrawVert* vertices, const ImDrawIdx* idx, const TexturePixels& texture);

// Draws `data` into `target` (the surface `renderer` draws into), with the
// renderer taking what the direct path does not. False when the target's
// format is not one the direct path writes (four bytes a pixel, channels at
// bits 0, 8 and 16): then nothing was drawn.
bool draw_software(SDL_Renderer* renderer, SDL_Surface* target, ImDrawData* data,
                   const TextureSource& textures);

}  // namespace brisklane::ui
