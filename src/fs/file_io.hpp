#pragma once
// Whole-file reads and crash-safe whole-file replacement.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace brisklane::fs {

struct FileRead {
  std::string data;
  int error = 0;           // errno of the failure; 0 on success
  std::string error_text;  // the system's text for `error`; empty on success

  bool ok() const { return error == 0; }
  bool not_found() const;  // the file (or a folder above it) does not exist
};

// Reads the whole file. A file larger than `limit` bytes fails with EFBIG
// rather than being read in part. Only a regular file is read: a folder fails
// with EISDIR, anything else (a FIFO, a device) with EINVAL and the text
// "not a regular file", without blocking.
FileRead read_file(const std::filesystem::path& path, std::size_t limit = SIZE_MAX);

// Reads at most `max_bytes` from the start of a regular file, with
// read_file's errors for anything else. Without `follow_links` a symbolic
// link at the path fails (ELOOP). Ask for one byte more than needed to tell
// a file that is too large.
FileRead read_file_start(const std::filesystem::path& path, std::size_t max_bytes,
                         bool follow_links = true);

// Replaces `path` with `text` so that readers only ever see the old or the
// new content: a unique temporary file in the same folder (mode 0600) is
// written, flushed and synced, then renamed over `path`, and the folder is
// synced. Missing folders are created. On failure the old file stays as it
// was and the temporary file is removed. Concurrent writers do not share a
// temporary file; the last rename wins.
base::Status write_file_atomically(const std::filesystem::path& path, std::string_view text);

// Creates `path` holding `text` only when nothing is there yet: the text is
// written and synced in a temporary file beside it, which is then moved into
// place without replacing anything. A failure (a full disk) leaves no file,
// neither at `path` nor a temporary one; its text is the system's alone.
// Gives false, touching nothing, when `path` already exists. The folder must
// exist.
base::Result<bool> create_new_file(const std::filesystem::path& path, std::string_view text);

// Removes temporary files that write_file_atomically left beside `path` when
// its writer was killed (`<name>.XXXXXX`), once they are older than
// `min_age_seconds`, so a running writer's file is never touched.
void remove_stale_temporaries(const std::filesystem::path& path, long min_age_seconds = 600);

// What tells a changed file from an unchanged one without reading it.
struct FileStamp {
  std::int64_t mtime_ns = 0;
  std::uint64_t size = 0;
  std::uint64_t inode = 0;
  std::uint64_t device = 0;
  bool operator==(const FileStamp&) const = default;
};

// The stamp of the file `path` names (links followed); none when it cannot
// be queried.
std::optional<FileStamp> file_stamp(const std::filesystem::path& path);

}  // namespace brisklane::fs
