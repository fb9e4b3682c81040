#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "ui/fonts.hpp"
#include "ui/paint.hpp"
#include "ui/text_input.hpp"
#include "ui/window.hpp"

// After gtest: Xlib defines None, which gtest uses as a name.
#include <SDL.h>

#include "private_x_server.hpp"

namespace brisklane::ui {
namespace {

using namespace std::chrono_literals;

constexpr int kArea = 64;  // the square the sample is drawn in
constexpr Color kInk = Color::rgb(0xe0e0e0);

// Which pixels of the square a text at `size` inks, drawn by a window on
// one back end: true where the pixel differs clearly from the background.
struct Coverage {
  std::vector<bool> ink;
  int count = 0;
};

// A window of its own on one back end, under a private X server; OpenGL is
// asked for even on Mesa's software rasteriser. `window` is empty when no
// such window could be had (no X server, or OpenGL fell back to software).
struct BackendWindow {
  testing::PrivateXServer server;
  std::optional<testing::XEnvironment> env;
  std::optional<testing::ScopedEnv> gl;
  std::optional<Window> window;

  BackendWindow(bool software, int width, int height) {
    if (!server.start(std::to_string(width) + "x" + std::to_string(height + 40) + "x24")) return;
    env.emplace(server.display, software);
    if (!software) gl.emplace("BRISKLANE_GPU_BACKEND", "gl");
    WindowSettings s;
    s.width = width;
    s.height = height;
    s.icon = false;
    s.backend_named = !software;
    window.emplace();
    if (!window->open(s).ok() || (!software && !SDL_GL_GetCurrentContext())) {
      window.reset();
      return;
    }
    window->wait(0ms);
  }
};

// Whether the picture's pixel differs clearly from the theme's background.
bool inked(const Screenshot& shot, int x, int y) {
  const Theme theme{};
  const float bg[] = {theme.background.r, theme.background.g, theme.background.b};
  const std::size_t at = (static_cast<std::size_t>(y) * shot.width + x) * 4;
  float diff = 0;
  for (int k = 0; k < 3; ++k) diff = std::max(diff, std::abs(shot.rgba[at + k] / 255.0f - bg[k]));
  return diff > 0.15f;
}

std::optional<Coverage> draw_sample(bool software, std::string_view text, float size) {
  BackendWindow w(software, 320, 200);
  if (!w.window) return std::nullopt;
  Window& window = *w.window;
  for (int attempt = 0; attempt < 4; ++attempt) {
    window.begin_frame();
    paint::text(8, 8, FontFace::Ui, size, kInk, text);
    const auto shot = window.end_frame(true);
    if (window.discarded() || !shot) continue;  // a new size is built, then drawn again
    Coverage c;
    for (int y = 0; y < kArea; ++y)
      for (int x = 0; x < kArea; ++x) {
        const bool ink = inked(*shot, x, y);
        c.ink.push_back(ink);
        c.count += ink ? 1 : 0;
      }
    return c;
  }
  return std::nullopt;
}

// Small interface text looks the same on both back ends: the software one
// drew "·" at 10 px not at all, while OpenGL drew it.
TEST(TextBackends, SmallTextCoversTheSamePixelsOnBothBackEnds) {
  for (const float size : {10.0f, 11.0f, 12.0f}) {
    const auto soft = draw_sample(true, "\u00b7\u2026\u2014", size);
    const auto gl = draw_sample(false, "\u00b7\u2026\u2014", size);
    if (!soft || !gl) GTEST_SKIP() << "no X server with OpenGL to compare with";
    ASSERT_GT(gl->count, 6) << size;
    int differ = 0;
    for (std::size_t i = 0; i < gl->ink.size(); ++i) differ += soft->ink[i] != gl->ink[i] ? 1 : 0;
    EXPECT_LE(differ, std::max(2, gl->count / 10))
        << size << ": software " << soft->count << " pixels, OpenGL " << gl->count;
  }
}

// A field's thin strokes (an underscore, a hyphen, a middle dot) show on
// both back ends at each size the interface's fields use; the software one
// drew a field's text scaled from the default size, which lost them. The
// second row sits half a pixel lower, as a laid-out field may.
TEST(TextBackends, FieldTextKeepsItsThinStrokesOnBothBackEnds) {
  const std::string chars[] = {"_", "-", "\u00b7"};
  const float sizes[] = {12, 13, 14};
  const float offsets[] = {0.0f, 0.5f};
  constexpr float kCellW = 40, kCellH = 30;
  const Padding padding(4, 8);
  const Color clear{0, 0, 0, 0};
  const TextInputLook look{clear, clear, clear, kInk, kInk, 0, 0};
  for (const bool software : {true, false}) {
    BackendWindow w(software, 480, 300);
    if (!w.window) GTEST_SKIP() << "no X server with OpenGL to compare with";
    Window& window = *w.window;
    auto cell = [&](std::size_t c, std::size_t z, std::size_t o) {
      return Rect{8 + (c * std::size(sizes) + z) * kCellW, 8 + o * (kCellH + 10) + offsets[o],
                  kCellW - 4, kCellH};
    };
    std::optional<Screenshot> shot;
    for (int attempt = 0; attempt < 6 && !shot; ++attempt) {
      window.begin_frame();
      for (std::size_t c = 0; c < std::size(chars); ++c)
        for (std::size_t z = 0; z < std::size(sizes); ++z)
          for (std::size_t o = 0; o < std::size(offsets); ++o)
            draw_text_input(
                "f" + std::to_string(c) + "_" + std::to_string(z) + "_" + std::to_string(o),
                cell(c, z, o), chars[c], "", FontFace::Ui, sizes[z], padding, look);
      shot = window.end_frame(true);
      if (window.discarded()) shot.reset();  // a new font is built, then drawn again
    }
    ASSERT_TRUE(shot);
    for (std::size_t c = 0; c < std::size(chars); ++c)
      for (std::size_t z = 0; z < std::size(sizes); ++z)
        for (std::size_t o = 0; o < std::size(offsets); ++o) {
          const Rect r = cell(c, z, o);
          unsigned int code = 0;
          ImTextCharFromUtf8(&code, chars[c].c_str(), nullptr);
          const ImFontGlyph* g = field_font(FontFace::Ui, sizes[z])->FindGlyph(code);
          ASSERT_NE(g, nullptr);
          // Where the toolkit puts the glyph: the text's origin, floored.
          const float x = std::floor(r.x + padding.left);
          const float y = std::floor(r.y + (r.height - sizes[z] * 1.25f) / 2);
          int count = 0;
          for (int py = static_cast<int>(y + g->Y0) - 1; py <= static_cast<int>(y + g->Y1); ++py)
            for (int px = static_cast<int>(x + g->X0) - 1; px <= static_cast<int>(x + g->X1); ++px)
              count += inked(*shot, px, py) ? 1 : 0;
          const int wanted = std::max(1, static_cast<int>(g->X1 - g->X0) / 2);
          EXPECT_GE(count, wanted) << (software ? "software " : "OpenGL ") << chars[c] << " at "
                                   << sizes[z] << " px, " << offsets[o] << " px down";
        }
  }
}

}  // namespace
}  // namespace brisklane::ui
