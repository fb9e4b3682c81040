#pragma once
// Whole-file reads and crash-safe whole-file replacement.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "fs/status.hpp"

namespace brisklane::fs {

struct FileRead {
  std::string data;
  int error = 0;           // errno of the failure; 0 on success
  std::string error_text;  // the system's text for `error`; empty on success

  bool ok() const { return error == 0; }
  bool not_found() const;  // the file (or a folder above it) does not exist
};

// Reads the whole file. A file larger than `limit` bytes fails with EFBIG
// rather than being read in part.
FileRead read_file(const std::filesystem::path& path, std::size_t limit = SIZE_MAX);

// Replaces `path` with `text` so that readers only ever see the old or the
// new content: a unique temporary file in the same folder (mode 0600) is
// written, flushed and synced, then renamed over `path`, and the folder is
// synced. Missing folders are created. On failure the old file stays as it
// was and the temporary file is removed. Concurrent writers do not share a
// temporary file; the last rename wins.
Status write_file_atomically(const std::filesystem::path& path, std::string_view text);

}  // namespace brisklane::fs
