#pragma once
// The file viewer's frame beside the workspace: file tabs and toolbar, the
// open error, the find bar, the code canvas and the status line.

#include <string>

#include "app/app.hpp"
#include "app/style/view_style.hpp"

namespace brisklane::app {

inline constexpr std::string_view kViewerCanvasId = "brisklane-viewer-canvas";

// The workspace unchanged while the viewer is hidden; else a row of the
// workspace (five ninths of the width) and the viewer (four ninths).
View viewer_frame(const App& app, View workspace);

// "Plain Text · 120 lines · UTF-8 · LF · 3.4 KB · lines 1–40".
std::string viewer_status_line(const ViewerFile& file);
// "2 of 12 lines", "12 lines", "no matches" or nothing.
std::string viewer_find_count(const App& app);
// "1023 B", "1.0 KB", "1.0 MB".
std::string viewer_size_text(std::uint64_t bytes);

}  // namespace brisklane::app
