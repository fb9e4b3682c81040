#pragma once
// Opening files in the viewer. It waits for the viewer's documents and opens nothing yet.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "app/app.hpp"
#include "app/message.hpp"

namespace brisklane::app {

Task view_file(App& app, const std::filesystem::path& path);

}  // namespace brisklane::app
