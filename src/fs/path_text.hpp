#pragma once
// A path as text for messages, labels and templates.

#include <filesystem>
#include <string>

#include "base/utf8.hpp"

namespace brisklane::fs {

// The path's bytes as UTF-8; a name that is not UTF-8 shows U+FFFD where it
// is ill-formed, so the text is always safe to draw and format.
inline std::string path_text(const std::filesystem::path& path) {
  return base::to_valid_utf8(path.native());
}

}  // namespace brisklane::fs
