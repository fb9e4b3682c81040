// The toolkit's input from SDL events, and the pointer shapes it asks for.

#include "ui/platform.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

#include "private_x_server.hpp"
#include "scoped_env.hpp"
#include "toolkit_context.hpp"

namespace brisklane::ui {
namespace {

TEST(SystemCursor, EachToolkitShapeHasItsSystemShapeAndTheArrowNeedsNone) {
  struct Case {
    ImGuiMouseCursor shape;
    std::optional<SDL_SystemCursor> system;
  };
  // ImGuiMouseCursor_None is -1 in ImGui, so the mapping has to take a value below the real shapes
  // as well.
  const Case cases[] = {
      {ImGuiMouseCursor_None, std::nullopt},
      {ImGuiMouseCursor_Arrow, std::nullopt},
      {ImGuiMouseCursor_TextInput, SDL_SYSTEM_CURSOR_IBEAM},
      {ImGuiMouseCursor_ResizeAll, SDL_SYSTEM_CURSOR_SIZEALL},
      {ImGuiMouseCursor_ResizeNS, SDL_SYSTEM_CURSOR_SIZENS},
      {ImGuiMouseCursor_ResizeEW, SDL_SYSTEM_CURSOR_SIZEWE},
      {ImGuiMouseCursor_ResizeNESW, SDL_SYSTEM_CURSOR_SIZENESW},
      {ImGuiMouseCursor_ResizeNWSE, SDL_SYSTEM_CURSOR_SIZENWSE},
      {ImGuiMouseCursor_Hand, SDL_SYSTEM_CURSOR_HAND},
      {ImGuiMouseCursor_NotAllowed, SDL_SYSTEM_CURSOR_NO},
  };
  for (const Case& c : cases) EXPECT_EQ(system_cursor_for(c.shape), c.system) << c.shape;
}

// A window of SDL's (on the driver the environment names), a toolkit
// context of its own, and the glue between them.
class Toolkit {
 public:
  // Each step leaves a mark that the destructor reads, so a failure halfway is still undone. The
  // context is created before attach because the key map and clipboard hooks that tests read right
  // after this call live in the current context's ImGuiIO.
  bool open() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    sdl_up_ = true;
    window_ = SDL_CreateWindow("t", 0, 0, 320, 200, 0);
    if (!window_) return false;
    context_.emplace();
    platform_.attach(window_);
    return true;
  }
  // Undoes open in reverse: the platform lets go while context and window still exist, and the
  // video subsystem goes last. After a failed open, detach runs with no attach before it.
  ~Toolkit() {
    platform_.detach();
    context_.reset();
    if (window_) SDL_DestroyWindow(window_);
    if (sdl_up_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // The platform goes first, since ImGui::NewFrame works from the input, size and time it finds in
  // ImGuiIO. An end() has to come before the next call, or ImGui asserts.
  void frame() {
    platform_.new_frame();
    ImGui::NewFrame();
  }
  void end() { ImGui::EndFrame(); }

  ToolkitPlatform platform_;
  SDL_Window* window_ = nullptr;

 private:
  bool sdl_up_ = false;
  std::optional<testing::ToolkitContext> context_;
};

// Fills in no key symbol, so the tests rest on the scancode alone.
SDL_Event key(Uint32 type, SDL_Scancode code) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.scancode = code;
  return e;
}

SDL_Event wheel(Sint32 x, Sint32 y) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.x = x;
  e.wheel.y = y;
  return e;
}

class ToolkitInput : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, so the bodies use the context without
    // checking for it.
    if (!toolkit_.open()) GTEST_SKIP() << "no SDL window: " << SDL_GetError();
  }
  // Members are destroyed in reverse order, so the toolkit closes SDL before driver_ goes. The
  // dummy driver needs no display.
  test_support::ScopedEnv driver_{"SDL_VIDEODRIVER", "dummy"};
  Toolkit toolkit_;
};

TEST_F(ToolkitInput, KeysAreReadByScancodeAndReleasedWhenFocusGoes) {
  const ImGuiIO& io = ImGui::GetIO();
  // KeyMap gives, for an ImGui key name, the index into ImGui's key state, and here that index is
  // the scancode. The checks below therefore look keys up through the map.
  for (const auto& [name, code] : {std::pair{ImGuiKey_Enter, SDL_SCANCODE_RETURN},
                                   {ImGuiKey_KeyPadEnter, SDL_SCANCODE_KP_ENTER},
                                   {ImGuiKey_Backspace, SDL_SCANCODE_BACKSPACE},
                                   {ImGuiKey_Tab, SDL_SCANCODE_TAB},
                                   {ImGuiKey_A, SDL_SCANCODE_A},
                                   {ImGuiKey_Z, SDL_SCANCODE_Z}})
    EXPECT_EQ(io.KeyMap[name], code) << name;

  toolkit_.platform_.on_event(key(SDL_KEYDOWN, SDL_SCANCODE_RETURN));
  toolkit_.platform_.on_event(key(SDL_KEYDOWN, SDL_SCANCODE_A));
  toolkit_.frame();
  EXPECT_TRUE(ImGui::IsKeyPressed(io.KeyMap[ImGuiKey_Enter]));
  EXPECT_TRUE(ImGui::IsKeyDown(io.KeyMap[ImGuiKey_A]));
  toolkit_.end();

  // Only Enter gets a key-up event. A is still held when the focus goes, so the focus event alone
  // has to release it.
  toolkit_.platform_.on_event(key(SDL_KEYUP, SDL_SCANCODE_RETURN));
  SDL_Event lost{};
  lost.type = SDL_WINDOWEVENT;
  lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  toolkit_.platform_.on_event(lost);
  toolkit_.frame();
  EXPECT_FALSE(ImGui::IsKeyDown(io.KeyMap[ImGuiKey_Enter]));
  EXPECT_FALSE(ImGui::IsKeyDown(io.KeyMap[ImGuiKey_A]));
  toolkit_.end();
}

TEST_F(ToolkitInput, TextReachesTheToolkitAsCharacters) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  // One, two and three bytes in UTF-8, which must arrive as three characters, not six.
  SDL_strlcpy(e.text.text, "a\u00e9\u4e2d", sizeof e.text.text);
  toolkit_.platform_.on_event(e);
  toolkit_.frame();
  const ImGuiIO& io = ImGui::GetIO();
  // Read before end(), because ImGui empties the queue in EndFrame.
  ASSERT_EQ(io.InputQueueCharacters.Size, 3);
  EXPECT_EQ(io.InputQueueCharacters[0], u'a');
  EXPECT_EQ(io.InputQueueCharacters[1], 0x00e9);
  EXPECT_EQ(io.InputQueueCharacters[2], 0x4e2d);
  toolkit_.end();
}

TEST_F(ToolkitInput, EachWheelEventIsOneStepEitherWay) {
  for (const SDL_Event& e : {wheel(0, 1), wheel(0, 3), wheel(0, -1), wheel(0, 2), wheel(-2, 0)})
    toolkit_.platform_.on_event(e);
  toolkit_.frame();
  const ImGuiIO& io = ImGui::GetIO();
  // Only the sign of an event counts: 1 + 1 - 1 + 1 = 2, where the raw amounts would add up to 5.
  // The sideways -2 likewise counts as -1.
  EXPECT_EQ(io.MouseWheel, 2.0f);
  EXPECT_EQ(io.MouseWheelH, -1.0f);
  toolkit_.end();
  toolkit_.frame();
  EXPECT_EQ(io.MouseWheel, 0.0f);
  toolkit_.end();
}

// A press and its release within one frame still show the button held for
// that frame, so the click is not lost.
TEST_F(ToolkitInput, AClickShorterThanAFrameIsSeen) {
  // No button-up event follows, yet the second frame must show the left button released.
  for (const Uint8 button : {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE}) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = button;
    toolkit_.platform_.on_event(e);
  }
  toolkit_.frame();
  const ImGuiIO& io = ImGui::GetIO();
  // ImGui's order is left, right, middle, while SDL numbers the middle button before the right
  // one.
  EXPECT_TRUE(io.MouseDown[0]);
  EXPECT_TRUE(io.MouseDown[1]);
  EXPECT_TRUE(io.MouseDown[2]);
  EXPECT_TRUE(ImGui::IsMouseClicked(ImGuiMouseButton_Left));
  toolkit_.end();
  toolkit_.frame();
  EXPECT_FALSE(io.MouseDown[0]);
  toolkit_.end();
}

TEST_F(ToolkitInput, TheDisplaySizeAndTimeFollowTheWindow) {
  toolkit_.frame();
  const ImGuiIO& io = ImGui::GetIO();
  EXPECT_EQ(io.DisplaySize.x, 320.0f);
  EXPECT_EQ(io.DisplaySize.y, 200.0f);
  EXPECT_EQ(io.DisplayFramebufferScale.x, 1.0f);
  toolkit_.end();
  // No window event is passed on, so the platform has to pick up the new size when the next frame
  // starts.
  SDL_SetWindowSize(toolkit_.window_, 400, 240);
  toolkit_.frame();
  EXPECT_EQ(io.DisplaySize.x, 400.0f);
  EXPECT_EQ(io.DisplaySize.y, 240.0f);
  // ImGui asserts on a zero time step after the first frame, so even frames run back to back need
  // a positive one.
  EXPECT_GT(io.DeltaTime, 0.0f);
  toolkit_.end();
}

TEST_F(ToolkitInput, TheClipboardGoesThroughSdl) {
  const ImGuiIO& io = ImGui::GetIO();
  ASSERT_NE(io.SetClipboardTextFn, nullptr);
  ASSERT_NE(io.GetClipboardTextFn, nullptr);
  ImGui::SetClipboardText("copied \u00e9");
  EXPECT_STREQ(ImGui::GetClipboardText(), "copied \u00e9");
}

// Pointer shapes are made on X when first asked for, not when the window
// opens; the arrow is the window's default pointer and is never made.
TEST(ToolkitCursor, ShapesAreMadeWhenFirstAskedFor) {
  // Declared before the toolkit and so destroyed after it: the window closes while its server
  // still exists. The environment has to be set before open, when SDL connects to the display.
  testing::PrivateXServer server;
  if (!server.start()) GTEST_SKIP() << "no Xvfb to run an X server";
  const testing::XEnvironment env(server.display, /*software_backend=*/true);
  Toolkit toolkit;
  ASSERT_TRUE(toolkit.open()) << SDL_GetError();
  EXPECT_EQ(toolkit.platform_.cursors_made(), 0);

  toolkit.frame();
  toolkit.end();
  EXPECT_EQ(toolkit.platform_.cursors_made(), 0);
  EXPECT_EQ(SDL_GetCursor(), SDL_GetDefaultCursor());

  toolkit.frame();
  // NewFrame puts the shape back to the arrow, so a request lasts only for the frame that makes
  // it.
  ImGui::SetMouseCursor(ImGuiMouseCursor_TextInput);
  toolkit.end();
  toolkit.frame();  // the shape asked for is set when the next frame starts
  toolkit.end();
  EXPECT_EQ(toolkit.platform_.cursors_made(), 1);
  SDL_Cursor* beam = SDL_GetCursor();
  EXPECT_NE(beam, SDL_GetDefaultCursor());

  // Back to the arrow, and to the same I-beam, not a second one.
  toolkit.frame();
  toolkit.end();
  toolkit.frame();
  toolkit.end();
  EXPECT_EQ(SDL_GetCursor(), SDL_GetDefaultCursor());
  toolkit.frame();
  ImGui::SetMouseCursor(ImGuiMouseCursor_TextInput);
  toolkit.end();
  toolkit.frame();
  toolkit.end();
  EXPECT_EQ(SDL_GetCursor(), beam);
  EXPECT_EQ(toolkit.platform_.cursors_made(), 1);
}

// Runs xdotool against the display: real X input, as a user's pointer gives.
bool xdotool(const std::string& display, const std::string& args) {
  const std::string command = "DISPLAY=" + display + " xdotool " + args + " >/dev/null 2>&1";
  // A missing xdotool also gives a non-zero status, so a first call can double as the check for
  // it.
  return std::system(command.c_str()) == 0;
}

// Frames with the window's events until `done` holds, for at most two seconds.
template <class Done>
bool frames_until(Toolkit& toolkit, Done done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (std::chrono::steady_clock::now() < deadline) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) toolkit.platform_.on_event(e);
    toolkit.frame();
    // Asked between NewFrame and EndFrame, with this frame's input; the answer is kept so that the
    // frame is closed before returning.
    const bool met = done(ImGui::GetIO());
    toolkit.end();
    if (met) return true;
    SDL_Delay(10);
  }
  return false;
}

// The pointer is followed through plain moves, with no button held and no
// click first, and is gone once it leaves the window; a drag that leaves
// the window keeps following it.
TEST(ToolkitPointer, FollowsMovesWithoutAClickAndGoesWhenItLeaves) {
  testing::PrivateXServer server;
  if (!server.start("640x480x24")) GTEST_SKIP() << "no Xvfb to run an X server";
  const testing::XEnvironment env(server.display, /*software_backend=*/true);
  Toolkit toolkit;
  ASSERT_TRUE(toolkit.open()) << SDL_GetError();
  // Parks the pointer outside the 320 × 200 window, so the first position below is an entry into
  // it.
  if (!xdotool(server.display, "mousemove 600 400")) GTEST_SKIP() << "no xdotool";
  auto at = [](float x, float y) {
    return [x, y](const ImGuiIO& io) { return io.MousePos.x == x && io.MousePos.y == y; };
  };
  // The window is created at 0,0, so the screen coordinates given to xdotool are expected back
  // unchanged as window coordinates.
  for (const auto& [x, y] : {std::pair{40, 50}, {120, 90}, {300, 20}, {10, 190}}) {
    ASSERT_TRUE(
        xdotool(server.display, "mousemove " + std::to_string(x) + " " + std::to_string(y)));
    EXPECT_TRUE(frames_until(toolkit, at(static_cast<float>(x), static_cast<float>(y))))
        << x << "," << y << " seen as " << ImGui::GetIO().MousePos.x << ","
        << ImGui::GetIO().MousePos.y;
  }
  ASSERT_TRUE(xdotool(server.display, "mousemove 500 400"));
  EXPECT_TRUE(frames_until(toolkit, [](const ImGuiIO&) { return !ImGui::IsMousePosValid(); }));

  ASSERT_TRUE(xdotool(server.display, "mousemove 100 100 mousedown 1"));
  EXPECT_TRUE(frames_until(toolkit, [](const ImGuiIO& io) { return io.MouseDown[0]; }));
  ASSERT_TRUE(xdotool(server.display, "mousemove 150 120"));
  EXPECT_TRUE(frames_until(toolkit, at(150, 120)));
  // Outside the window again, but with the button held the exact position must still arrive; only
  // the release makes it invalid.
  ASSERT_TRUE(xdotool(server.display, "mousemove 500 300"));
  EXPECT_TRUE(frames_until(toolkit, at(500, 300)));
  ASSERT_TRUE(xdotool(server.display, "mouseup 1"));
  EXPECT_TRUE(frames_until(toolkit, [](const ImGuiIO&) { return !ImGui::IsMousePosValid(); }));
}

}  // namespace
}  // namespace brisklane::ui
