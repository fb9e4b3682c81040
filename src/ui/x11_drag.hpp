#pragma once
// SDL reports a drop, not a drag entering or leaving the window. On X11 the
// drag-and-drop protocol's enter and leave messages tell both; this reads
// them from SDL's window-system events.

#include <SDL.h>

#include <memory>
#include <optional>
#include <string>

namespace brisklane::ui {

// The name of the X display the window is on; none when it is not on X11.
std::optional<std::string> x11_display_name(SDL_Window* window);

class DragWatch {
 public:
  // Nothing to watch (null) unless the window is on X11. Asks SDL for its
  // window-system events, and installs an X error handler that logs instead
  // of ending the program.
  static std::unique_ptr<DragWatch> attach(SDL_Window* window);
  virtual ~DragWatch() = default;

  enum class Change { Nothing, FilesEntered, FilesLeft };
  // One window-system event. A drag enters with the types it offers; only
  // one that offers a list of files counts.
  virtual Change on_event(const SDL_SysWMmsg& msg) = 0;
};

}  // namespace brisklane::ui
