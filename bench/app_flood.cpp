// How long the window takes to answer a key while panes flood: the real
// program under a private Xvfb, one tab of sixteen panes, a real key press
// (XTest) of Ctrl+Shift+P, and the first picture of the window that shows the
// palette (its card's top edge, read back from the X server). Each round
// measures 0, 1, 4 and 16 flooding panes in turn in the same window, so the
// floods' figures and the idle one are taken side by side.
//
// Needs Xvfb and the program (`BRISKLANE_BENCH_PROGRAM`, else the one built
// beside this benchmark). `BRISKLANE_BENCH_FLOOD` is the command a flooding
// pane runs (default `yes`), `BRISKLANE_BENCH_ROUNDS` the number of rounds.
// The back end is the program's default unless `BRISKLANE_GPU_BACKEND` says.

// Ours before Xlib, whose macros (Status, Bool) would rewrite our names.
#include "scratch_path.hpp"
#include "settings/session.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
using brisklane::bench::ScratchPath;

constexpr int kPanes = 16;
constexpr std::array<int, 4> kFloods = {0, 1, 4, 16};
constexpr int kSamplesPerVisit = 3;
constexpr auto kSettle = 700ms;        // floods switched on reach their pace
constexpr auto kGiveUp = 30s;          // a sample that takes longer counts as this
constexpr int kPaletteTop = 70;        // the card's top edge in the window
constexpr int kPaletteHalfSpan = 280;  // of the card's 600 px, inside its corners

std::string env_or(const char* name, std::string fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::string(v) : fallback;
}

double ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const double at = p * double(v.size() - 1);
  const std::size_t lo = std::size_t(std::floor(at));
  const std::size_t hi = std::min(lo + 1, v.size() - 1);
  return v[lo] + (v[hi] - v[lo]) * (at - double(lo));
}

// One pane's program: claims the first free number, then floods while its
// control pipe last said "on". The flood is a process group of its own, so
// that "off" ends all of it (`sh -c` does not hand its process over).
constexpr const char* kPaneScript = R"(#!/bin/sh
dir=${0%/*}
i=0
while ! mkdir "$dir/claim.$i" 2>/dev/null; do
  i=$((i+1))
  [ $i -ge 64 ] && exit 1
done
pid=
while :; do
  read -r cmd < "$dir/ctl.$i" || continue
  case $cmd in
    on) [ -z "$pid" ] && { setsid sh -c "$BRISKLANE_BENCH_FLOOD" & pid=$!; } ;;
    off) [ -n "$pid" ] && { kill -- -$pid; wait $pid; pid=; } ;;
  esac
done
)";

pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env_overlay,
            int keep_fd = -1) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  ::setsid();
  for (const auto& kv : env_overlay) ::putenv(const_cast<char*>(kv.c_str()));
  for (int fd = 3; fd < 1024; ++fd)
    if (fd != keep_fd) ::close(fd);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  ::execvp(args[0], args.data());
  ::_exit(127);
}

void stop(pid_t& pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  for (int i = 0; i < 100; ++i) {
    if (::waitpid(pid, nullptr, WNOHANG) == pid) {
      pid = -1;
      return;
    }
    std::this_thread::sleep_for(20ms);
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  pid = -1;
}

// `columns` side by side, each a stack of `rows` panes (powers of two).
brisklane::settings::LayoutNode grid(int columns, int rows) {
  using brisklane::settings::LayoutNode;
  if (columns > 1)
    return LayoutNode::split(true, 0.5f, grid(columns / 2, rows), grid(columns / 2, rows));
  if (rows > 1) return LayoutNode::split(false, 0.5f, grid(1, rows / 2), grid(1, rows / 2));
  return LayoutNode::pane("flood-pane");
}

class FloodWindow {
 public:
  FloodWindow() : scratch_(brisklane::bench::make_scratch_folder("brisklane-bench-flood")) {}
  ~FloodWindow() {
    if (display_) XCloseDisplay(display_);
    stop(app_);
    stop(xvfb_);
  }

  std::optional<std::string> start() {
    const fs::path dir = scratch_.path();
    const fs::path config = dir / "config" / "Brisklane";
    fs::create_directories(config);
    fs::create_directories(dir / "state");
    fs::create_directories(dir / "panes");
    std::ofstream(config / "settings.toml") << "\n";
    brisklane::settings::SavedSession session;
    session.tabs.push_back(grid(4, kPanes / 4));
    std::ofstream(config / "session.toml") << brisklane::settings::session_text(session);
    const fs::path script = dir / "panes" / "flood-pane";
    std::ofstream(script) << kPaneScript;
    fs::permissions(script, fs::perms::owner_all);
    for (int i = 0; i < kPanes; ++i)
      ::mkfifo((dir / "panes" / ("ctl." + std::to_string(i))).c_str(), 0600);

    int fds[2];
    if (::pipe(fds) != 0) return "no pipe";
    xvfb_ = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1400x900x24",
                   "-nolisten", "tcp"},
                  {}, fds[1]);
    ::close(fds[1]);
    std::string number;
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (number.empty()) return "no Xvfb";
    display_name_ = ":" + number;

    const std::string program = env_or("BRISKLANE_BENCH_PROGRAM", BRISKLANE_BENCH_DEFAULT_PROGRAM);
    std::vector<std::string> env = {
        "DISPLAY=" + display_name_,
        "SDL_VIDEODRIVER=x11",
        "XDG_CONFIG_HOME=" + (dir / "config").string(),
        "XDG_STATE_HOME=" + (dir / "state").string(),
        "SHELL=" + script.string(),
        "BRISKLANE_BENCH_FLOOD=" + env_or("BRISKLANE_BENCH_FLOOD", "yes"),
    };
    app_ = spawn({program}, env);

    display_ = XOpenDisplay(display_name_.c_str());
    if (!display_) return "cannot open " + display_name_;
    const auto deadline = Clock::now() + 60s;
    while (!(window_ = find_window()) || !panes_ready()) {
      if (Clock::now() > deadline) return "the window or its panes did not come up";
      if (::waitpid(app_, nullptr, WNOHANG) == app_) return "the program ended";
      std::this_thread::sleep_for(50ms);
    }
    XWindowAttributes attrs;
    XGetWindowAttributes(display_, window_, &attrs);
    width_ = attrs.width;
    XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
    XSync(display_, False);
    std::this_thread::sleep_for(1500ms);  // the first frames, the shells' start
    return calibrate();
  }

  // Turns the first `n` panes' floods on and the others off.
  void set_floods(int n) {
    for (int i = 0; i < kPanes; ++i) {
      const bool on = i < n;
      if (on == flooding_[std::size_t(i)]) continue;
      tell(i, on ? "on\n" : "off\n");
      flooding_[std::size_t(i)] = on;
    }
  }

  // One key press to the palette's first picture, and its close; nullopt
  // when the palette never showed.
  std::optional<double> sample() {
    const auto start = Clock::now();
    press_palette_chord();
    const bool shown = wait_for(true, start + kGiveUp);
    const double took = ms(Clock::now() - start);
    key(XK_Escape);
    wait_for(false, Clock::now() + kGiveUp);
    if (!shown) return std::nullopt;
    return took;
  }

 private:
  bool panes_ready() const {
    for (int i = 0; i < kPanes; ++i)
      if (!fs::exists(scratch_.path() / "panes" / ("claim." + std::to_string(i)))) return false;
    return true;
  }

  Window find_window() {
    Window root = DefaultRootWindow(display_), parent, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display_, root, &root, &parent, &children, &count)) return 0;
    const Atom pid_atom = XInternAtom(display_, "_NET_WM_PID", False);
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
      Atom type;
      int format;
      unsigned long items, after;
      unsigned char* data = nullptr;
      if (XGetWindowProperty(display_, children[i], pid_atom, 0, 1, False, XA_CARDINAL, &type,
                             &format, &items, &after, &data) == Success &&
          data && items == 1 && *reinterpret_cast<unsigned long*>(data) == unsigned(app_)) {
        XWindowAttributes attrs;
        if (XGetWindowAttributes(display_, children[i], &attrs) && attrs.map_state == IsViewable)
          found = children[i];
      }
      if (data) XFree(data);
    }
    if (children) XFree(children);
    return found;
  }

  void tell(int pane, const char* what) {
    const fs::path fifo = scratch_.path() / "panes" / ("ctl." + std::to_string(pane));
    // No reader yet (the pane is between two reads): try again shortly.
    for (int tries = 0; tries < 500; ++tries) {
      const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) {
        const ssize_t n = ::write(fd, what, std::char_traits<char>::length(what));
        ::close(fd);
        if (n > 0) return;
      }
      std::this_thread::sleep_for(2ms);
    }
    std::fprintf(stderr, "pane %d did not take \"%s\"\n", pane, what);
  }

  void key(KeySym sym) {
    const KeyCode code = XKeysymToKeycode(display_, sym);
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    XFlush(display_);
  }

  void press_palette_chord() {
    const KeyCode ctrl = XKeysymToKeycode(display_, XK_Control_L);
    const KeyCode shift = XKeysymToKeycode(display_, XK_Shift_L);
    const KeyCode p = XKeysymToKeycode(display_, XK_p);
    XTestFakeKeyEvent(display_, ctrl, True, CurrentTime);
    XTestFakeKeyEvent(display_, shift, True, CurrentTime);
    XTestFakeKeyEvent(display_, p, True, CurrentTime);
    XTestFakeKeyEvent(display_, p, False, CurrentTime);
    XTestFakeKeyEvent(display_, shift, False, CurrentTime);
    XTestFakeKeyEvent(display_, ctrl, False, CurrentTime);
    XFlush(display_);
  }

  // The card's top rows, inside its corners: one colour throughout when the
  // palette is shown.
  std::vector<unsigned long> edge_row(int y) {
    std::vector<unsigned long> out;
    XImage* image = XGetImage(display_, window_, width_ / 2 - kPaletteHalfSpan, y,
                              2 * kPaletteHalfSpan, 1, AllPlanes, ZPixmap);
    if (!image) return out;
    for (int x = 0; x < 2 * kPaletteHalfSpan; ++x) out.push_back(XGetPixel(image, x, 0));
    XDestroyImage(image);
    return out;
  }

  static bool uniform(const std::vector<unsigned long>& row, std::optional<unsigned long> colour) {
    if (row.empty()) return false;
    for (unsigned long px : row)
      if (px != row.front()) return false;
    return !colour || row.front() == *colour;
  }

  bool palette_shown() {
    return uniform(edge_row(kPaletteTop + 3), card_) && uniform(edge_row(kPaletteTop + 6), card_);
  }

  bool wait_for(bool shown, Clock::time_point deadline) {
    while (Clock::now() < deadline) {
      if (palette_shown() == shown) return true;
      std::this_thread::sleep_for(500us);
    }
    return false;
  }

  // Learns the card's colour from one opening of the palette on idle panes.
  std::optional<std::string> calibrate() {
    if (uniform(edge_row(kPaletteTop + 3), std::nullopt) &&
        uniform(edge_row(kPaletteTop + 6), std::nullopt))
      return "the card's rows are one colour before the palette opens";
    const unsigned long before = edge_row(kPaletteTop + 3).front();
    press_palette_chord();
    const auto deadline = Clock::now() + 10s;
    while (Clock::now() < deadline) {
      auto top = edge_row(kPaletteTop + 3);
      if (uniform(top, std::nullopt) && uniform(edge_row(kPaletteTop + 6), top.front()) &&
          top.front() != before) {
        card_ = top.front();
        break;
      }
      std::this_thread::sleep_for(1ms);
    }
    if (!card_) return "the palette did not show";
    key(XK_Escape);
    if (!wait_for(false, Clock::now() + 10s)) return "the palette did not close";
    return std::nullopt;
  }

  ScratchPath scratch_;
  pid_t xvfb_ = -1;
  pid_t app_ = -1;
  std::string display_name_;
  Display* display_ = nullptr;
  Window window_ = 0;
  int width_ = 0;
  std::optional<unsigned long> card_;
  std::array<bool, kPanes> flooding_{};
};

void BM_PaletteUnderFlood(benchmark::State& state) {
  FloodWindow window;
  if (auto failed = window.start()) {
    state.SkipWithError(failed->c_str());
    return;
  }
  std::array<std::vector<double>, kFloods.size()> taken;
  std::mt19937 random(42);
  std::uniform_int_distribution<int> pause_ms(60, 160);
  std::size_t first = 0;
  int missed = 0;
  for (auto _ : state) {
    // Each round starts with the next configuration, so none is always
    // measured right after the same other.
    for (std::size_t k = 0; k < kFloods.size(); ++k) {
      const std::size_t c = (first + k) % kFloods.size();
      window.set_floods(kFloods[c]);
      std::this_thread::sleep_for(kSettle);
      for (int s = 0; s < kSamplesPerVisit; ++s) {
        const auto took = window.sample();
        if (!took) ++missed;
        taken[c].push_back(took.value_or(ms(kGiveUp)));
        std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms(random)));
      }
    }
    first = (first + 1) % kFloods.size();
    state.SetIterationTime(taken.back().back() / 1000);
  }
  window.set_floods(0);

  const double idle_p95 = percentile(taken[0], 0.95);
  std::fprintf(stderr, "\nkey press to palette shown, %zu samples each (ms):\n", taken[0].size());
  std::fprintf(stderr, "%8s %8s %8s %8s %10s\n", "floods", "p50", "p95", "max", "p95/idle");
  for (std::size_t c = 0; c < kFloods.size(); ++c) {
    const double p50 = percentile(taken[c], 0.5), p95 = percentile(taken[c], 0.95);
    const double max = percentile(taken[c], 1.0);
    std::fprintf(stderr, "%8d %8.1f %8.1f %8.1f %10.2f\n", kFloods[c], p50, p95, max,
                 idle_p95 > 0 ? p95 / idle_p95 : 0);
    const std::string n = std::to_string(kFloods[c]);
    state.counters["p50_" + n] = p50;
    state.counters["p95_" + n] = p95;
  }
  state.counters["p95_16_vs_idle"] = idle_p95 > 0 ? percentile(taken.back(), 0.95) / idle_p95 : 0;
  if (missed) state.counters["missed"] = missed;
}
BENCHMARK(BM_PaletteUnderFlood)
    ->Iterations(std::stoi(env_or("BRISKLANE_BENCH_ROUNDS", "12")))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
