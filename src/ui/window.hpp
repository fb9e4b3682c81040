#pragma once
// The runtime's window side: SDL window, GPU back end, toolkit frames,
// input translation and the cross-thread wake-up. It knows nothing of the
// application; runtime.hpp drives it for any message type.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "ui/events.hpp"
#include "ui/geometry.hpp"
#include "ui/task.hpp"
#include "ui/widget_ops.hpp"
#include "ui/x11_selection.hpp"

namespace brisklane::ui {

struct WindowSettings {
  std::string title = "Brisklane";
  int width = 1200;
  int height = 760;
  int min_width = 480;
  int min_height = 300;
  float text_size = 16.0f;
  // Interface text sizes built with the default font before the first
  // frame: those it draws with. Others are built when first drawn.
  std::vector<float> ui_sizes_at_start;
  bool icon = true;
  // BRISKLANE_GPU_BACKEND was set by the user, not by our defaults: OpenGL
  // is then kept even on a software rasteriser.
  bool backend_named = false;
};

class Window {
 public:
  Window();
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Creates the window, the GPU back end (falling back to software) and the
  // toolkit context with its fonts.
  base::Status open(const WindowSettings& settings);

  // Wakes wait() from any thread; calls made before the loop picks the
  // wake-up up are merged into one. Safe to call after the shell is gone.
  std::function<void()> waker() const;

  struct Input {
    std::vector<WindowEvent> events;  // for the application's event mapping
    // For each event, how many key changes and texts the toolkit had been
    // given before it: the event is the application's to act on once
    // input_fed() reaches that count, so it keeps its place among them.
    std::vector<std::uint64_t> events_after;
    bool redraw = false;  // something the interface must show
    bool woken = false;   // waker() was called
    bool quit = false;    // the process was asked to end (signal)
  };
  // Waits at most `timeout` (forever when absent) for something to happen,
  // then takes everything that is queued. Input after a key that did more
  // than type waits until a frame has drawn what that key did: only then is
  // it known whether a text input takes it.
  Input wait(std::optional<std::chrono::milliseconds> timeout);

  void set_title(const std::string& title);
  void set_theme(const Theme& theme);
  const Theme& theme() const;
  Size display_size() const;
  // One display refresh: the shortest time between two frames.
  std::chrono::milliseconds frame_interval() const;

  // Input the toolkit has not taken yet: more frames must follow.
  bool input_pending() const;
  // Key changes and texts handed to the toolkit so far.
  std::uint64_t input_fed() const;
  // The toolkit takes no input from this position on until it is lifted:
  // a key the application acts on itself waits there for its turn.
  void hold_input_from(std::optional<std::uint64_t> position);
  // Whether a key, a click or a wheel step waits in the window system's
  // queue, not yet taken by wait(), or was read and waits for the frame of
  // a key before it; it reads what the connection holds.
  bool user_input_waiting();

  void begin_frame();
  // Draws the frame; with `screenshot`, reads it back before showing it.
  std::optional<Screenshot> end_frame(bool screenshot);
  // Whether the last end_frame showed a new picture: a frame identical to
  // what the window shows is not presented.
  bool presented() const;
  // Whether the last frame was thrown away (it drew with fonts still being
  // built): it must be drawn again, and a screenshot asked of it waits.
  bool discarded() const;

  WidgetOps& ops();
  bool focused() const;
  // Through SDL: for a window that is not on X11, and SDL's own selection.
  std::optional<std::string> read_clipboard(Selection which = Selection::Clipboard);
  void write_clipboard(const std::string& text, Selection which = Selection::Clipboard);
  // The X display the window is on; none when it is not on X11.
  std::optional<std::string> x11_display() const;
  void request_attention();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace brisklane::ui
