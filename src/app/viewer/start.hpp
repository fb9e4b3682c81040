#pragma once
// What the viewer slice sets up when the program starts.

#include <filesystem>
#include <vector>

#include "app/app.hpp"
#include "app/message.hpp"

namespace brisklane::app {

// Opens again the files the saved session showed, those that still may be;
// the viewer shows when any is.
Task start_viewer(ViewerSlice& self, const std::vector<std::filesystem::path>& saved_files);

}  // namespace brisklane::app
