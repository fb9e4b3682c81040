/*
 * Plays the source side of XDND drags against an SDL window on a private X server and checks what
 * DragWatch reports. Messages go out with send() on a second X connection; changes() then pumps
 * SDL's queue, hands the window-system events to the watch and gathers its answers. Each test
 * alternates the two, so an expected list covers just the messages sent since the previous
 * changes().
 */
#include "ui/x11_drag.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// After gtest: Xlib defines None, which gtest uses as a name.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include "private_x_server.hpp"

namespace brisklane::ui {
namespace {

using Change = DragWatch::Change;

// A real X server of the test's own, a window of SDL's on it, and a second
// connection that plays the drag source.
class XDrag : public ::testing::Test {
 protected:
  // The environment comes before SDL_Init, since SDL picks its display there. The watch needs the
  // window, and target_ is the X id that send() addresses.
  void SetUp() override {
    if (!server_.start()) GTEST_SKIP() << "no Xvfb to run an X server";
    display_name_ = server_.display;
    env_.emplace(display_name_, /*software_backend=*/false);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError() << " on " << display_name_;
    window_ = SDL_CreateWindow("drag", 0, 0, 200, 100, SDL_WINDOW_SHOWN);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    watch_ = DragWatch::attach(window_);
    ASSERT_NE(watch_, nullptr);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(window_, &info));
    target_ = info.info.x11.window;
    source_ = XOpenDisplay(display_name_.c_str());
    ASSERT_NE(source_, nullptr);
  }

  // Also runs after a skip or a failed assertion in SetUp, hence the null checks. The watch goes
  // before its window, and the server stops last, once both connections to it are closed.
  void TearDown() override {
    if (source_) XCloseDisplay(source_);
    watch_.reset();
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
    env_.reset();
    server_.stop();
  }

  Atom atom(const char* name) { return XInternAtom(source_, name, False); }

  // l0 is the source window, l1 holds the protocol version in its top byte and flags below. Up to
  // three types fill the remaining longs; unused ones stay 0, which is None.
  void send(const char* message, long l0, long l1, std::vector<Atom> types = {}) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = target_;
    e.xclient.message_type = atom(message);
    e.xclient.format = 32;
    e.xclient.data.l[0] = l0;
    e.xclient.data.l[1] = l1;
    for (std::size_t i = 0; i < types.size() && i < 3; ++i)
      e.xclient.data.l[2 + i] = static_cast<long>(types[i]);
    // With an empty event mask, X delivers the event to the client that created the window, here
    // SDL's connection.
    XSendEvent(source_, target_, False, NoEventMask, &e);
    XFlush(source_);
  }

  // The watch's answers to whatever has arrived within a short while.
  std::vector<Change> changes() {
    std::vector<Change> out;
    // The whole 300 ms is always spent, so an empty result means that nothing was reported in that
    // time.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < until) {
      SDL_Event e;
      while (SDL_PollEvent(&e))
        if (e.type == SDL_SYSWMEVENT && e.syswm.msg)
          if (Change c = watch_->on_event(*e.syswm.msg); c != Change::Nothing) out.push_back(c);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return out;
  }

  testing::PrivateXServer server_;
  std::string display_name_;
  std::optional<testing::XEnvironment> env_;
  SDL_Window* window_ = nullptr;
  std::unique_ptr<DragWatch> watch_;
  Window target_ = 0;
  Display* source_ = nullptr;
};

TEST_F(XDrag, FilesEnterAndLeaveOtherDragsDoNot) {
  const long v5 = 5L << 24;
  send("XdndEnter", 1, v5, {atom("text/plain"), atom("text/uri-list")});
  EXPECT_EQ(changes(), (std::vector<Change>{Change::FilesEntered}));
  send("XdndLeave", 1, 0);
  EXPECT_EQ(changes(), (std::vector<Change>{Change::FilesLeft}));

  // Both messages are queued before reading: neither the entry nor the leave of a text drag may be
  // reported.
  send("XdndEnter", 1, v5, {atom("text/plain"), atom("UTF8_STRING")});
  send("XdndLeave", 1, 0);
  EXPECT_TRUE(changes().empty());
}

TEST_F(XDrag, ManyTypesAreReadFromTheSourceAndAVanishedSourceIsHarmless) {
  // Bit 0 says the types are in the source's XdndTypeList property. The file type is fourth there,
  // and the message itself carries none.
  const long more_than_three = (5L << 24) | 1;
  Window source = XCreateSimpleWindow(source_, DefaultRootWindow(source_), 0, 0, 1, 1, 0, 0, 0);
  std::vector<Atom> types = {atom("text/plain"), atom("UTF8_STRING"), atom("STRING"),
                             atom("text/uri-list")};
  XChangeProperty(source_, source, atom("XdndTypeList"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(types.data()), static_cast<int>(types.size()));
  XSync(source_, False);
  send("XdndEnter", static_cast<long>(source), more_than_three);
  EXPECT_EQ(changes(), (std::vector<Change>{Change::FilesEntered}));
  send("XdndLeave", static_cast<long>(source), 0);
  EXPECT_EQ(changes(), (std::vector<Change>{Change::FilesLeft}));

  // A source window that is gone: X answers with an error, which must not
  // end the program, and the drag does not count as files.
  XDestroyWindow(source_, source);
  XSync(source_, False);
  send("XdndEnter", static_cast<long>(source), more_than_three);
  EXPECT_TRUE(changes().empty());
  // A later file drag is still noticed after the failed lookup.
  send("XdndEnter", 1, 5L << 24, {atom("text/uri-list")});
  EXPECT_EQ(changes(), (std::vector<Change>{Change::FilesEntered}));
}

}  // namespace
}  // namespace brisklane::ui
