#pragma once
// The window around the terminals: what has the screen and the keys, the
// side panel shown, notices and the overlays that belong to no subsystem.

#include <cstdint>
#include <optional>
#include <string>

namespace brisklane::app {

enum class SidePanel : std::uint8_t { Explorer, AiWorkspace, Git, Monitor };

// A page covers the tabs; at most one is shown.
enum class Page : std::uint8_t { None, ControlCenter, MissionControl, Compare };

// A change of who holds the keys, asked of the workspace by the slice that
// gives or takes them.
enum class KeyMove : std::uint8_t {
  ToTerminal,  // every part lets go
  ToExplorer,  // from the viewer and the studio
  ToViewer,    // from the explorer; the studio keeps its own
  ExplorerLetsGo,
  ViewerLetsGo,
  StudioTakes,  // beside whoever holds them
  StudioLetsGo,
};

// The parts that take the keys before the terminal. Not exclusive: a docked
// studio editing a variable holds the keys without taking them from the
// viewer, and key routing asks the studio first.
struct KeyFocus {
  bool explorer = false;
  bool viewer = false;
  bool studio = false;

  // The explorer takes the keys from the viewer and the studio.
  void to_explorer() {
    explorer = true;
    viewer = false;
    studio = false;
  }
  // The viewer takes them from the explorer; the studio keeps its own.
  void to_viewer() {
    viewer = true;
    explorer = false;
  }
  void to_terminal() { *this = KeyFocus{}; }
  void apply(KeyMove move) {
    switch (move) {
      case KeyMove::ToTerminal:
        to_terminal();
        break;
      case KeyMove::ToExplorer:
        to_explorer();
        break;
      case KeyMove::ToViewer:
        to_viewer();
        break;
      case KeyMove::ExplorerLetsGo:
        explorer = false;
        break;
      case KeyMove::ViewerLetsGo:
        viewer = false;
        break;
      case KeyMove::StudioTakes:
        studio = true;
        break;
      case KeyMove::StudioLetsGo:
        studio = false;
        break;
    }
  }
};

// What has the screen and the keys.
struct ScreenOwner {
  Page page = Page::None;
  KeyFocus focus;

  bool any_page_open() const { return page != Page::None; }
  bool shows(Page p) const { return page == p; }
  // Closes `p` when it is the page shown.
  void close(Page p) {
    if (page == p) page = Page::None;
  }
  void close_pages() { page = Page::None; }
};

struct WorkspaceSlice {
  ScreenOwner screen;
  bool window_focused = true;
  std::optional<SidePanel> side_panel;
  bool file_hover = false;
  bool about_shown = false;
  std::optional<std::string> notice;
  std::optional<std::string> workspace_message;
};

}  // namespace brisklane::app
