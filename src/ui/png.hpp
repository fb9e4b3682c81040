#pragma once
// Writing screenshots as PNG files.

#include <filesystem>

#include "base/result.hpp"
#include "ui/task.hpp"

namespace brisklane::ui {

// Writes the image to a temporary file in the same folder and renames it
// over `path`, so a reader never sees a half-written file.
base::Status save_png(const std::filesystem::path& path, const Screenshot& image);

}  // namespace brisklane::ui
