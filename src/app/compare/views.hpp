#pragma once
// The compare page: two worktrees side by side, built from the stored
// comparison and the page's fields.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "app/app.hpp"
#include "app/style/view_style.hpp"
#include "git/compare.hpp"

namespace brisklane::app {

// The page for a comparison stored for the current repository: the whole
// page, or the card that says why there is nothing to compare.
View compare_page(const App& app, const CompareResult& result);

// One side's cell of a file row: its counts and bar, "new", "binary" or "—".
View compare_file_row(std::uint64_t largest, const git::ChangedFile* change);
// One row of the side-by-side view: a hunk header, or A's line beside B's.
View side_by_side_row(const git::SideBySideRow& row);

// The rows [first, last) of a list of `count` rows of one height that show in
// a viewport of `viewport` scrolled down by `offset`.
std::pair<std::size_t, std::size_t> visible_row_range(std::size_t count, float row_height,
                                                      float offset, float viewport);

// A folder's last name, or the whole path when it has none.
std::string path_display_text(const std::filesystem::path& path);

}  // namespace brisklane::app
