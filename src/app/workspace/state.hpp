#pragma once
// The window around the terminals: focus, the side panel shown, notices
// and the overlays that belong to no subsystem.

#include <cstdint>
#include <optional>
#include <string>

namespace brisklane::app {

enum class SidePanel : std::uint8_t { Explorer, AiWorkspace, Git, Monitor };

struct WorkspaceSlice {
  bool window_focused = true;
  std::optional<SidePanel> side_panel;
  bool file_hover = false;
  bool about_shown = false;
  std::optional<std::string> notice;
  std::optional<std::string> workspace_message;
};

}  // namespace brisklane::app
