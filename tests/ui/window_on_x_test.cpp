// A real window of ours on an X server of the test's own.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

#include "ui/window.hpp"

// After gtest: Xlib defines None, which gtest uses as a name.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "private_x_server.hpp"

namespace brisklane::ui {
namespace {

using namespace std::chrono_literals;

// Whether a top-level window of the server has an icon.
bool some_window_has_an_icon(Display* x) {
  const Atom icon = XInternAtom(x, "_NET_WM_ICON", False);
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) return false;
  bool found = false;
  for (unsigned int i = 0; i < count && !found; ++i) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(x, children[i], icon, 0, 4, False, AnyPropertyType, &type, &format,
                           &items, &after, &data) == Success)
      found = items > 0;
    if (data) XFree(data);
  }
  if (children) XFree(children);
  return found;
}

// Whether some top-level window of the server is mapped and viewable.
bool some_window_is_viewable(Display* x) {
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) return false;
  bool found = false;
  for (unsigned int i = 0; i < count && !found; ++i) {
    XWindowAttributes a;
    found = XGetWindowAttributes(x, children[i], &a) && a.map_state == IsViewable;
  }
  if (children) XFree(children);
  return found;
}

// The window is mapped with its first frame, as soon as that is drawn; the
// icon, drawn on a thread of its own, reaches the window after it.
TEST(WindowOnX, TheFirstFrameIsShownAtOnceAndTheIconFollows) {
  testing::PrivateXServer server;
  if (!server.start()) GTEST_SKIP() << "no Xvfb to run an X server";
  const testing::XEnvironment env(server.display, /*software_backend=*/true);
  Display* x = XOpenDisplay(server.display.c_str());
  ASSERT_NE(x, nullptr);
  {
    Window window;
    WindowSettings s;
    s.width = 200;
    s.height = 120;
    s.min_width = 100;
    s.min_height = 100;
    ASSERT_TRUE(window.open(s).ok());
    EXPECT_FALSE(some_window_has_an_icon(x));
    window.wait(0ms);
    EXPECT_FALSE(some_window_is_viewable(x));

    window.begin_frame();
    window.end_frame(false);
    EXPECT_TRUE(window.presented());
    EXPECT_FALSE(window.discarded());
    EXPECT_TRUE(some_window_is_viewable(x));
    // With no window manager to give it, the window takes the keyboard focus.
    const auto focus_deadline = std::chrono::steady_clock::now() + 20s;
    while (!window.focused() && std::chrono::steady_clock::now() < focus_deadline)
      window.wait(50ms);
    EXPECT_TRUE(window.focused());

    bool icon = false;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!icon && std::chrono::steady_clock::now() < deadline) {
      window.wait(50ms);
      window.begin_frame();
      window.end_frame(false);
      icon = some_window_has_an_icon(x);
    }
    EXPECT_TRUE(icon);
  }
  XCloseDisplay(x);
}

}  // namespace
}  // namespace brisklane::ui
