#include "ui/window.hpp"

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <chrono>
#include <cstdlib>
#include <string_view>
#include <thread>
#include <variant>

#include "ui/fonts.hpp"
#include "ui/paint.hpp"

// After gtest: through Xlib it defines None, which gtest uses as a name.
#include <SDL_syswm.h>

namespace brisklane::ui {
namespace {

using namespace std::chrono_literals;

// A real window on SDL's dummy video driver, fed with synthetic SDL events.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("BRISKLANE_GPU_BACKEND", "software", 1);
    WindowSettings s;
    s.icon = false;
    const auto opened = shell_.open(s);
    ::unsetenv("SDL_VIDEODRIVER");
    ::unsetenv("BRISKLANE_GPU_BACKEND");
    if (!opened.ok()) GTEST_SKIP() << opened.error();
    shell_.wait(0ms);  // whatever the window produced on opening
  }

  static void push_key(SDL_Keycode sym, Uint16 mod, const char* text) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
    if (text) {
      SDL_Event t{};
      t.type = SDL_TEXTINPUT;
      SDL_strlcpy(t.text.text, text, sizeof t.text.text);
      SDL_PushEvent(&t);
    }
  }
  static void push(Uint32 type, const char* file = nullptr) {
    SDL_Event e{};
    e.type = type;
    e.drop.file = file ? SDL_strdup(file) : nullptr;
    SDL_PushEvent(&e);
  }

  Window shell_;
};

// A key that did more than type (Ctrl+C) may open or close a text input:
// the keys after it wait until a frame has drawn what it did.
TEST_F(WindowTest, KeyPressAndItsTextBecomeOneEvent) {
  push_key(SDLK_a, KMOD_LSHIFT, "A");
  push_key(SDLK_c, KMOD_LCTRL, nullptr);  // no text under Ctrl
  push_key(SDLK_RETURN, KMOD_NONE, nullptr);
  push_key(SDLK_LSHIFT, KMOD_LSHIFT, nullptr);  // modifier alone: nothing
  auto in = shell_.wait(0ms);
  ASSERT_EQ(in.events.size(), 2u);
  const auto& a = std::get<KeyEvent>(in.events[0]);
  EXPECT_EQ(a.key, NamedKey::Character);
  EXPECT_EQ(a.character, "a");
  EXPECT_EQ(a.text, "A");
  EXPECT_TRUE(a.modifiers.shift);
  EXPECT_FALSE(a.captured);
  const auto& c = std::get<KeyEvent>(in.events[1]);
  EXPECT_EQ(c.character, "c");
  EXPECT_FALSE(c.text);
  EXPECT_TRUE(c.modifiers.ctrl);
  EXPECT_TRUE(in.redraw);
  EXPECT_TRUE(shell_.wait(0ms).events.empty()) << "Enter came before the frame of Ctrl+C";
  shell_.begin_frame();
  shell_.end_frame(false);
  in = shell_.wait(0ms);
  ASSERT_EQ(in.events.size(), 1u);
  EXPECT_EQ(std::get<KeyEvent>(in.events[0]).key, NamedKey::Enter);
}

// With dead keys or Compose, X delivers the composed text after an event of
// its own; the key still gets its text.
TEST_F(WindowTest, WindowSystemEventsBetweenAKeyAndItsTextKeepThemTogether) {
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  push_key(SDLK_e, KMOD_NONE, nullptr);
  SDL_SysWMmsg msg{};
  SDL_VERSION(&msg.version);
  msg.subsystem = SDL_SYSWM_UNKNOWN;
  SDL_Event wm{};
  wm.type = SDL_SYSWMEVENT;
  wm.syswm.msg = &msg;  // SDL copies it into the queue
  SDL_PushEvent(&wm);
  SDL_Event t{};
  t.type = SDL_TEXTINPUT;
  SDL_strlcpy(t.text.text, "\u00e9", sizeof t.text.text);
  SDL_PushEvent(&t);
  const auto in = shell_.wait(0ms);
  SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
  ASSERT_EQ(in.events.size(), 1u);
  const auto& e = std::get<KeyEvent>(in.events[0]);
  EXPECT_EQ(e.character, "e");
  EXPECT_EQ(e.text, "\u00e9");
}

TEST_F(WindowTest, DropsHoversAndCloseRequests) {
  push(SDL_DROPBEGIN);
  for (const char* f : {"/tmp/a b", "/tmp/c", "/tmp/d"}) push(SDL_DROPFILE, f);
  push(SDL_DROPCOMPLETE);
  push(SDL_DROPBEGIN);
  push(SDL_DROPCOMPLETE);  // left without dropping anything
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  SDL_PushEvent(&close);
  const auto in = shell_.wait(0ms);
  ASSERT_EQ(in.events.size(), 7u);
  EXPECT_TRUE(std::holds_alternative<FileHovered>(in.events[0]));
  EXPECT_EQ(std::get<FileDropped>(in.events[1]).path, "/tmp/a b");
  EXPECT_EQ(std::get<FileDropped>(in.events[3]).path, "/tmp/d");
  EXPECT_TRUE(std::holds_alternative<FileHovered>(in.events[4]));
  EXPECT_TRUE(std::holds_alternative<FilesHoveredLeft>(in.events[5]));
  EXPECT_TRUE(std::holds_alternative<CloseRequested>(in.events[6]));
  EXPECT_FALSE(in.quit);  // closing is the application's decision
}

TEST_F(WindowTest, WakerFromAnotherThreadEndsTheWaitAndMerges) {
  auto wake = shell_.waker();
  std::thread t([wake] {
    std::this_thread::sleep_for(50ms);
    for (int i = 0; i < 1000; ++i) wake();
  });
  const auto started = std::chrono::steady_clock::now();
  auto in = shell_.wait(10s);
  t.join();
  EXPECT_TRUE(in.woken);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
  in = shell_.wait(0ms);  // the thousand calls left at most one more wake-up
  in = shell_.wait(0ms);
  EXPECT_FALSE(in.woken);
}

TEST_F(WindowTest, QuitSignalEndsTheLoop) {
  push(SDL_QUIT);
  EXPECT_TRUE(shell_.wait(0ms).quit);
}

TEST_F(WindowTest, ScreenshotIsTopDownRgba) {
  shell_.set_theme(Theme{.background = Color::rgb(0x102030)});
  shell_.begin_frame();
  const auto shot = shell_.end_frame(true);
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->width, 1200);
  EXPECT_EQ(shot->height, 760);
  EXPECT_EQ(shot->rgba[0], 0x10);
  EXPECT_EQ(shot->rgba[1], 0x20);
  EXPECT_EQ(shot->rgba[2], 0x30);
  EXPECT_EQ(shot->rgba[3], 255);
}

// A frame that changes a little draws only what changed: its pixels must be
// those of the same frame drawn whole.
TEST_F(WindowTest, APartlyRedrawnFrameEqualsTheWholeFrame) {
  shell_.set_theme(Theme{.background = Color::rgb(0x102030)});
  auto draw = [&](std::string_view line, float box_y, bool screenshot) {
    shell_.begin_frame();
    paint::fill({20, 40, 300, 30}, Color::rgb(0x445566), 4);
    paint::text(30, 100, FontFace::Mono, 16, Color::rgb(0xe0e0e0), line);
    paint::fill({50, box_y, 80, 12}, Color::rgb(0xaa3322), 0);
    paint::text(30, 700, FontFace::Ui, 14, Color::rgb(0xc0c0c0), "status line");
    return shell_.end_frame(screenshot);
  };
  // A frame asking for a size not built yet is thrown away and drawn again.
  ASSERT_FALSE(draw("$ echo one", 300, true));
  EXPECT_TRUE(shell_.discarded());
  EXPECT_FALSE(shell_.presented());
  const auto before = draw("$ echo one", 300, true);
  ASSERT_TRUE(before);
  EXPECT_FALSE(shell_.discarded());
  const auto partial = draw("$ echo two", 500, true);
  ASSERT_TRUE(partial);
  EXPECT_TRUE(shell_.presented());
  EXPECT_NE(partial->rgba, before->rgba);

  draw("$ echo two", 500, false);
  EXPECT_FALSE(shell_.presented());  // nothing changed

  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_EXPOSED;
  SDL_PushEvent(&e);
  shell_.wait(0ms);
  const auto whole = draw("$ echo two", 500, true);
  ASSERT_TRUE(whole);
  ASSERT_EQ(whole->rgba.size(), partial->rgba.size());
  EXPECT_TRUE(whole->rgba == partial->rgba);
}

// A popup the toolkit sizes to its contents is hidden in its first frame:
// the frame that shows it follows without waiting for another event.
TEST_F(WindowTest, AFrameThatOnlyMeasuredAPopupAsksForTheNext) {
  auto frame = [&](bool open) {
    shell_.begin_frame();
    if (open) ImGui::OpenPopup("list");
    if (ImGui::BeginPopup("list")) {
      ImGui::TextUnformatted("Bash");
      ImGui::EndPopup();
    }
    shell_.end_frame(false);
    return shell_.wait(0ms).woken;
  };
  EXPECT_FALSE(frame(false));
  EXPECT_TRUE(frame(true));    // measured, not shown
  EXPECT_FALSE(frame(false));  // shown: nothing more to draw
  EXPECT_FALSE(frame(false));
}

}  // namespace
}  // namespace brisklane::ui
