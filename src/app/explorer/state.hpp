#pragma once
// The explorer side panel: the folder tree and what the panel around it
// remembers (follow flag, focus, go-to input, list viewport, poll flag).

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "explorer/tree.hpp"

namespace brisklane::app {

using explorer::ExplorerTree;
using explorer::FolderEntry;
using explorer::FolderListing;

struct ScrollViewport {
  float offset_y = 0;
  float viewport_height = 0;
  float content_height = 0;
};
struct GoToFolder {
  std::string text;
  std::optional<std::string> error;
};

struct ExplorerState {
  ExplorerTree tree;
  bool follows_terminal = true;
  std::optional<std::filesystem::path> followed_folder;
  std::optional<GoToFolder> go_to_folder;
  float scroll_offset = 0;
  float viewport_height = 0;
  bool poll_busy = false;
};

struct ExplorerSlice {
  ExplorerState explorer;
};

}  // namespace brisklane::app
