#pragma once
// The file viewer: its open files with their view of each, the find state,
// the open error and the line a clicked link asked for.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/result.hpp"
#include "ui/code_view.hpp"
#include "viewer/document.hpp"
#include "viewer/highlight.hpp"

namespace brisklane::app {

using viewer::Highlighting;
using viewer::ViewerDocument;

namespace viewer_msg {
struct Open {
  std::filesystem::path path;
  // From a path alone, so that "open this file" reads as the path.
  Open(std::filesystem::path p) : path(std::move(p)) {}  // NOLINT(google-explicit-constructor)
};
struct Opened {
  std::filesystem::path path;
  base::Result<ViewerDocument> result;
};
// Keyed by the document's path and time: a result for an older read of the
// file is dropped.
struct Highlighted {
  std::filesystem::path path;
  std::optional<viewer::FileTime> modified;
  std::optional<Highlighting> lines;
};
struct Scroll {
  std::int32_t lines = 0;  // positive towards the top
};
struct CenterOn {
  std::uint64_t line = 0;
};
struct ScrollTo {
  float fraction = 0;
};
struct Rows {
  std::uint64_t rows = 0;
};
struct Pointer {
  std::uint64_t line = 0;
  bool extend = false;
};
struct MoveTo {
  std::uint64_t line = 0;
};
struct SelectTab {
  std::size_t index = 0;
};
struct CloseTab {
  std::size_t index = 0;
};
struct FindQuery {
  std::string text;
};
struct FindNext {};
struct FindPrevious {};
struct OpenFind {};
struct CloseFind {};
struct CopySelection {};
struct CopyPath {};
struct InsertPath {};
struct Reload {};
struct Hide {};
struct Escape {};
struct SelectAll {};
}  // namespace viewer_msg

using ViewerMessage =
    std::variant<viewer_msg::Open, viewer_msg::Opened, viewer_msg::Highlighted, viewer_msg::Scroll,
                 viewer_msg::CenterOn, viewer_msg::ScrollTo, viewer_msg::Rows, viewer_msg::Pointer,
                 viewer_msg::MoveTo, viewer_msg::SelectTab, viewer_msg::CloseTab,
                 viewer_msg::FindQuery, viewer_msg::FindNext, viewer_msg::FindPrevious,
                 viewer_msg::OpenFind, viewer_msg::CloseFind, viewer_msg::CopySelection,
                 viewer_msg::CopyPath, viewer_msg::InsertPath, viewer_msg::Reload, viewer_msg::Hide,
                 viewer_msg::Escape, viewer_msg::SelectAll>;

inline constexpr std::uint64_t kViewerStartRows = 30;

struct ViewerFile {
  std::optional<std::pair<std::uint64_t, std::uint64_t>> selected_lines;  // anchor, cursor
  ViewerDocument document;
  std::optional<Highlighting> highlights;
  mutable ui::CodeViewCache geometry_cache;
  std::uint64_t top_line = 0;
  std::uint64_t visible_rows = kViewerStartRows;
  bool reloading = false;
  bool highlighting = false;  // a highlight job is running for this document
};

struct ViewerState {
  std::vector<ViewerFile> files;
  std::optional<std::size_t> active;
  bool shown = false;
  bool find_open = false;
  std::string find_query;
  std::vector<std::uint64_t> find_hits;
  std::optional<std::size_t> find_current;
  std::optional<std::string> error;
  // The line a clicked link asked for, waiting for its file to open.
  std::optional<std::pair<std::filesystem::path, std::uint64_t>> pending_goto;
  // Paths whose reload is in flight; a result for one whose tab has since
  // closed is dropped rather than opened again.
  std::vector<std::filesystem::path> reloads;
  // The active tab and the tab count the tab strip was last scrolled for.
  std::optional<std::size_t> seen_active;
  std::size_t seen_count = 0;
};

struct ViewerSlice {
  ViewerState viewer;
};

}  // namespace brisklane::app
