#pragma once
// Small reads of /proc files: bounded, and empty when the process is gone.

#include <cstddef>
#include <string>

namespace brisklane::system {

// At most `limit` bytes of the file at `path`; empty when it cannot be read.
std::string read_small_file(const std::string& path, std::size_t limit);

// The same for `leaf` under the folder open as `dir_fd`, into `out`.
void read_small_file_at(int dir_fd, const char* leaf, std::size_t limit, std::string& out);

}  // namespace brisklane::system
