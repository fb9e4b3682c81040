/*
 * Implements one texture interface twice, each object holding a single RGBA texture that `resize`
 * creates and `update` fills rectangle by rectangle. An update before the first successful
 * `resize` does nothing, and a successful `resize` gives up the old pixels, so what is still
 * needed must be sent again. Strides arrive in pixels: the GL side hands them on as a row length,
 * the SDL side turns them into bytes. The factories return null when the GL functions or the
 * renderer are missing.
 */
#include "ui/glyph_texture.hpp"

#include <SDL.h>
#include <SDL_opengl.h>

#include <cstdint>
#include <type_traits>

#include "log/log.hpp"

namespace brisklane::ui {
namespace {

constexpr const char* kLog = "brisklane::ui::glyphs";

// GL entry points loaded through SDL, as the rest of the runtime does.
struct GlApi {
  void(APIENTRY* GenTextures)(GLsizei, GLuint*) = nullptr;
  void(APIENTRY* DeleteTextures)(GLsizei, const GLuint*) = nullptr;
  void(APIENTRY* BindTexture)(GLenum, GLuint) = nullptr;
  void(APIENTRY* TexParameteri)(GLenum, GLenum, GLint) = nullptr;
  void(APIENTRY* TexImage2D)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum,
                             const void*) = nullptr;
  void(APIENTRY* TexSubImage2D)(GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum,
                                const void*) = nullptr;
  void(APIENTRY* PixelStorei)(GLenum, GLint) = nullptr;
  void(APIENTRY* GetIntegerv)(GLenum, GLint*) = nullptr;

  // Stops at the first name that does not resolve and leaves the later pointers null, so the table
  // may be used only after this returned true.
  bool load() {
    auto get = [](auto& fn, const char* name) {
      // `decltype(fn)` is a reference to the pointer; stripping it gives the cast the plain
      // function pointer type.
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(SDL_GL_GetProcAddress(name));
      return fn != nullptr;
    };
    return get(GenTextures, "glGenTextures") && get(DeleteTextures, "glDeleteTextures") &&
           get(BindTexture, "glBindTexture") && get(TexParameteri, "glTexParameteri") &&
           get(TexImage2D, "glTexImage2D") && get(TexSubImage2D, "glTexSubImage2D") &&
           get(PixelStorei, "glPixelStorei") && get(GetIntegerv, "glGetIntegerv");
  }
};

class GlTexture : public GlyphTexture {
 public:
  explicit GlTexture(const GlApi& gl) : gl_(gl) {}
  ~GlTexture() override {
    if (tex_) gl_.DeleteTextures(1, &tex_);
  }

  void* id() const override {
    // The pointer carries the GL name itself and is not an address: texture 7 becomes the pointer
    // value 7.
    return tex_ ? reinterpret_cast<void*>(static_cast<std::uintptr_t>(tex_)) : nullptr;
  }

  // The GL name outlives a resize, because only the storage under it is replaced; an id handed out
  // earlier stays good. The new pixels are undefined until `update` writes them.
  bool resize(int width, int height) override {
    if (!tex_) gl_.GenTextures(1, &tex_);
    if (!tex_) return false;
    Bound b(gl_, tex_);
    // GL's default minifying filter expects mipmaps, and with level 0 alone the texture would be
    // incomplete and not sample properly.
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   nullptr);
    return true;
  }

  void update(const AtlasRect& r, const std::uint8_t* pixels, int stride) override {
    if (!tex_) return;
    Bound b(gl_, tex_);
    // `pixels` is the rectangle's own first pixel inside a wider image. With a stride of 1024, a
    // rectangle 10 pixels wide reads 40 bytes and then steps 4096 to its next row. The unpack
    // settings belong to the whole context, so the old values are put back afterwards.
    GLint row_length = 0, alignment = 4;
    gl_.GetIntegerv(GL_UNPACK_ROW_LENGTH, &row_length);
    gl_.GetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    gl_.PixelStorei(GL_UNPACK_ROW_LENGTH, stride);
    gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl_.TexSubImage2D(GL_TEXTURE_2D, 0, r.x, r.y, r.width, r.height, GL_RGBA, GL_UNSIGNED_BYTE,
                      pixels);
    gl_.PixelStorei(GL_UNPACK_ROW_LENGTH, row_length);
    gl_.PixelStorei(GL_UNPACK_ALIGNMENT, alignment);
  }

 private:
  // Binds the texture and restores the previous binding, so the toolkit's
  // own GL state is left as it was.
  struct Bound {
    // The query and the bind both act on the active texture unit, which must not change while this
    // object lives.
    Bound(const GlApi& gl, GLuint tex) : gl_(gl) {
      gl_.GetIntegerv(GL_TEXTURE_BINDING_2D, &previous_);
      gl_.BindTexture(GL_TEXTURE_2D, tex);
    }
    ~Bound() { gl_.BindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous_)); }
    const GlApi& gl_;
    GLint previous_ = 0;
  };

  // A copy, since the table filled in `make_gl_glyph_texture` is a local that ends with that call.
  GlApi gl_;
  GLuint tex_ = 0;
};

class SdlTexture : public GlyphTexture {
 public:
  explicit SdlTexture(SDL_Renderer* renderer) : renderer_(renderer) {}
  ~SdlTexture() override {
    if (tex_) SDL_DestroyTexture(tex_);
  }

  void* id() const override { return tex_; }

  // The replacement is made before the old texture is destroyed, so after a failure the old one
  // and its id still work. After a success `id()` differs, and an id kept from before must not be
  // drawn.
  bool resize(int width, int height) override {
    SDL_Texture* next = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32,
                                          SDL_TEXTUREACCESS_STATIC, width, height);
    if (!next) {
      log::warn(kLog, "glyph texture of {}x{} could not be created: {}", width, height,
                SDL_GetError());
      return false;
    }
    SDL_SetTextureBlendMode(next, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(next, SDL_ScaleModeLinear);
    if (tex_) SDL_DestroyTexture(tex_);
    tex_ = next;
    return true;
  }

  void update(const AtlasRect& r, const std::uint8_t* pixels, int stride) override {
    if (!tex_) return;
    const SDL_Rect rect{r.x, r.y, r.width, r.height};
    // SDL takes the pitch in bytes: a stride of 1024 pixels is 4096.
    SDL_UpdateTexture(tex_, &rect, pixels, stride * 4);
  }

 private:
  // Not owned. Destroying an SDL renderer frees its textures too, so this object has to go first.
  SDL_Renderer* renderer_;
  SDL_Texture* tex_ = nullptr;
};

}  // namespace

std::unique_ptr<GlyphTexture> make_gl_glyph_texture() {
  GlApi gl;
  if (!gl.load()) {
    log::warn(kLog, "GL texture functions are missing; no glyph texture");
    return nullptr;
  }
  return std::make_unique<GlTexture>(gl);
}

std::unique_ptr<GlyphTexture> make_sdl_glyph_texture(SDL_Renderer* renderer) {
  if (!renderer) return nullptr;
  return std::make_unique<SdlTexture>(renderer);
}

}  // namespace brisklane::ui
