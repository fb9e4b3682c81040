/*
 * Checks the software drawing path by painting one draw list twice and comparing the two surfaces.
 * A fixture builds the list by hand, without an ImGui frame; one pass gives draw_software no
 * texture pixels, so SDL draws everything, and the other supplies them, so quads can be written
 * directly. The largest channel difference must stay within kSame. Separate tests call
 * classify_quad on single quads to pin down which shapes count as solid fills or copies, and check
 * that unsuitable surface formats are refused.
 */
#include "ui/software_draw.hpp"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

namespace brisklane::ui {
namespace {

constexpr int kTex = 64;  // texture side
constexpr int kW = 160, kH = 96;
constexpr int kSame = 4;  // channel levels

// A texture with a white block at its origin and glyph-like texels beyond:
// coverage in alpha, white and coloured.
std::vector<std::uint8_t> make_texels() {
  std::vector<std::uint8_t> t(kTex * kTex * 4, 0);
  for (int y = 0; y < kTex; ++y)
    for (int x = 0; x < kTex; ++x) {
      std::uint8_t* p = &t[(y * kTex + x) * 4];
      // Texels between this block and column 8 stay fully transparent, so a sample that strays off
      // the white block or off a glyph's left edge shows up as missing coverage.
      if (x < 4 && y < 4) {
        p[0] = p[1] = p[2] = p[3] = 255;
      } else if (x >= 8) {
        const bool colour = y >= 32;
        p[0] = colour ? static_cast<std::uint8_t>(x * 4) : 255;
        p[1] = colour ? static_cast<std::uint8_t>(y * 4) : 255;
        p[2] = colour ? 90 : 255;
        // Alpha changes with both coordinates, so a copy shifted by one texel gives a different
        // picture: texel (8, 0) has 40, its right neighbour 77 and the one below 51.
        p[3] = static_cast<std::uint8_t>((x * 37 + y * 11) % 256);
      }
    }
  return t;
}

// Owns its three SDL objects through raw pointers. The renderer draws into the surface and the
// texture belongs to the renderer, so they are made in this order and destroyed in reverse.
struct Canvas {
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;

  explicit Canvas(const std::vector<std::uint8_t>& texels) {
    // Red sits at bit 16, green at 8 and blue at 0; the top byte carries no colour, which is why
    // the comparison leaves it out.
    surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGB888);
    renderer = SDL_CreateSoftwareRenderer(surface);
    texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, kTex, kTex);
    SDL_UpdateTexture(texture, nullptr, texels.data(), kTex * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    // Something under the drawing for blending to show.
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        static_cast<std::uint32_t*>(surface->pixels)[y * (surface->pitch / 4) + x] =
            static_cast<std::uint32_t>((x * 3) << 16 | (y * 2) << 8 | 0x40);
  }
  ~Canvas() {
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
  }
  std::uint32_t at(int x, int y) const {
    return static_cast<const std::uint32_t*>(surface->pixels)[y * (surface->pitch / 4) + x];
  }
};

// Draw lists built as the toolkit builds them, outside a frame.
class SoftwareDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The centre of texel (1, 1), inside the 4 by 4 white block, so neighbouring texels are white
    // too.
    shared_.TexUvWhitePixel = ImVec2(1.5f / kTex, 1.5f / kTex);
    shared_.InitialFlags = ImDrawListFlags_AntiAliasedFill;
    shared_.ClipRectFullscreen = ImVec4(0, 0, kW, kH);
    // Rounded corners take their segment counts from this shared data, which no ImGui context
    // fills in here.
    shared_.SetCircleTessellationMaxError(0.3f);
    list_ = std::make_unique<ImDrawList>(&shared_);
    // Gives the list its first draw command, which PushClipRect then needs to be there.
    list_->_ResetForNewFrame();
    list_->PushClipRect({0, 0}, {kW, kH});
  }

  // The result points into the fixture's list and lists_ instead of copying them. The totals are
  // taken now, so call it once all shapes have been added.
  ImDrawData data() {
    lists_[0] = list_.get();
    ImDrawData d;
    d.Valid = true;
    d.CmdLists = lists_;
    d.CmdListsCount = 1;
    d.TotalIdxCount = list_->IdxBuffer.Size;
    d.TotalVtxCount = list_->VtxBuffer.Size;
    d.DisplayPos = ImVec2(0, 0);
    d.DisplaySize = ImVec2(kW, kH);
    d.FramebufferScale = ImVec2(1, 1);
    return d;
  }

  // A glyph copied texel for texel from (u, v).
  void glyph(float x, float y, int u, int v, int w, int h, ImU32 col) {
    // The same w and h size both the rectangle and the texture area, which keeps the scale at one:
    // a 9 by 17 glyph from texel (8, 0) spans u from 8/64 to 17/64.
    list_->PrimReserve(6, 4);
    list_->PrimRectUV({x, y}, {x + w, y + h}, {float(u) / kTex, float(v) / kTex},
                      {float(u + w) / kTex, float(v + h) / kTex}, col);
  }

  // Draws the list through SDL alone and through the direct path; returns
  // the largest channel difference. SDL blends in fixed point and rounds
  // otherwise: a few levels apart is the same picture, a misplaced or
  // reordered shape is tens to hundreds.
  int largest_difference() {
    const auto texels = make_texels();
    Canvas reference(texels), direct(texels);
    // Pops the rectangle SetUp pushed, so a test can call this only once, after its last shape.
    list_->PopClipRect();
    list_->_PopUnusedDrawCmd();
    ImDrawData d = data();
    // Builds a lookup that knows a single texture and answers empty pixels for other ids. It
    // refers to the local texels and must not outlive this call.
    auto pixels_of = [&](SDL_Texture* t) {
      return [&texels, t](ImTextureID id) {
        return id == t ? TexturePixels{texels.data(), kTex, kTex} : TexturePixels{};
      };
    };
    // A texture works only with the renderer that made it, so the shared commands are pointed at
    // each canvas's own texture just before its pass.
    set_texture(reference.texture);
    EXPECT_TRUE(draw_software(reference.renderer, reference.surface, &d, TextureSource{}));
    set_texture(direct.texture);
    EXPECT_TRUE(draw_software(direct.renderer, direct.surface, &d, pixels_of(direct.texture)));
    int worst = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const std::uint32_t a = reference.at(x, y), b = direct.at(x, y);
        for (int shift : {0, 8, 16})
          worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
      }
    return worst;
  }

  // Every command draws with the canvas's texture.
  void set_texture(SDL_Texture* t) {
    for (ImDrawCmd& c : list_->CmdBuffer) c.TextureId = t;
  }

  ImDrawListSharedData shared_;
  std::unique_ptr<ImDrawList> list_;
  ImDrawList* lists_[1] = {};
};

TEST_F(SoftwareDrawTest, WholePixelQuadsLookAsTheRasteriserDrawsThem) {
  list_->AddRectFilled({0, 0}, {kW, kH}, IM_COL32(20, 24, 32, 255));
  list_->AddRectFilled({10, 10}, {70, 40}, IM_COL32(200, 40, 40, 255));
  list_->AddRectFilled({30, 20}, {120, 60}, IM_COL32(40, 200, 90, 128));  // translucent
  glyph(12, 44, 8, 0, 9, 17, IM_COL32(230, 230, 240, 255));     // coverage, drawn in a colour
  glyph(40, 44, 20, 32, 12, 20, IM_COL32(255, 255, 255, 200));  // a coloured glyph, faded
  // Spans x from 150 to 166 on a canvas 160 wide, so the last six columns are dropped; its bottom
  // lands exactly on 96.
  glyph(150, 80, 8, 4, 16, 16, IM_COL32(255, 200, 0, 255));     // cut by the edge
  EXPECT_LE(largest_difference(), kSame);
}

TEST_F(SoftwareDrawTest, OtherShapesKeepTheirPlaceBetweenQuads) {
  list_->AddRectFilled({0, 0}, {kW, kH}, IM_COL32(10, 10, 10, 255));
  list_->AddRectFilled({20, 20}, {100, 70}, IM_COL32(240, 240, 240, 255), 9.0f);  // rounded: to SDL
  list_->AddRectFilled({40, 30}, {80, 50}, IM_COL32(0, 0, 200, 255));             // over it, direct
  // Being translucent, it mixes with what lies below, so drawing it too early or too late changes
  // the colours.
  list_->AddTriangleFilled({50, 10}, {90, 80}, {10, 80}, IM_COL32(200, 0, 0, 160));  // over both
  list_->AddRectFilled({60, 60}, {140, 90}, IM_COL32(0, 180, 0, 255));
  EXPECT_LE(largest_difference(), kSame);
}

TEST_F(SoftwareDrawTest, ClipRectanglesBoundTheDirectPath) {
  list_->AddRectFilled({0, 0}, {kW, kH}, IM_COL32(30, 30, 30, 255));
  list_->PushClipRect({25, 15}, {75, 45}, false);
  list_->AddRectFilled({0, 0}, {kW, kH}, IM_COL32(250, 250, 0, 255));
  // Starts five pixels left of and above the clip rectangle, so the first visible texel is (13,
  // 5), not (8, 0); a clip that moved the target but not the source would fail here.
  glyph(20, 10, 8, 0, 40, 30, IM_COL32(0, 0, 0, 255));
  list_->PopClipRect();
  EXPECT_LE(largest_difference(), kSame);
}

TEST_F(SoftwareDrawTest, QuadsAreReadOnlyWhenTheDirectPathCanDrawThemExactly) {
  const auto texels = make_texels();
  const TexturePixels tex{texels.data(), kTex, kTex};
  const ImU32 col = IM_COL32(1, 2, 3, 255);
  const ImVec2 white(1.5f / kTex, 1.5f / kTex);
  auto uv = [](float u, float v) { return ImVec2(u / kTex, v / kTex); };
  // Corners a and c are opposite, with their texture coordinates; the loop derives the other two
  // vertices from them.
  struct Case {
    const char* what;
    ImVec2 a, c, uv_a, uv_c;
    bool one_colour;
    QuadKind kind;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Copies need equal sizes in pixels and texels: 5 to 14 matches 8 to 17, while 5 to 23 stretches
  // nine texels over eighteen pixels. A half-pixel position still counts, but half-texel
  // coordinates do not.
  const Case cases[] = {
      {"a solid rectangle", {2, 3}, {12, 9}, white, white, true, QuadKind::Solid},
      {"a point that is not white",
       {2, 3},
       {12, 9},
       uv(9.5f, 1.5f),
       uv(9.5f, 1.5f),
       true,
       QuadKind::None},
      {"a copy", {5, 6}, {14, 23}, uv(8, 2), uv(17, 19), true, QuadKind::Copy},
      {"a copy at half a pixel",
       {5.5f, 6},
       {14.5f, 23},
       uv(8, 2),
       uv(17, 19),
       true,
       QuadKind::Copy},
      {"a scaled copy", {5, 6}, {23, 23}, uv(8, 2), uv(17, 19), true, QuadKind::None},
      {"a copy from between texels",
       {5, 6},
       {14, 23},
       uv(8.5f, 2),
       uv(17.5f, 19),
       true,
       QuadKind::None},
      {"a copy beyond the texture", {5, 6}, {25, 23}, uv(50, 2), uv(70, 19), true, QuadKind::None},
      {"colours that differ", {2, 3}, {12, 9}, white, white, false, QuadKind::None},
      {"no number", {nan, 3}, {12, 9}, white, white, true, QuadKind::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ImDrawVert v[4];
    v[0] = {c.a, c.uv_a, col};
    v[1] = {{c.c.x, c.a.y}, {c.uv_c.x, c.uv_a.y}, col};
    // Only this vertex changes colour, so a check of the first corner alone would miss it.
    v[2] = {c.c, c.uv_c, c.one_colour ? col : IM_COL32(9, 9, 9, 255)};
    v[3] = {{c.a.x, c.c.y}, {c.uv_a.x, c.uv_c.y}, col};
    // Two triangles sharing the diagonal from vertex 0 to vertex 2.
    const ImDrawIdx idx[6] = {0, 1, 2, 0, 2, 3};
    const Quad q = classify_quad(v, idx, tex);
    EXPECT_EQ(q.kind, c.kind);
    if (c.kind == QuadKind::Copy) {
      // Both accepted copies run from texel (8, 2) to (17, 19), hence 9 by 17.
      EXPECT_EQ(q.u, 8);
      EXPECT_EQ(q.v, 2);
      EXPECT_EQ(q.width, 9);
      EXPECT_EQ(q.height, 17);
    }
  }
  // Triangles in another order are not a rectangle.
  ImDrawVert v[4] = {
      {{0, 0}, white, col}, {{4, 0}, white, col}, {{4, 4}, white, col}, {{0, 4}, white, col}};
  // Covers the same area, but the second triangle starts at vertex 2 instead of 0.
  const ImDrawIdx fan[6] = {0, 1, 2, 2, 3, 0};
  EXPECT_EQ(classify_quad(v, fan, tex).kind, QuadKind::None);
  // Without the texture's pixels nothing is drawn directly.
  const ImDrawIdx idx[6] = {0, 1, 2, 0, 2, 3};
  EXPECT_EQ(classify_quad(v, idx, TexturePixels{}).kind, QuadKind::None);
}

TEST(SoftwareDraw, RefusesATargetItCannotWrite) {
  // Two bytes a pixel; four with a channel at bit 24.
  for (const Uint32 format : {SDL_PIXELFORMAT_RGB565, SDL_PIXELFORMAT_RGBA8888}) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, format);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
    ImDrawData d;
    EXPECT_FALSE(draw_software(r, s, &d, TextureSource{})) << SDL_GetPixelFormatName(format);
    // The renderer goes first because it draws into the surface.
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(s);
  }
}

}  // namespace
}  // namespace brisklane::ui
