#pragma once
// File references in one row of terminal text: compiler locations
// (path:line:column), tracebacks (File "path", line n), build tools
// (path(line,column)) and plain separated paths. Positions are indices of
// Unicode scalar values into the row; ends are exclusive. A URL always wins
// over a file reference at the same place.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace brisklane::terminal {

// Which file-name rules apply. Windows adds drive paths ("C:\x") and refuses
// its reserved device names (CON, NUL, COM1, ...); on POSIX those are
// ordinary names and a colon never belongs to a path.
enum class PathStyle : std::uint8_t { Posix, Windows };

#ifdef _WIN32
inline constexpr PathStyle kHostPathStyle = PathStyle::Windows;
#else
inline constexpr PathStyle kHostPathStyle = PathStyle::Posix;
#endif

inline constexpr std::size_t kMaxLinkPathLength = 1024;
inline constexpr std::uint32_t kMaxLocationNumber = 10'000'000;

struct FileLink {
  std::string path;  // UTF-8, as written in the output
  std::optional<std::uint32_t> line;
  std::optional<std::uint32_t> column;
  std::size_t start = 0;  // span of the path only, never the line and column
  std::size_t end = 0;
  friend bool operator==(const FileLink&, const FileLink&) = default;
};

// A link under a grid cell: its columns (end exclusive) and either a URL text
// or a file reference.
struct LinkHit {
  std::uint32_t first_column = 0;
  std::uint32_t end_column = 0;
  std::variant<std::string, FileLink> link;
  friend bool operator==(const LinkHit&, const LinkHit&) = default;
};

// One or more ASCII digits with a value from 1 to 10,000,000.
std::optional<std::uint32_t> parse_location_number(std::u32string_view text);
std::optional<std::uint32_t> parse_location_number(std::string_view text);

// Whether `path` is taken for a file. `located`: a line number came with it,
// which makes a bare name with an extension (main.rs:12) believable. Words,
// domain names and option flags are refused.
bool looks_like_file_path(std::u32string_view path, bool located, PathStyle style = kHostPathStyle);
bool looks_like_file_path(std::string_view path, bool located, PathStyle style = kHostPathStyle);

// Every file reference in the row, sorted by start.
std::vector<FileLink> find_file_links(std::u32string_view text, PathStyle style = kHostPathStyle);
std::vector<FileLink> find_file_links(std::string_view utf8, PathStyle style = kHostPathStyle);

// The first file reference containing `index`; none when a URL contains it.
std::optional<FileLink> file_link_at(std::u32string_view text, std::size_t index,
                                     PathStyle style = kHostPathStyle);

// One character of a grid row as drawn: its first column and its width in
// cells (2 for a wide character). Wide spacers are not listed.
struct RowGlyph {
  char32_t ch = U' ';
  std::uint32_t column = 0;
  std::uint8_t width = 1;
};

// The link covering `column` in a row: a URL first, else a file reference.
std::optional<LinkHit> link_at_column(std::span<const RowGlyph> row, std::uint32_t column,
                                      PathStyle style = kHostPathStyle);

}  // namespace brisklane::terminal
