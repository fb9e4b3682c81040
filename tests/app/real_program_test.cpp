// The program as a user runs it, under an X server of the test's own and
// driven by real key presses.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "../ui/private_x_server.hpp"

// Last: its macros (None, Bool) break what comes after.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace brisklane::app {
namespace {

namespace stdfs = std::filesystem;
using namespace std::chrono_literals;

bool xdotool(const std::string& display, const std::string& args, std::string* out = nullptr) {
  const std::string command = "DISPLAY=" + display + " xdotool " + args + " 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return false;
  char buf[256];
  std::string text;
  while (std::fgets(buf, sizeof buf, pipe)) text += buf;
  if (out) *out = text;
  return ::pclose(pipe) == 0;
}

template <class Done>
bool wait_until(Done done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// Gone, or dead and waiting to be reaped by us (its parent after an orphaning).
bool gone(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return true;
  const auto close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z';
}

class RealProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::access(kProgram, X_OK) != 0) GTEST_SKIP() << "no program at " << kProgram;
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xdotool";
    if (!server_.start("1200x800x24")) GTEST_SKIP() << "no Xvfb";
    std::string tmpl = (stdfs::temp_directory_path() / "brisklane-quit-XXXXXX").string();
    dir_ = ::mkdtemp(tmpl.data());
    stdfs::create_directories(dir_ / "bin");
    // Orphans of the program come to this process, so that one left running
    // can be seen (and is ended here).
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
  }
  void TearDown() override {
    if (program_ > 0) {
      ::kill(program_, SIGKILL);
      ::waitpid(program_, nullptr, 0);
    }
    for (pid_t pid : left_) ::kill(pid, SIGKILL);
    while (::waitpid(-1, nullptr, WNOHANG) > 0) {
    }
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
    if (!dir_.empty()) stdfs::remove_all(dir_);
  }

  void script(const std::string& name, const std::string& body) {
    const stdfs::path path = dir_ / "bin" / name;
    std::ofstream(path) << "#!/bin/sh\n" << body;
    ::chmod(path.c_str(), 0755);
  }

  // Starts the program with its settings in the test's folder and waits for
  // its window to take the keys.
  void start(const std::string& settings) {
    std::ofstream(dir_ / "settings.toml") << settings;
    std::vector<std::string> env = {
        "DISPLAY=" + server_.display,
        "SDL_VIDEODRIVER=x11",
        "BRISKLANE_GPU_BACKEND=software",
        "BRISKLANE_SETTINGS=" + (dir_ / "settings.toml").string(),
        "BRISKLANE_LOG_FILE=" + (dir_ / "events.log").string(),
        "HOME=" + dir_.string(),
        "PATH=" + (dir_ / "bin").string() + ":/usr/bin:/bin",
    };
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string arg0 = kProgram;
    char* argv[] = {arg0.data(), nullptr};
    ASSERT_EQ(::posix_spawn(&program_, kProgram, nullptr, nullptr, argv, envp.data()), 0);
    // Found before it is mapped, a window cannot take the focus yet.
    ASSERT_TRUE(wait_until(
        [&] {
          if (!xdotool(server_.display, "search --onlyvisible --classname brisklane", &window_))
            return false;
          window_ = window_.substr(0, window_.find('\n'));
          return xdotool(server_.display, "windowfocus " + window_);
        },
        30s));
    std::this_thread::sleep_for(300ms);
  }

  bool keys(const std::string& chord) { return xdotool(server_.display, "key " + chord); }

  // The brightness (0..765) of the screen's pixel at x, y; -1 when unreadable.
  int brightness(int x, int y) {
    Display* d = XOpenDisplay(server_.display.c_str());
    if (!d) return -1;
    int sum = -1;
    if (XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, 1, 1, AllPlanes, ZPixmap)) {
      const unsigned long p = XGetPixel(image, 0, 0);
      sum = static_cast<int>(((p >> 16) & 0xff) + ((p >> 8) & 0xff) + (p & 0xff));
      XDestroyImage(image);
    }
    XCloseDisplay(d);
    return sum;
  }

  // The screen's pixels in a rectangle given in the window's coordinates;
  // empty when unreadable.
  std::vector<unsigned long> pixels(int x, int y, int width, int height) {
    std::vector<unsigned long> out;
    Display* d = XOpenDisplay(server_.display.c_str());
    if (!d) return out;
    int wx = 0, wy = 0;
    Window child;
    const Window w = std::strtoul(window_.c_str(), nullptr, 10);
    if (XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &wx, &wy, &child)) {
      if (XImage* image = XGetImage(d, DefaultRootWindow(d), wx + x, wy + y, width, height,
                                    AllPlanes, ZPixmap)) {
        for (int j = 0; j < height; ++j)
          for (int i = 0; i < width; ++i) out.push_back(XGetPixel(image, i, j));
        XDestroyImage(image);
      }
    }
    XCloseDisplay(d);
    return out;
  }

  std::string log_text() const {
    std::ifstream in(dir_ / "events.log");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // Waits for the program to end by itself.
  bool ended(std::chrono::milliseconds limit) {
    return wait_until(
        [&] {
          if (::waitpid(program_, nullptr, WNOHANG) != program_) return false;
          program_ = -1;
          return true;
        },
        limit);
  }

  static constexpr const char* kProgram = BRISKLANE_BINARY_DIR "/src/app/brisklane";
  ui::testing::PrivateXServer server_;
  std::string window_;  // the program's window id, in decimal
  stdfs::path dir_;
  pid_t program_ = -1;
  std::vector<pid_t> left_;
};

// How many colours a picture holds: text draws more than one.
std::size_t colours(std::vector<unsigned long> p) {
  std::sort(p.begin(), p.end());
  return static_cast<std::size_t>(std::unique(p.begin(), p.end()) - p.begin());
}

// A `docker` that never answers: the palette's own listing hangs in it.
// Quitting then ends it; it does not live on.
TEST_F(RealProgram, QuittingEndsAHangingDockerListing) {
  const stdfs::path pid_file = dir_ / "docker.pid";
  script("docker", "echo $$ > '" + pid_file.string() + ".tmp'; mv '" + pid_file.string() +
                       ".tmp' '" + pid_file.string() + "'\nexec /bin/sleep 60\n");
  start("[keys]\n\"Ctrl+Alt+Q\" = \"quit\"\n");
  // A strip across the middle of the window: the palette's rows cover it,
  // the empty terminal below them is one colour.
  auto palette_shown = [&] { return colours(pixels(400, 200, 400, 1)) > 1; };
  ASSERT_TRUE(keys("ctrl+shift+p"));
  ASSERT_TRUE(wait_until([&] { return stdfs::exists(pid_file); }, 20s))
      << "the palette started no listing";
  pid_t docker = 0;
  std::ifstream(pid_file) >> docker;
  ASSERT_GT(docker, 0);
  left_.push_back(docker);
  ASSERT_TRUE(wait_until(palette_shown, 20s)) << "the palette was not drawn";
  ASSERT_TRUE(keys("Escape"));
  // The chord goes once the palette and its input are gone, as a person
  // would press it, not in the same frame as the Escape.
  ASSERT_TRUE(wait_until([&] { return !palette_shown(); }, 20s)) << "the palette stayed open";
  ASSERT_TRUE(keys("ctrl+alt+q"));
  ASSERT_TRUE(ended(20s)) << "the program did not quit; its log:\n" << log_text();
  EXPECT_TRUE(wait_until([&] { return gone(docker); }, 2s))
      << "docker (pid " << docker << ") outlived the program";
}

// Escape and a chord pressed with no pause between them: Escape closes the
// palette and the chord is no longer its input's, so it quits.
TEST_F(RealProgram, AChordPressedRightAfterTheEscapeThatClosesThePaletteRuns) {
  start("[keys]\n\"Ctrl+Shift+Q\" = \"quit\"\n");
  auto palette_shown = [&] { return colours(pixels(400, 200, 400, 1)) > 1; };
  ASSERT_TRUE(keys("ctrl+shift+p"));
  ASSERT_TRUE(wait_until(palette_shown, 20s)) << "the palette was not drawn";
  ASSERT_TRUE(keys("--delay 0 Escape ctrl+shift+q"));
  EXPECT_TRUE(ended(10s)) << "the program did not quit; its log:\n" << log_text();
}

// A query, two arrows and Enter typed faster than frames are drawn: Enter
// runs the row the arrows chose, not the first one. The third theme row is
// the light one.
TEST_F(RealProgram, ThePaletteRunsTheRowArrowsTypedInOneBurstChose) {
  start("");
  const int dark = brightness(600, 400);
  ASSERT_GE(dark, 0);
  ASSERT_LT(dark, 300) << "the window does not start dark";
  ASSERT_TRUE(keys("ctrl+shift+p"));
  std::this_thread::sleep_for(500ms);
  ASSERT_TRUE(xdotool(server_.display, "type --delay 6 theme"));
  ASSERT_TRUE(xdotool(server_.display, "key --delay 6 Down Down Return"));
  EXPECT_TRUE(wait_until([&] { return brightness(600, 400) > 600; }, 10s))
      << "another row than the third ran: brightness " << brightness(600, 400);
}

// The share of pixels that differ between two pictures of one rectangle.
double changed(const std::vector<unsigned long>& a, const std::vector<unsigned long>& b) {
  if (a.empty() || a.size() != b.size()) return 1;
  std::size_t n = 0;
  for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
  return static_cast<double>(n) / static_cast<double>(a.size());
}

// Ctrl+Shift+A opens the AI Workspace, 290 px wide at the window's left,
// beside a terminal that still shows its prompt; a second press closes it
// and the terminal takes the whole width again.
TEST_F(RealProgram, CtrlShiftATogglesTheAiWorkspaceBesideTheTerminal) {
  start("");
  // A band across the window's empty lower part, from inside where the
  // panel goes to beyond its right edge, and the terminal's first lines
  // right of the panel.
  constexpr int kPanel = 290, kBandY = 450;
  auto band = [&] { return pixels(0, kBandY, 340, 1); };
  auto prompt_beside_panel = [&] { return pixels(kPanel + 10, 45, 400, 60); };
  auto inside = [](const std::vector<unsigned long>& row) {
    return std::vector<unsigned long>(row.begin() + 10, row.begin() + kPanel - 10);
  };
  auto beyond = [](const std::vector<unsigned long>& row) {
    return std::vector<unsigned long>(row.begin() + kPanel + 10, row.end());
  };
  ASSERT_TRUE(wait_until([&] { return colours(pixels(5, 45, 400, 60)) > 2; }, 20s))
      << "the shell printed no prompt";
  const auto closed = band();
  ASSERT_EQ(closed.size(), 340u);

  ASSERT_TRUE(keys("ctrl+shift+a"));
  EXPECT_TRUE(wait_until([&] { return changed(inside(closed), inside(band())) > 0.9; }, 10s))
      << "no panel at the window's left";
  EXPECT_LT(changed(beyond(closed), beyond(band())), 0.05) << "the panel is wider than 300 px";
  EXPECT_TRUE(wait_until([&] { return colours(prompt_beside_panel()) > 2; }, 10s))
      << "the terminal beside the panel shows no text";

  ASSERT_TRUE(keys("ctrl+shift+a"));
  EXPECT_TRUE(wait_until([&] { return changed(closed, band()) < 0.02; }, 10s))
      << "the panel did not close";
}

}  // namespace
}  // namespace brisklane::app
