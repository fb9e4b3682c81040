#include "app/viewer/start.hpp"

#include "app/viewer/actions.hpp"

namespace brisklane::app {

Task start_viewer(App& app, const std::vector<std::filesystem::path>& saved_files) {
  return reopen_viewer_files(app, saved_files);
}

}  // namespace brisklane::app
