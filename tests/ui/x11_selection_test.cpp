/*
 * Runs read_x11_selection against a real X server and compares its answer with what a known owner
 * put there. The fixture starts the server, keeps a probe connection of its own and launches xclip
 * children that hold a selection; a test then reads by display name and checks the text, the empty
 * answer or the exact error. A child is not ready when fork returns, so the helper waits until the
 * server reports an owner before the test may read. Teardown runs in the opposite order: owners,
 * probe, server, folder.
 */
#include "ui/x11_selection.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

// After gtest: Xlib defines None, which gtest uses as a name.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include "private_x_server.hpp"

namespace brisklane::ui {
namespace {

// An X server of the test's own, and xclip (a real selection owner, which
// hands large texts over incrementally) serving files from a temp folder.
class XSelection : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip here still runs TearDown, which is why that method tests probe_ and dir_ before using
    // them.
    if (!server_.start()) GTEST_SKIP() << "no Xvfb to run an X server";
    display_ = server_.display;
    probe_ = XOpenDisplay(display_.c_str());
    ASSERT_NE(probe_, nullptr);
    // The process id keeps test programs that run at the same time out of each other's folder.
    dir_ = std::filesystem::temp_directory_path() /
           ("brisklane-selection-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }

  void TearDown() override {
    // Waiting after the signal reaps each child, so no owner is still running when the server and
    // the folder go away.
    for (pid_t p : owners_) {
      ::kill(p, SIGTERM);
      ::waitpid(p, nullptr, 0);
    }
    // This must come before the server stops: Xlib ends the whole process when it finds its
    // connection broken.
    if (probe_) XCloseDisplay(probe_);
    server_.stop();
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }

  static bool have_xclip() { return std::system("command -v xclip >/dev/null 2>&1") == 0; }

  Atom selection_atom(Selection which) {
    // PRIMARY has a predefined atom, while CLIPBOARD has to be looked up by name on the server.
    return which == Selection::Clipboard ? XInternAtom(probe_, "CLIPBOARD", False) : XA_PRIMARY;
  }

  // xclip owns the selection with `text` until the test ends.
  void own_with_xclip(Selection which, const std::string& text) {
    const auto file = dir_ / (which == Selection::Clipboard ? "clipboard" : "primary");
    std::ofstream(file, std::ios::binary) << text;
    const pid_t p = ::fork();
    ASSERT_GE(p, 0);
    // The child asks for SIGTERM on its parent's death, so xclip does not outlive a crashed test.
    // If exec fails, _exit leaves without running the exit handlers copied from the test program.
    if (p == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      const int in = ::open(file.c_str(), O_RDONLY);
      ::dup2(in, 0);
      const int quiet = ::open("/dev/null", O_WRONLY);
      ::dup2(quiet, 1);
      ::dup2(quiet, 2);
      // -quiet keeps it in the foreground, so the test can end it.
      ::execlp("xclip", "xclip", "-quiet", "-display", display_.c_str(), "-selection",
               which == Selection::Clipboard ? "clipboard" : "primary", "-i",
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    owners_.push_back(p);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Polls every 10 ms for up to 20 seconds; 0 means that nobody owns the selection yet.
    while (XGetSelectionOwner(probe_, selection_atom(which)) == 0) {
      ASSERT_LT(std::chrono::steady_clock::now(), end) << "xclip never took the selection";
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  static std::string big_text(std::size_t size) {
    // The fixed seed gives the same text on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    std::string out;
    out.reserve(size);
    while (out.size() < size) {
      // Values from 2 up become printable ASCII: 2 gives '"', 89 gives 'y', and 90 wraps round to
      // a space. A two-byte letter at the end can make the text one byte longer than asked.
      const std::uint32_t r = rng() % 100;
      if (r == 0)
        out += "\n";
      else if (r == 1)
        out += "\u00E9";  // two bytes of UTF-8
      else
        out.push_back(static_cast<char>(' ' + r % 90));
    }
    return out;
  }

  testing::PrivateXServer server_;
  std::string display_;
  Display* probe_ = nullptr;
  std::filesystem::path dir_;
  std::vector<pid_t> owners_;
};

TEST_F(XSelection, NobodyOwnsItGivesNothing) {
  for (Selection which : {Selection::Clipboard, Selection::Primary}) {
    auto got = read_x11_selection(which, {}, display_);
    // Having no owner is a success that holds no text, not an error.
    ASSERT_TRUE(got) << got.error();
    EXPECT_FALSE(got.value());
  }
}

TEST_F(XSelection, FiveMegabytesComeOverIncrementallyAndWhole) {
  if (!have_xclip()) GTEST_SKIP() << "xclip is not installed";
  const std::string text = big_text(5 * 1000 * 1000);
  own_with_xclip(Selection::Clipboard, text);
  // Both selections are owned at once, so a read that mixed them up would return the wrong text.
  own_with_xclip(Selection::Primary, "the primary one");

  auto got = read_x11_selection(Selection::Clipboard, {}, display_);
  ASSERT_TRUE(got) << got.error();
  ASSERT_TRUE(got.value());
  EXPECT_EQ(got.value()->size(), text.size());
  // Compared as a bool so that a mismatch does not print megabytes of text.
  EXPECT_TRUE(*got.value() == text);

  auto primary = read_x11_selection(Selection::Primary, {}, display_);
  ASSERT_TRUE(primary) << primary.error();
  EXPECT_EQ(primary.value(), "the primary one");

  // Over the size bound: refused, with the reason. The owner's first chunk
  // (xclip sends 4 MiB at most) is already too large.
  SelectionLimits small;
  small.max_bytes = 1 << 20;
  auto refused = read_x11_selection(Selection::Clipboard, small, display_);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "it is larger than 1 MiB");
}

TEST_F(XSelection, AnOwnerThatNeverAnswersTimesOut) {
  // This connection takes the clipboard and then never reads its events.
  Display* mute = XOpenDisplay(display_.c_str());
  ASSERT_NE(mute, nullptr);
  const Window w = XCreateSimpleWindow(mute, DefaultRootWindow(mute), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(mute, XInternAtom(mute, "CLIPBOARD", False), w, CurrentTime);
  // Xlib buffers requests; without this round trip the read could start before the server knows of
  // the new owner.
  XSync(mute, False);
  SelectionLimits quick;
  quick.idle = std::chrono::milliseconds(300);
  auto got = read_x11_selection(Selection::Clipboard, quick, display_);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error(), "the program that holds it did not hand it over in time");
  XCloseDisplay(mute);
}

// Needs no fixture, since the point is a display name with no server behind it.
TEST(X11Selection, NoDisplayIsAFailureNotACrash) {
  auto got = read_x11_selection(Selection::Clipboard, {}, ":987654");
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error(), "there is no X display to read it from");
}

}  // namespace
}  // namespace brisklane::ui
