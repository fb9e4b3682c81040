#pragma once
// The compare page: two worktrees side by side, built from the stored
// comparison and the page's fields.

#include <filesystem>
#include <string>

#include "app/app.hpp"
#include "app/style/view_style.hpp"

namespace brisklane::app {

// The whole page, in place of the pane grid while it is open.
View compare_page_view(const App& app);

// A folder's last name, or the whole path when it has none.
std::string path_display_text(const std::filesystem::path& path);

}  // namespace brisklane::app
