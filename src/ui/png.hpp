#pragma once
// Writing screenshots as PNG files.

#include <filesystem>

#include "fs/status.hpp"
#include "ui/task.hpp"

namespace brisklane::ui {

// Writes the image to a temporary file in the same folder and renames it
// over `path`, so a reader never sees a half-written file.
fs::Status save_png(const std::filesystem::path& path, const Screenshot& image);

}  // namespace brisklane::ui
