#pragma once
// Reading one folder for the explorer, watching folders for changes and
// reading the go-to-folder text. Nothing here runs on the main thread but
// `parse_folder_input`.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "fs/local_path.hpp"

namespace brisklane::explorer {

// The most entries a listing keeps; the rest are only counted.
inline constexpr std::size_t kMaxListed = 2000;

inline constexpr std::string_view kNotLocal =
    "not on this computer (a network path, or a link to one)";

// A file's last-write time; only ever compared for equality.
struct FileTime {
  std::int64_t seconds = 0;
  std::int64_t nanoseconds = 0;
  bool operator==(const FileTime&) const = default;
};

struct FolderEntry {
  std::string name;            // the file name, invalid UTF-8 shown as U+FFFD
  std::filesystem::path path;  // the folder joined with the exact name
  bool is_dir = false;         // a folder, or a local link to one
  bool hidden = false;         // the name begins with "."
};

struct FolderListing {
  std::vector<FolderEntry> entries;  // folders first, then by lower-cased name; at most 2000
  std::size_t not_shown = 0;         // entries beyond the 2000 kept
  std::optional<FileTime> modified;  // the folder's own time, read before its entries
};

struct WatchedFolder {
  std::filesystem::path path;
  std::optional<FileTime> modified;
};

// "Permission denied (os error 13)".
std::string os_error_line(int error);

// The name lower-cased by the full Unicode mapping (U+0130 gives "i̇", a
// capital sigma ending a word gives "ς"); invalid bytes become U+FFFD.
std::string sort_lower(std::string_view name);
// The same, written over `out`.
void sort_lower_into(std::string_view name, std::string& out);

// The folder's last-write time, links followed; none when it cannot be read.
std::optional<FileTime> folder_time(const std::filesystem::path& folder);

// Reads one folder: its entries sorted folders first, then by lower-cased
// name, then by exact name, at most 2000 kept. Fails with `kNotLocal` for a
// folder `is_local_path` refuses and with the system's text when the folder
// cannot be opened. Blocking.
base::Result<FolderListing> list_folder(const std::filesystem::path& folder);
base::Result<FolderListing> list_folder(const std::filesystem::path& folder,
                                        const fs::RemoteCheck& is_remote);

// The watched folders whose time differs now from the remembered one, in
// the order given (an absent time equals only an absent time). Blocking.
std::vector<std::filesystem::path> changed_paths(const std::vector<WatchedFolder>& watched);

// The folder the go-to text names: trimmed, outer double quotes removed,
// "~" and "~/…" from `home`, a text starting with "/" as it stands, any
// other after `current` and one "/". Nothing is normalised. Fails with
// "Type a folder path." or "Home folder unknown.".
base::Result<std::filesystem::path> parse_folder_input(
    std::string_view text, const std::filesystem::path& current,
    const std::optional<std::filesystem::path>& home);

}  // namespace brisklane::explorer
