#pragma once
// The least of an opened file that highlighting reads: its path, lines,
// display lines and size. The viewer's full document (encodings, reading
// with limits, modification time) replaces this header when it is built.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace brisklane::viewer {

struct ViewerDocument {
  std::filesystem::path path;
  std::vector<std::string> lines;          // cut at line feeds, a final CR removed
  std::vector<std::string> display_lines;  // one per line: tabs expanded, controls shown, capped
  std::string syntax = "Plain Text";
  std::uint64_t size = 0;  // bytes read
};

inline constexpr std::size_t kDisplayColumns = 2000;

// Tabs to the next multiple of 4 columns, control characters as their
// pictures, cut after 2,000 columns with "…".
std::string display_line(std::string_view line);

// A document from UTF-8 text as read from `path` (invalid bytes are kept:
// the caller decodes). The syntax name is left for the caller.
ViewerDocument document_from_text(std::filesystem::path path, std::string_view text);

}  // namespace brisklane::viewer
