#include "app/viewer/handlers.hpp"

#include <fmt/format.h>

#include "app/viewer/actions.hpp"

namespace brisklane::app {

Task ViewerHandlers::operator()(msg::Viewer& m) {
  return view_file(app, m.message.path);
}

Task ViewerHandlers::operator()(msg::FileLinkResolved& m) {
  if (!m.file) {
    app.notice = fmt::format(
        "Not opened: {} is not a file in this terminal's folder or its project.", m.link);
    return Task::none();
  }
  // The jump to the link's line joins with the viewer's documents.
  return view_file(app, *m.file);
}

}  // namespace brisklane::app
