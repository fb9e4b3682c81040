#pragma once
// Feeds the interface toolkit from SDL: keys, text, mouse buttons and
// position, wheel, focus, clipboard, display size and scale, and time; and
// gives the window the pointer shape the toolkit asks for.
//
// Pointer shapes are made the first time they are asked for: each is a
// cursor theme lookup on X, and a window that starts under the arrow needs
// none of them before its first frame.

#include <SDL.h>
#include <imgui.h>

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace brisklane::ui {

// The system pointer shape standing for a toolkit cursor; none for the
// arrow, which is the window's default pointer, and for no cursor at all.
std::optional<SDL_SystemCursor> system_cursor_for(ImGuiMouseCursor cursor);

class ToolkitPlatform {
 public:
  ToolkitPlatform() = default;
  ToolkitPlatform(const ToolkitPlatform&) = delete;
  ToolkitPlatform& operator=(const ToolkitPlatform&) = delete;
  ~ToolkitPlatform();

  // Binds the current toolkit context to `window`. SDL's video must be up.
  void attach(SDL_Window* window);
  // Frees what was made for the window; before SDL's video stops and before
  // the toolkit context is destroyed.
  void detach();
  bool attached() const { return window_ != nullptr; }

  // `text_input`: a text input had the keyboard when the event came. Key
  // presses and text that came without one were the application's alone;
  // handed on later they would type into an input focused since.
  void on_event(const SDL_Event& e, bool text_input = true);
  // Before the toolkit's own new frame.
  void new_frame();
  // Key changes and text not yet handed to the toolkit: each frame takes at
  // most one change of each key, so a press and release inside one frame,
  // or text typed around Enter, keep their meaning and order.
  bool input_pending() const { return !queued_.empty(); }
  // Counts of key changes and texts queued and handed to the toolkit since
  // the start: positions in one sequence.
  std::uint64_t queued_total() const { return fed_ + queued_.size(); }
  std::uint64_t fed_total() const { return fed_; }
  // Nothing at or after `position` is handed to the toolkit until lifted.
  void hold_from(std::optional<std::uint64_t> position) { hold_from_ = position; }

  // The pointer shapes made so far (the arrow is never made).
  int cursors_made() const;

 private:
  // A key change, or text when `text` is set.
  struct Queued {
    int scancode = 0;
    bool down = false;
    Uint16 mods = 0;
    std::optional<std::string> text;
  };
  void feed_keys();
  void apply(const Queued& q);
  void update_mouse();
  void update_cursor();
  SDL_Cursor* cursor(ImGuiMouseCursor shape);

  static const char* get_clipboard(void* self);
  static void set_clipboard(void* self, const char* text);

  SDL_Window* window_ = nullptr;
  Uint64 last_time_ = 0;
  // Presses seen since the last frame: a click shorter than a frame still
  // shows the button held for one frame.
  std::array<bool, 3> pressed_{};
  std::array<SDL_Cursor*, ImGuiMouseCursor_COUNT> cursors_{};
  std::array<bool, ImGuiMouseCursor_COUNT> cursor_tried_{};
  char* clipboard_ = nullptr;  // the last text read, owned until the next read
  std::deque<Queued> queued_;
  std::uint64_t fed_ = 0;
  std::optional<std::uint64_t> hold_from_;
};

}  // namespace brisklane::ui
