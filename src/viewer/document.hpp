#pragma once
// An opened file of the viewer: its lines, their display form, syntax name,
// size, time, line ends and encoding; and the operations the viewer runs on
// one (reading with limits, decoding, copying lines, finding lines).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "fs/local_path.hpp"

namespace brisklane::viewer {

enum class TextEncoding : std::uint8_t { Utf8, Utf8Bom, Utf16Le, Utf16Be, Utf8Lossy };

// "UTF-8", "UTF-8 BOM", "UTF-16 LE", "UTF-16 BE", "not valid UTF-8".
std::string_view encoding_label(TextEncoding encoding);

// A file's last-write time; only ever compared for equality.
struct FileTime {
  std::int64_t seconds = 0;
  std::int64_t nanoseconds = 0;
  bool operator==(const FileTime&) const = default;
};

struct ViewerDocument {
  std::filesystem::path path;              // as asked for, not resolved
  std::vector<std::string> lines;          // never empty: an empty file has one empty line
  std::vector<std::string> display_lines;  // display_line of each line
  std::string syntax = "Plain Text";
  std::uint64_t size = 0;  // bytes read
  std::optional<FileTime> modified;
  bool crlf = false;  // some line lost a carriage return
  TextEncoding encoding = TextEncoding::Utf8;
};

inline constexpr std::uint64_t kViewerSizeLimit = 8'388'608;
inline constexpr std::uint64_t kViewerReadCap = kViewerSizeLimit + 1;
inline constexpr std::size_t kBinaryProbeBytes = 8192;
inline constexpr std::size_t kDisplayColumns = 2000;

// Reads a file for the viewer; every refusal is one line of text for the
// user. Only regular files are read (a FIFO or device never blocks the job).
base::Result<ViewerDocument> open_for_viewing(const std::filesystem::path& path);
base::Result<ViewerDocument> open_for_viewing(const std::filesystem::path& path,
                                              const fs::RemoteCheck& is_remote);

// Reads `fd` from its position to its end, or until `cap` bytes; a read
// interrupted by a signal is repeated. The error is an errno value.
base::Result<std::string> read_file_capped(int fd, std::uint64_t cap);

// The text and how it was decoded; none when the bytes look binary.
std::optional<std::pair<std::string, TextEncoding>> decode_text(std::string_view bytes);
std::string decode_utf16(std::string_view bytes, bool little_endian);

// Cut at every line feed; a carriage return ending a piece is removed and
// sets `crlf`. A text ending in a line feed gives a final empty piece.
std::vector<std::string> split_lines(std::string_view text, bool& crlf);

// Tabs to the next multiple of 4 columns, control characters as their
// pictures, cut after 2,000 columns with "…".
std::string display_line(std::string_view line);

// The path's file name for display; the whole path when it has none.
std::string file_label(const std::filesystem::path& path);

// Lines a..b (either order, inclusive, clamped to the document) joined with
// line feeds.
std::string lines_text(const ViewerDocument& document, std::uint64_t a, std::uint64_t b);

// Indices of the lines that hold `query`, ASCII letters compared without case.
std::vector<std::uint64_t> find_matches_ignore_case(const ViewerDocument& document,
                                                    std::string_view query);

// A document from UTF-8 text that claims to be read from `path`: lines and
// display lines only (no decoding, no syntax). For tests and benchmarks.
ViewerDocument document_from_text(std::filesystem::path path, std::string_view text);

}  // namespace brisklane::viewer
