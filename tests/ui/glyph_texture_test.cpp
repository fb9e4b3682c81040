/*
 * Checks that glyphs packed into the cache's atlas arrive unchanged in a renderer's texture. The
 * software tests draw quads from that texture onto a memory surface and inspect the resulting
 * pixels, while the GL test reads the texture back and compares it with the atlas byte by byte.
 * Both follow the same order: ask the cache for a glyph, upload, then use the texture id, because
 * the upload is what carries new atlas pixels across. Further uploads after the first cover
 * partial updates, atlas growth and an atlas that has been cleared.
 */
#include "ui/glyph_texture.hpp"

#include <SDL.h>
#include <SDL_opengl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "ui/glyph_cache.hpp"

namespace brisklane::ui {
namespace {

struct Rgba {
  std::uint8_t r, g, b, a;
};

// Draws a solid quad from the atlas's white block and a glyph quad with the
// software renderer, as the painter will, and reads the result back.
class SoftwareTarget {
 public:
  // RGBA32 names a byte order, not a packed integer layout, so at() can read r, g, b, a from
  // consecutive bytes on either endianness.
  SoftwareTarget(int w, int h)
      : surface_(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32)),
        renderer_(surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr) {}
  // The renderer draws into the surface, so it has to go first.
  ~SoftwareTarget() {
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
  }
  SDL_Renderer* renderer() const { return renderer_; }

  // Opaque black leaves red and blue at zero, so whatever green appears later comes from the glyph
  // quad.
  void clear() {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
  }
  void quad(void* texture, float x, float y, float w, float h, const UvRect& uv, SDL_Color c) {
    const SDL_Vertex v[4] = {{{x, y}, c, {uv.u0, uv.v0}},
                             {{x + w, y}, c, {uv.u1, uv.v0}},
                             {{x + w, y + h}, c, {uv.u1, uv.v1}},
                             {{x, y + h}, c, {uv.u0, uv.v1}}};
    // Two triangles share the diagonal from corner 0 (top left) to corner 2 (bottom right).
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    // A failed ASSERT returns from quad() alone; the caller carries on, with the failure recorded.
    ASSERT_EQ(SDL_RenderGeometry(renderer_, static_cast<SDL_Texture*>(texture), v, 4, idx, 6), 0)
        << SDL_GetError();
  }
  Rgba at(int x, int y) const {
    // SDL may still hold queued draw commands. Without the flush the surface could show the state
    // before the last quad.
    SDL_RenderFlush(renderer_);
    // Rows are pitch bytes apart, which can be more than width * 4.
    const auto* p =
        static_cast<const std::uint8_t*>(surface_->pixels) + y * surface_->pitch + x * 4;
    return {p[0], p[1], p[2], p[3]};
  }

 private:
  // Declared before renderer_ because members are initialised in this order and the renderer is
  // created from the surface.
  SDL_Surface* surface_;
  SDL_Renderer* renderer_;
};

void draw_and_check(SoftwareTarget& target, GlyphCache& cache, GlyphTexture& tex) {
  // Requested before the upload so that the glyph's pixels are in the atlas when it is copied.
  const Glyph g = cache.glyph('H', FontStyle::Regular, 24.0f);
  cache.upload(tex);
  ASSERT_NE(tex.id(), nullptr);
  target.clear();
  const auto& a = cache.atlas();
  // The four corners share one texture coordinate, so the whole quad samples a single white point
  // and the vertex colour comes out unaltered.
  const UvRect white{a.white_u(), a.white_v(), a.white_u(), a.white_v()};
  target.quad(tex.id(), 0, 0, 20, 32, white, {255, 0, 0, 255});
  // The baseline is at y = 30 and g.top is the distance from there up to the bitmap: a top of 17
  // would start the quad at y = 13.
  target.quad(tex.id(), 30, 30 - g.top, g.width, g.height, g.uv, {0, 255, 0, 255});
  // The solid quad is exactly the colour asked for.
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 20; ++x) {
      const Rgba p = target.at(x, y);
      ASSERT_EQ(p.r, 255);
      ASSERT_EQ(p.g, 0);
      ASSERT_EQ(p.b, 0);
    }
  }
  // The glyph is drawn in its colour and nowhere else.
  int lit = 0;
  // Starts at x = 20, just past the solid quad, and covers the rest of the 64 by 48 target.
  for (int y = 0; y < 48; ++y) {
    for (int x = 20; x < 64; ++x) {
      const Rgba p = target.at(x, y);
      EXPECT_EQ(p.r, 0);
      EXPECT_EQ(p.b, 0);
      // Antialiased edges give dim greens, so a pixel counts from just over half brightness.
      // Needing more than 20 of them rules out a blank or nearly blank glyph.
      if (p.g > 128) ++lit;
      const bool inside =
          x >= 30 && x < 30 + g.width && y >= 30 - g.top && y < 30 - g.top + g.height;
      if (!inside) {
        EXPECT_EQ(p.g, 0) << x << "," << y;
      }
    }
  }
  EXPECT_GT(lit, 20);
}

TEST(GlyphTexture, SoftwareRendererDrawsSolidAndGlyphQuads) {
  SoftwareTarget target(64, 48);
  ASSERT_NE(target.renderer(), nullptr) << SDL_GetError();
  auto cache = GlyphCache::create().cache;
  ASSERT_TRUE(cache);
  auto tex = make_sdl_glyph_texture(target.renderer());
  ASSERT_TRUE(tex);
  draw_and_check(target, *cache, *tex);
}

TEST(GlyphTexture, SoftwareTextureFollowsAtlasGrowthAndClears) {
  SoftwareTarget target(64, 48);
  ASSERT_NE(target.renderer(), nullptr) << SDL_GetError();
  GlyphCache::Options o;
  // Small limits let a modest number of 24 px glyphs force both the growth and the clear.
  o.atlas_initial = 64;
  o.atlas_max = 128;
  auto cache = GlyphCache::create(o).cache;
  auto tex = make_sdl_glyph_texture(target.renderer());
  draw_and_check(target, *cache, *tex);
  // Grow, then overflow, uploading along the way.
  for (char32_t cp = 0x4E00; cache->atlas().clears() == 0; ++cp) {
    // A new code point on each pass keeps adding glyphs until the atlas reports its first clear,
    // which ends the loop.
    cache->glyph(cp, FontStyle::Regular, 24.0f);
    cache->upload(*tex);
  }
  // Fetches 'H' again, so the coordinates match the atlas as it is after the clear and not those
  // of the first call.
  draw_and_check(target, *cache, *tex);
}

// The GL texture, when the machine can make an offscreen GL context.
TEST(GlyphTexture, GlTextureHoldsWhatTheAtlasHolds) {
  const char* previous = std::getenv("SDL_VIDEODRIVER");
  ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << SDL_GetError();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 2);
  SDL_Window* window =
      SDL_CreateWindow("glyphs", 0, 0, 32, 32, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  // Shared by the skip path and the normal end. The context goes before its window, and both
  // before the video subsystem.
  auto cleanup = [&] {
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (previous) {
      ::setenv("SDL_VIDEODRIVER", previous, 1);
    } else {
      ::unsetenv("SDL_VIDEODRIVER");
    }
  };
  if (!context) {
    // Copied first, since the SDL calls in cleanup() may overwrite the error text.
    const std::string why = SDL_GetError();
    cleanup();
    GTEST_SKIP() << "no offscreen GL context: " << why;
  }
  using GetTexImage = void(APIENTRY*)(GLenum, GLint, GLenum, GLenum, void*);
  using BindTexture = void(APIENTRY*)(GLenum, GLuint);
  auto get_tex_image = reinterpret_cast<GetTexImage>(SDL_GL_GetProcAddress("glGetTexImage"));
  auto bind = reinterpret_cast<BindTexture>(SDL_GL_GetProcAddress("glBindTexture"));
  {
    // The inner scope destroys the texture while the context still exists, as GL calls need a
    // current one.
    auto tex = make_gl_glyph_texture();
    ASSERT_TRUE(tex);
    auto cache = GlyphCache::create().cache;
    auto read_back = [&] {
      // glGetTexImage writes the whole of level 0, so the buffer relies on the texture having the
      // atlas's current size.
      std::vector<std::uint8_t> out(cache->atlas().pixels().size());
      // The id is a pointer-sized handle holding the GL texture name; going through uintptr_t
      // makes the narrowing to GLuint explicit.
      bind(GL_TEXTURE_2D, static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(tex->id())));
      get_tex_image(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
      bind(GL_TEXTURE_2D, 0);
      return out;
    };
    auto image = [&] {
      const auto pixels = cache->atlas().pixels();
      return std::vector<std::uint8_t>(pixels.begin(), pixels.end());
    };
    cache->glyph('a', FontStyle::Regular, 16.0f);
    cache->upload(*tex);  // creation and the whole image
    EXPECT_EQ(read_back(), image());
    // None of these was in the first upload, so the texture is now out of date.
    for (const char32_t cp : {U'b', U'中', U'😀'}) cache->glyph(cp, FontStyle::Regular, 16.0f);
    cache->upload(*tex);  // only the changed rectangles, rows spaced by the atlas width
    EXPECT_EQ(read_back(), image());
  }
  cleanup();
}

}  // namespace
}  // namespace brisklane::ui
