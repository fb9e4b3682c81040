#include "ui/software_draw.hpp"

#include <algorithm>
#include <cmath>

namespace brisklane::ui {
namespace {

constexpr float kLimit = 1.0e6f;  // beyond any surface; keeps the int conversions defined

bool usable(float v) {
  return std::isfinite(v) && v > -kLimit && v < kLimit;
}

// The first pixel whose centre is at or past `edge`: the rasteriser covers
// the pixels whose centres lie inside a shape.
int pixel_edge(float edge) {
  return static_cast<int>(std::ceil(edge - 0.5f));
}

bool near_whole(float v, int& whole) {
  const float r = std::round(v);
  if (std::abs(v - r) > 1.0e-3f) return false;
  whole = static_cast<int>(r);
  return true;
}

// x / 255, rounded, for x up to 255 * 255.
inline std::uint32_t div255(std::uint32_t x) {
  x += 128;
  return (x + (x >> 8)) >> 8;
}

// The target surface, its channels at bits 0, 8 and 16 (either order), as
// the X server's 24-bit visuals have them.
struct Target {
  std::uint8_t* pixels;
  int pitch;
  int width, height;
  std::uint32_t opaque;  // the alpha bits, when the surface has them
  int r_shift, g_shift, b_shift;

  static bool writable(const SDL_PixelFormat& f) {
    return f.BytesPerPixel == 4 && f.Gshift == 8 && std::min(f.Rshift, f.Bshift) == 0 &&
           std::max(f.Rshift, f.Bshift) == 16;
  }
  std::uint32_t pack(std::uint32_t r, std::uint32_t g, std::uint32_t b) const {
    return (r << r_shift) | (g << g_shift) | (b << b_shift) | opaque;
  }
  std::uint32_t* row(int y) const { return reinterpret_cast<std::uint32_t*>(pixels + pitch * y); }
  // `src` over `dst` at `a`, both packed; red and blue are blended in one
  // multiply, green in another.
  std::uint32_t mix(std::uint32_t dst, std::uint32_t src, std::uint32_t a) const {
    const std::uint32_t keep = 255 - a;
    std::uint32_t rb = (src & 0xFF00FF) * a + (dst & 0xFF00FF) * keep + 0x800080;
    std::uint32_t g = (src & 0x00FF00) * a + (dst & 0x00FF00) * keep + 0x008000;
    rb = ((rb + ((rb >> 8) & 0xFF00FF)) >> 8) & 0xFF00FF;
    g = ((g + ((g >> 8) & 0x00FF00)) >> 8) & 0x00FF00;
    return rb | g | opaque;
  }
};

// A toolkit colour's channels, apart; named so as not to shadow `ui::Color`.
struct Channels {
  std::uint32_t r, g, b, a;
};

Channels unpack(ImU32 c) {
  return {(c >> IM_COL32_R_SHIFT) & 0xFF, (c >> IM_COL32_G_SHIFT) & 0xFF,
          (c >> IM_COL32_B_SHIFT) & 0xFF, (c >> IM_COL32_A_SHIFT) & 0xFF};
}

void draw_quad(const Target& t, const Quad& q, const SDL_Rect& clip, const TexturePixels& tex) {
  const int x0 = std::max({q.x, clip.x, 0});
  const int y0 = std::max({q.y, clip.y, 0});
  const int x1 = std::min({q.x + q.width, clip.x + clip.w, t.width});
  const int y1 = std::min({q.y + q.height, clip.y + clip.h, t.height});
  if (x0 >= x1 || y0 >= y1) return;
  const Channels c = unpack(q.color);
  if (c.a == 0) return;
  const std::uint32_t tint = t.pack(c.r, c.g, c.b);
  if (q.kind == QuadKind::Solid) {
    for (int y = y0; y < y1; ++y) {
      std::uint32_t* out = t.row(y);
      if (c.a == 255)
        std::fill(out + x0, out + x1, tint);
      else
        for (int x = x0; x < x1; ++x) out[x] = t.mix(out[x], tint, c.a);
    }
    return;
  }
  // Glyph coverage is white: its colour is the quad's, only its alpha varies.
  for (int y = y0; y < y1; ++y) {
    std::uint32_t* out = t.row(y);
    const std::uint8_t* in =
        tex.rgba + (static_cast<std::size_t>(q.v + y - q.y) * tex.width + (q.u + x0 - q.x)) * 4;
    for (int x = x0; x < x1; ++x, in += 4) {
      if (in[3] == 0) continue;
      const std::uint32_t a = c.a == 255 ? in[3] : div255(in[3] * c.a);
      if (a == 0) continue;
      const std::uint32_t src =
          in[0] == 255 && in[1] == 255 && in[2] == 255
              ? tint
              : t.pack(div255(in[0] * c.r), div255(in[1] * c.g), div255(in[2] * c.b));
      out[x] = a == 255 ? src : t.mix(out[x], src, a);
    }
  }
}

}  // namespace

Quad classify_quad(const ImDrawVert* vertices, const ImDrawIdx* idx, const TexturePixels& texture) {
  if (!texture.rgba || texture.width <= 0 || texture.height <= 0) return {};
  // The toolkit's rectangles: corners top-left, top-right, bottom-right,
  // bottom-left, drawn as the triangles (0 1 2) and (0 2 3).
  if (idx[3] != idx[0] || idx[4] != idx[2]) return {};
  const ImDrawVert& a = vertices[idx[0]];
  const ImDrawVert& b = vertices[idx[1]];
  const ImDrawVert& c = vertices[idx[2]];
  const ImDrawVert& d = vertices[idx[5]];
  if (a.pos.y != b.pos.y || b.pos.x != c.pos.x || c.pos.y != d.pos.y || d.pos.x != a.pos.x)
    return {};
  if (a.col != b.col || b.col != c.col || c.col != d.col) return {};
  if (!usable(a.pos.x) || !usable(a.pos.y) || !usable(c.pos.x) || !usable(c.pos.y) ||
      a.pos.x > c.pos.x || a.pos.y > c.pos.y)
    return {};
  Quad q;
  q.x = pixel_edge(a.pos.x);
  q.y = pixel_edge(a.pos.y);
  q.width = pixel_edge(c.pos.x) - q.x;
  q.height = pixel_edge(c.pos.y) - q.y;
  q.color = a.col;
  const float w = static_cast<float>(texture.width);
  const float h = static_cast<float>(texture.height);
  const bool one_point = a.uv.x == b.uv.x && a.uv.x == c.uv.x && a.uv.x == d.uv.x &&
                         a.uv.y == b.uv.y && a.uv.y == c.uv.y && a.uv.y == d.uv.y;
  if (one_point) {
    // A solid rectangle samples one white texel everywhere.
    const float tu = a.uv.x * w;
    const float tv = a.uv.y * h;
    if (!(tu >= 0 && tv >= 0 && tu < w && tv < h)) return {};
    const std::uint8_t* p =
        texture.rgba +
        (static_cast<std::size_t>(tv) * texture.width + static_cast<std::size_t>(tu)) * 4;
    if (p[0] != 255 || p[1] != 255 || p[2] != 255 || p[3] != 255) return {};
    q.kind = QuadKind::Solid;
    return q;
  }
  // A copy: texel for pixel, from whole texels.
  if (a.uv.y != b.uv.y || b.uv.x != c.uv.x || c.uv.y != d.uv.y || d.uv.x != a.uv.x) return {};
  int u0 = 0, v0 = 0, u1 = 0, v1 = 0, pw = 0, ph = 0;
  if (!near_whole(a.uv.x * w, u0) || !near_whole(a.uv.y * h, v0) || !near_whole(c.uv.x * w, u1) ||
      !near_whole(c.uv.y * h, v1) || !near_whole(c.pos.x - a.pos.x, pw) ||
      !near_whole(c.pos.y - a.pos.y, ph))
    return {};
  if (u1 - u0 != pw || v1 - v0 != ph || pw != q.width || ph != q.height) return {};
  if (u0 < 0 || v0 < 0 || u1 > texture.width || v1 > texture.height) return {};
  q.kind = QuadKind::Copy;
  q.u = u0;
  q.v = v0;
  return q;
}

bool draw_software(SDL_Renderer* renderer, SDL_Surface* target, ImDrawData* data,
                   const TextureSource& textures) {
  if (!renderer || !target || !target->pixels || !target->format ||
      !Target::writable(*target->format) || SDL_MUSTLOCK(target))
    return false;
  const SDL_PixelFormat& f = *target->format;
  const Target t{static_cast<std::uint8_t*>(target->pixels),
                 target->pitch,
                 target->w,
                 target->h,
                 f.Amask,
                 f.Rshift,
                 f.Gshift,
                 f.Bshift};

  // As the toolkit's SDL back end does: a scale set on the renderer applies
  // to the vertices; otherwise the clip rectangles are scaled.
  float rsx = 1.0f, rsy = 1.0f;
  SDL_RenderGetScale(renderer, &rsx, &rsy);
  const bool unscaled = rsx == 1.0f && rsy == 1.0f;
  const ImVec2 clip_scale{rsx == 1.0f ? data->FramebufferScale.x : 1.0f,
                          rsy == 1.0f ? data->FramebufferScale.y : 1.0f};
  const int fb_width = static_cast<int>(data->DisplaySize.x * clip_scale.x);
  const int fb_height = static_cast<int>(data->DisplaySize.y * clip_scale.y);
  if (fb_width <= 0 || fb_height <= 0) return true;
  SDL_Rect viewport{};
  SDL_RenderGetViewport(renderer, &viewport);
  const bool clip_was_on = SDL_RenderIsClipEnabled(renderer) == SDL_TRUE;
  SDL_Rect old_clip{};
  SDL_RenderGetClipRect(renderer, &old_clip);
  SDL_RenderSetViewport(renderer, nullptr);
  SDL_RenderSetClipRect(renderer, nullptr);
  SDL_RenderFlush(renderer);  // what was drawn before lands before the direct writes

  const ImVec2 clip_off = data->DisplayPos;
  for (int n = 0; n < data->CmdListsCount; ++n) {
    const ImDrawList* list = data->CmdLists[n];
    const ImDrawVert* vtx = list->VtxBuffer.Data;
    const ImDrawIdx* idx_buffer = list->IdxBuffer.Data;
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
      if (cmd.UserCallback) {
        if (cmd.UserCallback == ImDrawCallback_ResetRenderState) {
          SDL_RenderSetViewport(renderer, nullptr);
          SDL_RenderSetClipRect(renderer, nullptr);
        } else {
          cmd.UserCallback(list, &cmd);
        }
        continue;
      }
      const float cx0 = std::max(0.0f, (cmd.ClipRect.x - clip_off.x) * clip_scale.x);
      const float cy0 = std::max(0.0f, (cmd.ClipRect.y - clip_off.y) * clip_scale.y);
      const float cx1 =
          std::min(static_cast<float>(fb_width), (cmd.ClipRect.z - clip_off.x) * clip_scale.x);
      const float cy1 =
          std::min(static_cast<float>(fb_height), (cmd.ClipRect.w - clip_off.y) * clip_scale.y);
      if (!(cx1 > cx0 && cy1 > cy0)) continue;
      const SDL_Rect clip{static_cast<int>(cx0), static_cast<int>(cy0), static_cast<int>(cx1 - cx0),
                          static_cast<int>(cy1 - cy0)};
      const ImTextureID id = cmd.GetTexID();
      const TexturePixels pixels = id && textures ? textures(id) : TexturePixels{};
      const ImDrawVert* v = vtx + cmd.VtxOffset;
      const ImDrawIdx* idx = idx_buffer + cmd.IdxOffset;
      const std::size_t count = cmd.ElemCount;
      bool clip_set = false;
      // Triangles the direct path leaves go to SDL in runs, in their order.
      auto to_sdl = [&](std::size_t from, std::size_t to) {
        if (to <= from) return;
        if (!clip_set) SDL_RenderSetClipRect(renderer, &clip);
        clip_set = true;
        const auto* base = reinterpret_cast<const char*>(v);
        SDL_RenderGeometryRaw(
            renderer, static_cast<SDL_Texture*>(id),
            reinterpret_cast<const float*>(base + offsetof(ImDrawVert, pos)), sizeof(ImDrawVert),
            reinterpret_cast<const SDL_Color*>(base + offsetof(ImDrawVert, col)),
            sizeof(ImDrawVert), reinterpret_cast<const float*>(base + offsetof(ImDrawVert, uv)),
            sizeof(ImDrawVert), list->VtxBuffer.Size - static_cast<int>(cmd.VtxOffset), idx + from,
            static_cast<int>(to - from), sizeof(ImDrawIdx));
        SDL_RenderFlush(renderer);
      };
      std::size_t from = 0, i = 0;
      // The direct path writes the surface as the renderer would only unscaled.
      if (unscaled && pixels.rgba) {
        while (i + 6 <= count) {
          const Quad q = classify_quad(v, idx + i, pixels);
          if (q.kind == QuadKind::None) {
            i += 3;
            continue;
          }
          to_sdl(from, i);
          draw_quad(t, q, clip, pixels);
          i += 6;
          from = i;
        }
      }
      to_sdl(from, count);
    }
  }
  SDL_RenderSetClipRect(renderer, clip_was_on ? &old_clip : nullptr);
  SDL_RenderSetViewport(renderer, &viewport);
  return true;
}

}  // namespace brisklane::ui
