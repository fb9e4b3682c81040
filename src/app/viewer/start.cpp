/*
 * Starts the viewer by handing the saved paths straight to reopen_viewer_files.
 */
#include "app/viewer/start.hpp"

#include "app/viewer/actions.hpp"

namespace brisklane::app {

Task start_viewer(ViewerSlice& self, const std::vector<std::filesystem::path>& saved_files) {
  return reopen_viewer_files(self, saved_files);
}

}  // namespace brisklane::app
