#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "ui/paint.hpp"
#include "ui/window.hpp"

// After gtest: Xlib defines None, which gtest uses as a name.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "private_x_server.hpp"

namespace brisklane::ui {
namespace {

using namespace std::chrono_literals;

// The software back end sends the display server only the bands a frame drew
// again. What the X server shows must then be what the frame drew, read from
// the server over a connection of our own.
class PresentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!server_.start("640x480x24")) GTEST_SKIP() << "no Xvfb to run an X server";
    env_.emplace(server_.display, /*software_backend=*/true);
    WindowSettings s;
    s.width = 480;
    s.height = 300;
    s.icon = false;
    const auto opened = window_.open(s);
    ASSERT_TRUE(opened.ok()) << opened.error();
    window_.wait(0ms);
    viewer_ = XOpenDisplay(server_.display.c_str());
    ASSERT_NE(viewer_, nullptr);
  }

  void TearDown() override {
    if (viewer_) XCloseDisplay(viewer_);
  }

  std::optional<Screenshot> draw(std::string_view line, float box_y) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      window_.begin_frame();
      paint::fill({20, 40, 300, 30}, Color::rgb(0x445566), 4);
      paint::text(30, 100, FontFace::Mono, 16, Color::rgb(0xe0e0e0), line);
      paint::fill({50, box_y, 80, 12}, Color::rgb(0xaa3322), 0);
      auto shot = window_.end_frame(true);
      if (!window_.discarded()) return shot;  // a new text size is drawn again
    }
    return std::nullopt;
  }

  // Pixels of the window on the server that differ from `shot`.
  int differing_pixels(const Screenshot& shot) {
    ::Window target = 0;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // The window is the only one of SDL's in this process.
    SDL_Window* sdl = SDL_GetWindowFromID(1);
    if (!sdl || !SDL_GetWindowWMInfo(sdl, &info)) return -1;
    target = info.info.x11.window;
    // What the window sent last may still be on its way.
    XSync(info.info.x11.display, False);
    XImage* image = XGetImage(viewer_, target, 0, 0, static_cast<unsigned>(shot.width),
                              static_cast<unsigned>(shot.height), AllPlanes, ZPixmap);
    if (!image) return -1;
    int differ = 0;
    for (int y = 0; y < shot.height; ++y) {
      for (int x = 0; x < shot.width; ++x) {
        const unsigned long p = XGetPixel(image, x, y);
        const std::size_t at = (static_cast<std::size_t>(y) * shot.width + x) * 4;
        if (((p >> 16) & 0xFF) != shot.rgba[at] || ((p >> 8) & 0xFF) != shot.rgba[at + 1] ||
            (p & 0xFF) != shot.rgba[at + 2])
          ++differ;
      }
    }
    XDestroyImage(image);
    return differ;
  }

  testing::PrivateXServer server_;
  std::optional<testing::XEnvironment> env_;
  Window window_;
  Display* viewer_ = nullptr;
};

TEST_F(PresentTest, TheServerShowsWhatAPartlyRedrawnFrameDrew) {
  window_.set_theme(Theme{.background = Color::rgb(0x102030)});
  const auto first = draw("$ echo one", 200);
  ASSERT_TRUE(first);
  ASSERT_EQ(first->scale, 1.0f);
  EXPECT_EQ(differing_pixels(*first), 0);

  // The text and the box move: two bands drawn again, the rest kept.
  const auto second = draw("$ echo two", 260);
  ASSERT_TRUE(second);
  EXPECT_TRUE(window_.presented());
  EXPECT_NE(second->rgba, first->rgba);
  EXPECT_EQ(differing_pixels(*second), 0);
}

// A whole frame sends only its rows with something on them; the server
// paints the rest from the window's background, which follows the theme.
TEST_F(PresentTest, TheServerPaintsTheBackgroundRowsOfAWholeFrame) {
  window_.set_theme(Theme{.background = Color::rgb(0x102030)});
  const auto first = draw("$ echo one", 200);
  ASSERT_TRUE(first);
  EXPECT_EQ(differing_pixels(*first), 0);

  window_.set_theme(Theme{.background = Color::rgb(0x304050)});
  const auto second = draw("$ echo one", 200);
  ASSERT_TRUE(second);
  EXPECT_TRUE(window_.presented());
  EXPECT_NE(second->rgba, first->rgba);
  EXPECT_EQ(differing_pixels(*second), 0);
}

}  // namespace
}  // namespace brisklane::ui
