#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "ui/paint.hpp"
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

std::optional<Coverage> draw_sample(bool software, std::string_view text, float size) {
  testing::PrivateXServer server;
  if (!server.start("320x240x24")) return std::nullopt;
  testing::XEnvironment env(server.display, software);
  std::optional<testing::ScopedEnv> gl;
  if (!software) gl.emplace("BRISKLANE_GPU_BACKEND", "gl");
  Window window;
  WindowSettings s;
  s.width = 320;
  s.height = 200;
  s.icon = false;
  s.backend_named = !software;  // OpenGL even on Mesa's software rasteriser
  if (!window.open(s).ok()) return std::nullopt;
  // The window fell back to software: nothing to compare.
  if (!software && !SDL_GL_GetCurrentContext()) return std::nullopt;
  window.wait(0ms);
  const Theme theme{};
  for (int attempt = 0; attempt < 4; ++attempt) {
    window.begin_frame();
    paint::text(8, 8, FontFace::Ui, size, kInk, text);
    const auto shot = window.end_frame(true);
    if (window.discarded() || !shot) continue;  // a new size is built, then drawn again
    Coverage c;
    for (int y = 0; y < kArea; ++y)
      for (int x = 0; x < kArea; ++x) {
        const std::size_t at = (static_cast<std::size_t>(y) * shot->width + x) * 4;
        const float bg[] = {theme.background.r, theme.background.g, theme.background.b};
        float diff = 0;
        for (int k = 0; k < 3; ++k)
          diff = std::max(diff, std::abs(shot->rgba[at + k] / 255.0f - bg[k]));
        const bool inked = diff > 0.15f;
        c.ink.push_back(inked);
        c.count += inked ? 1 : 0;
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

}  // namespace
}  // namespace brisklane::ui
