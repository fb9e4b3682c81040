#pragma once
// The glyph atlas's GPU texture on each back end: GL (glTexSubImage2D) and
// SDL's renderer, the software fallback (SDL_UpdateTexture). `id()` is the
// texture as the toolkit's draw lists name it.
//
// Main thread only, with the back end's context current.

#include <memory>

#include "ui/glyph_atlas.hpp"

struct SDL_Renderer;

namespace brisklane::ui {

class GlyphTexture : public AtlasUploader {
 public:
  // The toolkit's texture id; null until the first successful resize.
  virtual void* id() const = 0;
};

// Needs a current OpenGL 3 context; null when its entry points are missing.
std::unique_ptr<GlyphTexture> make_gl_glyph_texture();

std::unique_ptr<GlyphTexture> make_sdl_glyph_texture(SDL_Renderer* renderer);

}  // namespace brisklane::ui
