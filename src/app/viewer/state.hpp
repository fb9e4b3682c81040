#pragma once
// The file viewer. The records are the least the workspace reads until
// the viewer's documents are built.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <vector>

namespace brisklane::app {

// A request to the viewer; for now only "open this file".
struct ViewerMessage {
  std::filesystem::path path;
};
struct ViewerFile {
  std::filesystem::path path;
};

struct ViewerState {
  std::vector<ViewerFile> files;
  std::optional<std::size_t> active;
  bool shown = false;
  bool focused = false;
};

struct ViewerSlice {
  ViewerState viewer;
};

}  // namespace brisklane::app
