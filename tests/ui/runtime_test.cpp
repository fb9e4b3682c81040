#include "ui/runtime.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace brisklane::ui {
namespace {

using namespace std::chrono_literals;
struct Tick {};
struct Slow {};
struct Done {
  std::string text;
};
using Msg = std::variant<Tick, Slow, Done, int>;
using Clock = std::chrono::steady_clock;

TEST(Timers, IdentityIsPeriodAndKind) {
  TimerSet<Msg> timers;
  const auto t0 = Clock::time_point{} + 1h;
  timers.update({{2000ms, Tick{}}, {2000ms, Slow{}}, {4000ms, Tick{}}, {2000ms, Tick{}}}, t0);
  EXPECT_EQ(timers.size(), 3u);  // the duplicate is one timer
  EXPECT_TRUE(timers.fire(t0 + 1999ms).empty());
  EXPECT_EQ(timers.fire(t0 + 2000ms).size(), 2u);  // first tick one period after the start
  // Kept while returned again: the schedule does not restart.
  timers.update({{2000ms, Tick{}}, {4000ms, Tick{}}}, t0 + 3000ms);
  EXPECT_EQ(timers.next_due(), t0 + 4000ms);
  EXPECT_EQ(timers.fire(t0 + 4000ms).size(), 2u);
}

TEST(Timers, StoppedWhenDroppedAndRestartedAnew) {
  TimerSet<Msg> timers;
  const auto t0 = Clock::time_point{} + 1h;
  timers.update({{2000ms, Tick{}}}, t0);
  timers.update({}, t0 + 1000ms);
  EXPECT_FALSE(timers.next_due());
  EXPECT_TRUE(timers.fire(t0 + 2000ms).empty());
  timers.update({{2000ms, Tick{}}}, t0 + 2500ms);
  EXPECT_EQ(timers.next_due(), t0 + 4500ms);
}

TEST(Timers, MissedTicksAreSkippedNotBurst) {
  TimerSet<Msg> timers;
  const auto t0 = Clock::time_point{} + 1h;
  timers.update({{500ms, Tick{}}}, t0);
  EXPECT_EQ(timers.fire(t0 + 2600ms).size(), 1u);  // five were due; one is delivered
  EXPECT_EQ(timers.next_due(), t0 + 3000ms);       // the phase is kept
}

class JobTest : public ::testing::Test {
 protected:
  // Runs a job and waits for the one message it delivers.
  Msg run_job(Task<Msg>::Job job) {
    std::mutex m;
    std::condition_variable cv;
    std::atomic<int> wakes{0};
    auto inbox = std::make_shared<Inbox<Msg>>([&] {
      std::lock_guard lock(m);
      ++wakes;
      cv.notify_all();
    });
    detail::start_job<Msg>(std::move(job), inbox);
    std::unique_lock lock(m);
    EXPECT_TRUE(cv.wait_for(lock, 10s, [&] { return wakes > 0; }));
    auto got = inbox->drain();
    EXPECT_EQ(got.size(), 1u);
    return got.empty() ? Msg{-1} : got.front();
  }
};

TEST_F(JobTest, ValueFailureAndUnknownFailure) {
  auto fail = [](const std::string& what) { return Msg{Done{"failed: " + what}}; };
  EXPECT_EQ(std::get<int>(run_job({[] { return Msg{42}; }, fail})), 42);
  EXPECT_EQ(
      std::get<Done>(run_job({[]() -> Msg { throw std::runtime_error("disk on fire"); }, fail}))
          .text,
      "failed: disk on fire");
  EXPECT_EQ(std::get<Done>(run_job({[]() -> Msg { throw 7; }, fail})).text,
            "failed: unknown error");
}

TEST_F(JobTest, AThreadThatCannotStartDeliversTheFailure) {
  auto& starter = detail::thread_starter();
  const auto real = starter;
  starter = [](std::function<void()>, std::string& error) {
    error = "Resource temporarily unavailable";
    return false;
  };
  bool ran = false;
  const Msg got = run_job({[&] {
                             ran = true;
                             return Msg{1};
                           },
                           [](const std::string& what) { return Msg{Done{"failed: " + what}}; }});
  starter = real;
  EXPECT_FALSE(ran);
  EXPECT_EQ(std::get<Done>(got).text, "failed: Resource temporarily unavailable");
}

TEST(Post, WithoutARunningLoopIsRefused) {
  EXPECT_FALSE(post(Msg{1}));
  waker()();  // harmless
}

// The whole loop on SDL's dummy video driver with the software renderer:
// boot, a job, a timer, a screenshot and closing.
struct LoopState {
  int ticks = 0;
  std::vector<std::string> log;
  bool shot = false;
};

TEST(Run, LoopDeliversJobsTimersScreenshotsAndCloses) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  ::setenv("BRISKLANE_GPU_BACKEND", "software", 1);
  Application<LoopState, Msg> app;
  app.boot = [] {
    return std::pair{LoopState{}, Task<Msg>::job([] { return Msg{Done{"job"}}; },
                                                 [](const std::string&) { return Msg{-1}; })};
  };
  int width = 0, height = 0;
  std::uint8_t corner = 0;
  app.update = [&](LoopState& s, Msg m) -> Task<Msg> {
    if (std::holds_alternative<Done>(m)) {
      s.log.push_back(std::get<Done>(m).text);
      if (std::get<Done>(m).text == "job")
        return Task<Msg>::screenshot([&](Screenshot shot) {
          width = shot.width;
          height = shot.height;
          corner = shot.rgba.empty() ? 0 : shot.rgba[0];
          return Msg{Done{"shot"}};
        });
    }
    if (std::holds_alternative<Tick>(m) && ++s.ticks == 2) return Task<Msg>::close_window();
    return {};
  };
  app.view = [](const LoopState&) {
    return Element<Msg>::container(Element<Msg>::text("hi"))
        .width(Fill)
        .height(Fill)
        .background(Color::rgb(0x204060));
  };
  app.subscription = [](const LoopState&) { return Subscriptions<Msg>{{50ms, Tick{}}}; };
  app.title = [](const LoopState& s) { return "ticks " + std::to_string(s.ticks); };
  app.on_window_event = [](const WindowEvent&) { return std::optional<Msg>(); };

  WindowSettings settings;
  settings.width = 320;
  settings.height = 200;
  settings.min_width = 100;
  settings.min_height = 100;
  const auto started = Clock::now();
  const auto status = run(settings, app);
  if (!status.ok()) GTEST_SKIP() << "no dummy video driver: " << status.error();
  EXPECT_LT(Clock::now() - started, 5s);
  EXPECT_EQ(width, 320);
  EXPECT_EQ(height, 200);
  EXPECT_EQ(corner, 0x20);     // the container's background, top-down
  EXPECT_FALSE(post(Msg{1}));  // the loop has ended
  ::unsetenv("SDL_VIDEODRIVER");
  ::unsetenv("BRISKLANE_GPU_BACKEND");
}

// Runs a window through 3000 messages posted 50 µs apart; the view either
// changes with each message or shows the same text. Gives the frames built
// and the time taken, or none when no window can be made here.
struct Flood {
  int frames = 0;
  long long elapsed_ms = 0;
};
constexpr int kFloodMessages = 3000;
std::optional<Flood> flood(bool view_changes, std::string& why) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  ::setenv("BRISKLANE_GPU_BACKEND", "software", 1);
  Flood out;
  Application<LoopState, Msg> app;
  app.boot = [] {
    std::thread([] {
      for (int i = 0; i < kFloodMessages; ++i) {
        while (!post(Msg{i})) std::this_thread::yield();  // until the loop runs
        std::this_thread::sleep_for(50us);
      }
    }).detach();
    return std::pair{LoopState{}, Task<Msg>::none()};
  };
  app.update = [](LoopState& s, Msg m) -> Task<Msg> {
    if (std::holds_alternative<int>(m) && ++s.ticks == kFloodMessages)
      return Task<Msg>::close_window();
    return {};
  };
  app.view = [&](const LoopState& s) {
    ++out.frames;
    return Element<Msg>::text(view_changes ? std::to_string(s.ticks) : "x");
  };
  app.subscription = [](const LoopState&) { return Subscriptions<Msg>{}; };
  app.title = [](const LoopState&) { return std::string("flood"); };
  WindowSettings settings;
  const auto started = Clock::now();
  const auto status = run(settings, app);
  ::unsetenv("SDL_VIDEODRIVER");
  ::unsetenv("BRISKLANE_GPU_BACKEND");
  if (!status.ok()) {
    why = status.error();
    return std::nullopt;
  }
  out.elapsed_ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
  return out;
}

TEST(Run, AFloodOfMessagesIsDrawnAtAPacedRate) {
  std::string why;
  const auto f = flood(true, why);
  if (!f) GTEST_SKIP() << why;
  // At most one frame per 8 ms, plus the first frames.
  EXPECT_LE(f->frames, f->elapsed_ms / 8 + 4) << "over " << f->elapsed_ms << " ms";
  EXPECT_LT(f->frames, kFloodMessages / 4);
}

// Frames that show nothing new are not presented and do not hold back the
// next one, but a flood of such messages still does not build a frame each.
TEST(Run, AFloodThatChangesNothingIsNotDrawnPerMessage) {
  std::string why;
  const auto f = flood(false, why);
  if (!f) GTEST_SKIP() << why;
  EXPECT_LE(f->frames, f->elapsed_ms / 2 + 4) << "over " << f->elapsed_ms << " ms";
  EXPECT_LT(f->frames, kFloodMessages / 4);
}

// Keys typed faster than frames are drawn: the toolkit takes one change of
// each key a frame, so presses released within a frame, and text on either
// side of Backspace, all reach a text input whole and in order.
struct Burst {
  std::string text;
};
struct Edit {
  std::string text;
};
struct DownKey {};
struct Submitted {};
using BurstMsg = std::variant<Tick, Edit, DownKey, Submitted>;

void push_key(SDL_Scancode code, const char* text, Uint16 mod = KMOD_NONE) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = code;
  e.key.keysym.sym = SDL_GetKeyFromScancode(code);
  e.key.keysym.mod = mod;
  SDL_PushEvent(&e);
  if (text) {
    SDL_Event t{};
    t.type = SDL_TEXTINPUT;
    SDL_strlcpy(t.text.text, text, sizeof t.text.text);
    SDL_PushEvent(&t);
  }
  e.type = SDL_KEYUP;
  SDL_PushEvent(&e);
}

// 26 presses and 26 releases, with the text between them.
void push_burst() {
  const SDL_Scancode backspace = SDL_SCANCODE_BACKSPACE;
  // \b stands for Backspace.
  const std::string typed = "hello\b\blo ww\borld xx\b\b\b!!\b";
  for (std::size_t i = 0; i < typed.size(); ++i) {
    if (typed[i] == '\b') {
      push_key(backspace, nullptr);
    } else if (typed[i] == ' ') {
      push_key(SDL_SCANCODE_SPACE, " ");
    } else if (typed[i] == '!') {
      push_key(SDL_SCANCODE_1, "!");
    } else {
      const char text[2] = {typed[i], 0};
      push_key(static_cast<SDL_Scancode>(SDL_SCANCODE_A + (typed[i] - 'a')), text);
    }
  }
  // The palette's "type a query, move down twice, run the row".
  push_key(SDL_SCANCODE_DOWN, nullptr);
  push_key(SDL_SCANCODE_DOWN, nullptr);
  push_key(SDL_SCANCODE_RETURN, nullptr);
}

TEST(Run, ABurstOfKeysReachesATextInputWholeAndInOrder) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  ::setenv("BRISKLANE_GPU_BACKEND", "software", 1);
  Application<Burst, BurstMsg> app;
  app.boot = [] { return std::pair{Burst{}, Task<BurstMsg>::focus("field")}; };
  int frames = 0;
  int frames_after = -1;  // frames built since the burst was sent; -1 before
  int frames_to_whole = -1;
  Burst last;
  std::optional<std::string> text_at_down;
  std::string order;  // 'd' for each ↓ the application took, 's' for the submit
  app.update = [&](Burst& s, BurstMsg m) -> Task<BurstMsg> {
    if (auto* edit = std::get_if<Edit>(&m)) s.text = edit->text;
    if (std::holds_alternative<DownKey>(m) && !text_at_down) text_at_down = s.text;
    if (std::holds_alternative<DownKey>(m)) order += 'd';
    if (std::holds_alternative<Submitted>(m)) order += 's';
    if (s.text == "hello world!" && frames_to_whole < 0) frames_to_whole = frames_after;
    // Sent once the input has had the keys for a few frames.
    if (std::holds_alternative<Tick>(m) && frames_after < 0 && frames >= 5) {
      push_burst();
      frames_after = 0;
    }
    if ((frames_to_whole >= 0 && order.size() >= 3) || frames_after > 150)
      return Task<BurstMsg>::close_window();
    return {};
  };
  app.view = [&](const Burst& s) {
    ++frames;
    if (frames_after >= 0) ++frames_after;
    return Element<BurstMsg>::text_input(
        "field", s.text, "", [](std::string t) { return BurstMsg{Edit{std::move(t)}}; },
        BurstMsg{Submitted{}});
  };
  app.subscription = [](const Burst&) { return Subscriptions<BurstMsg>{{20ms, Tick{}}}; };
  // Keys the application handles itself, sent last in the burst, neither
  // overtake the text typed before them nor fall behind the Enter after
  // them (the palette's ↓ ↓ after its query, then Enter on the third row).
  app.on_window_event = [&](const WindowEvent& ev) {
    if (const auto* key = std::get_if<KeyEvent>(&ev); key && key->key == NamedKey::Down)
      return std::optional<BurstMsg>(DownKey{});
    return std::optional<BurstMsg>();
  };
  WindowSettings settings;
  settings.width = 320;
  settings.height = 200;
  settings.min_width = 100;
  settings.min_height = 100;
  app.title = [&](const Burst& s) {
    last = s;
    return std::string("burst");
  };
  const auto status = run(settings, app);
  ::unsetenv("SDL_VIDEODRIVER");
  ::unsetenv("BRISKLANE_GPU_BACKEND");
  if (!status.ok()) GTEST_SKIP() << "no dummy video driver: " << status.error();
  ASSERT_GE(frames_after, 0) << "the burst was never sent";
  EXPECT_EQ(last.text, "hello world!");
  EXPECT_GE(frames_to_whole, 0);
  EXPECT_LE(frames_to_whole, 100);
  EXPECT_EQ(text_at_down, "hello world!");
  EXPECT_EQ(order, "dds");
}

// Messages posted from other threads (panes' output, each a copy of a screen
// under a lock) wait behind a key: the key's frame is drawn before any of
// the messages that were waiting when it came.
struct Answer {
  int posted_taken = 0;
  std::optional<int> taken_at_key;
};
struct Posted {};
struct Pressed {};
using AnswerMsg = std::variant<Tick, Posted, Pressed>;

// Runs `app` in a 320×200 window of the dummy video driver on the software
// back end.
template <class S, class M>
auto run_small_window(Application<S, M>& app) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  ::setenv("BRISKLANE_GPU_BACKEND", "software", 1);
  WindowSettings settings;
  settings.width = 320;
  settings.height = 200;
  settings.min_width = 100;
  settings.min_height = 100;
  const auto status = run(settings, app);
  ::unsetenv("SDL_VIDEODRIVER");
  ::unsetenv("BRISKLANE_GPU_BACKEND");
  return status;
}

TEST(Run, AKeyIsDrawnBeforeMessagesPostedAheadOfIt) {
  constexpr int kPosted = 200;
  Application<Answer, AnswerMsg> app;
  app.boot = [] { return std::pair{Answer{}, Task<AnswerMsg>{}}; };
  int ticks = 0;
  std::optional<int> taken_at_key_frame;  // posted messages taken before the key's frame
  Answer last;
  app.update = [&](Answer& s, AnswerMsg m) -> Task<AnswerMsg> {
    if (std::holds_alternative<Posted>(m)) ++s.posted_taken;
    if (std::holds_alternative<Pressed>(m) && !s.taken_at_key) s.taken_at_key = s.posted_taken;
    if (std::holds_alternative<Tick>(m) && ++ticks == 3) {
      for (int i = 0; i < kPosted; ++i) post<AnswerMsg>(Posted{});
      push_key(SDL_SCANCODE_P, nullptr);
    }
    last = s;
    if ((s.posted_taken == kPosted && taken_at_key_frame) || ticks > 100)
      return Task<AnswerMsg>::close_window();
    return {};
  };
  app.view = [&](const Answer& s) {
    if (s.taken_at_key && !taken_at_key_frame) taken_at_key_frame = s.posted_taken;
    return Element<AnswerMsg>::text("answer");
  };
  app.subscription = [](const Answer&) { return Subscriptions<AnswerMsg>{{20ms, Tick{}}}; };
  app.on_window_event = [](const WindowEvent& e) -> std::optional<AnswerMsg> {
    if (std::holds_alternative<KeyEvent>(e)) return Pressed{};
    return std::nullopt;
  };
  app.title = [](const Answer&) { return std::string("answer"); };
  const auto status = run_small_window(app);
  if (!status.ok()) GTEST_SKIP() << "no dummy video driver: " << status.error();
  ASSERT_TRUE(last.taken_at_key.has_value()) << "the key never arrived";
  ASSERT_TRUE(taken_at_key_frame.has_value());
  EXPECT_EQ(*taken_at_key_frame, *last.taken_at_key);
  EXPECT_EQ(last.posted_taken, kPosted);
}

// With no text input focused the toolkit has no keys to take, yet it is
// still handed key releases: a terminal key typed after one goes to the
// application without waiting for a frame to feed the release first.
TEST(Run, AKeyWithoutATextInputDoesNotWaitForAFrameBehindARelease) {
  Application<Answer, AnswerMsg> app;
  app.boot = [] { return std::pair{Answer{}, Task<AnswerMsg>{}}; };
  int frames = 0;
  int ticks = 0;
  std::optional<int> frame_of_push;  // the frame whose view sent the keys
  std::optional<int> frame_at_both;  // frames built when the second key arrived
  int keys = 0;
  app.update = [&](Answer&, AnswerMsg m) -> Task<AnswerMsg> {
    if (std::holds_alternative<Pressed>(m) && ++keys == 2) frame_at_both = frames;
    if (std::holds_alternative<Tick>(m)) ++ticks;
    if (frame_at_both || ticks > 100) return Task<AnswerMsg>::close_window();
    return {};
  };
  app.view = [&](const Answer&) {
    // Sent while a frame is built: the next wait reads them all at once.
    if (++frames >= 5 && !frame_of_push) {
      push_key(SDL_SCANCODE_A, "a");  // its release is queued for the toolkit
      push_key(SDL_SCANCODE_B, "b");
      frame_of_push = frames;
    }
    return Element<AnswerMsg>::text("terminal");
  };
  app.subscription = [](const Answer&) { return Subscriptions<AnswerMsg>{{20ms, Tick{}}}; };
  app.on_window_event = [](const WindowEvent& e) -> std::optional<AnswerMsg> {
    if (std::holds_alternative<KeyEvent>(e)) return Pressed{};
    return std::nullopt;
  };
  app.title = [](const Answer&) { return std::string("terminal"); };
  const auto status = run_small_window(app);
  if (!status.ok()) GTEST_SKIP() << "no dummy video driver: " << status.error();
  ASSERT_TRUE(frame_of_push.has_value());
  ASSERT_TRUE(frame_at_both.has_value()) << "the keys never arrived";
  EXPECT_EQ(*frame_at_both, *frame_of_push);
}

// A surface with a text input that keys open and close, as the palette:
// Escape closes it, Ctrl+Shift+P opens it and focuses its input. Keys that
// follow one of those in the same read are judged against the input as
// that key left it, not as the last frame before it showed it.
struct Surface {
  bool open = false;
  std::string text;
};
struct Open {};
struct Close {};
struct Seen {
  KeyEvent key;
};
using SurfaceMsg = std::variant<Tick, Open, Close, Seen, Edit>;

// Ctrl and Shift held around the key, as a person presses a chord.
void push_ctrl_shift(SDL_Scancode code) {
  push_key(SDL_SCANCODE_LCTRL, nullptr);
  push_key(SDL_SCANCODE_LSHIFT, nullptr, KMOD_LCTRL);
  push_key(code, nullptr, KMOD_LCTRL | KMOD_LSHIFT);
}

struct SurfaceRun {
  Surface last;
  std::vector<KeyEvent> seen;  // keys the application was given, but Escape and Ctrl+Shift+P
  bool pushed = false;
};

// Runs the surface, open or not at the start; `push` sends its keys from
// inside a frame once the start has settled, so that one read takes them all.
SurfaceRun run_surface(bool open, const std::function<void()>& push) {
  SurfaceRun out;
  Application<Surface, SurfaceMsg> app;
  app.boot = [open] {
    return std::pair{Surface{open, {}},
                     open ? Task<SurfaceMsg>::focus("field") : Task<SurfaceMsg>{}};
  };
  int frames = 0;
  int ticks_after = 0;
  app.update = [&](Surface& s, SurfaceMsg m) -> Task<SurfaceMsg> {
    if (std::holds_alternative<Open>(m)) {
      s.open = true;
      return Task<SurfaceMsg>::focus("field");
    }
    if (std::holds_alternative<Close>(m)) s.open = false;
    if (auto* edit = std::get_if<Edit>(&m)) s.text = edit->text;
    if (auto* seen = std::get_if<Seen>(&m)) out.seen.push_back(seen->key);
    out.last = s;
    if (std::holds_alternative<Tick>(m) && out.pushed && ++ticks_after > 10)
      return Task<SurfaceMsg>::close_window();
    if (std::holds_alternative<Tick>(m) && frames > 100) return Task<SurfaceMsg>::close_window();
    return {};
  };
  app.view = [&](const Surface& s) {
    if (++frames == 6) {
      push();
      out.pushed = true;
    }
    if (!s.open) return Element<SurfaceMsg>::text("terminal");
    return Element<SurfaceMsg>::text_input(
        "field", s.text, "", [](std::string t) { return SurfaceMsg{Edit{std::move(t)}}; },
        std::nullopt);
  };
  app.subscription = [](const Surface&) { return Subscriptions<SurfaceMsg>{{20ms, Tick{}}}; };
  app.on_window_event = [](const WindowEvent& e) -> std::optional<SurfaceMsg> {
    const auto* key = std::get_if<KeyEvent>(&e);
    if (!key) return std::nullopt;
    if (key->key == NamedKey::Escape) return Close{};
    if (key->modifiers.ctrl && key->modifiers.shift && key->character == "p") return Open{};
    return Seen{*key};
  };
  app.title = [](const Surface&) { return std::string("surface"); };
  const auto status = run_small_window(app);
  if (!status.ok()) out.pushed = false;
  return out;
}

TEST(Run, AChordRightAfterTheEscapeThatClosesATextInputIsNotTheInputs) {
  const SurfaceRun run = run_surface(true, [] {
    push_key(SDL_SCANCODE_ESCAPE, nullptr);
    push_ctrl_shift(SDL_SCANCODE_Q);
  });
  if (!run.pushed) GTEST_SKIP() << "no dummy video driver";
  EXPECT_FALSE(run.last.open);
  ASSERT_EQ(run.seen.size(), 1u) << "the chord was lost or doubled";
  EXPECT_EQ(run.seen[0].character, "q");
  EXPECT_FALSE(run.seen[0].captured) << "judged against the input Escape closed";
}

TEST(Run, TextTypedRightAfterTheChordThatOpensATextInputGoesIntoIt) {
  const SurfaceRun run = run_surface(false, [] {
    push_ctrl_shift(SDL_SCANCODE_P);
    push_key(SDL_SCANCODE_A, "a");
    push_key(SDL_SCANCODE_B, "b");
  });
  if (!run.pushed) GTEST_SKIP() << "no dummy video driver";
  EXPECT_TRUE(run.last.open);
  EXPECT_EQ(run.last.text, "ab");
  ASSERT_EQ(run.seen.size(), 2u);
  for (const KeyEvent& k : run.seen) EXPECT_TRUE(k.captured) << k.character;
}

}  // namespace
}  // namespace brisklane::ui
