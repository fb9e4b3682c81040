/*
 * Reads a file up to a byte limit, keeping what arrived before an end of file or an error.
 */
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "system/proc_files.hpp"

namespace brisklane::system {

void read_small_file_at(int dir_fd, const char* leaf, std::size_t limit, std::string& out) {
  // Cleared before the open, so a failure cannot leave the previous file's text in a reused
  // buffer.
  out.clear();
  int fd = ::openat(dir_fd, leaf, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  char buf[1024];
  while (out.size() < limit) {
    ssize_t n = ::read(fd, buf, std::min(sizeof buf, limit - out.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buf, std::size_t(n));
  }
  ::close(fd);
}

std::string read_small_file(const std::string& path, std::size_t limit) {
  std::string out;
  read_small_file_at(AT_FDCWD, path.c_str(), limit, out);
  return out;
}

}  // namespace brisklane::system
