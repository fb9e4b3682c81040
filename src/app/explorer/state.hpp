#pragma once
// The explorer side panel. The records are the least the workspace reads
// until the explorer tree is built.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace brisklane::app {

struct FolderListing {
  std::vector<std::filesystem::path> entries;
};
struct ScrollViewport {
  float offset_y = 0;
  float viewport_height = 0;
  float content_height = 0;
};
struct ExplorerTree {
  std::filesystem::path root;
  bool show_hidden = false;
};
struct GoToFolder {
  std::string text;
  std::optional<std::string> error;
};

struct ExplorerSlice {
  ExplorerTree explorer;
  bool explorer_follows_terminal = true;
  bool explorer_focused = false;
  std::optional<std::filesystem::path> explorer_followed_folder;
  std::optional<GoToFolder> go_to_folder;
  float explorer_scroll_offset = 0;
  float explorer_viewport_height = 0;
  bool explorer_poll_busy = false;
};

}  // namespace brisklane::app
