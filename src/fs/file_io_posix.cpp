/*
 * Reads files whole or from the start, replaces or creates them through a temporary file, and
 * takes stamps that show a change. Both readers get their descriptor from open_regular and report
 * failures through set_error, so a failed read carries an errno and no data. Both writers go
 * through write_temporary, which syncs the bytes before the file gets its final name, and then
 * sync the folder. They differ in the last step: write_file_atomically renames over what is there,
 * while create_new_file refuses to replace. remove_stale_temporaries relies on the name pattern of
 * write_temporary.
 */
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>   // renameat2
#include <stdlib.h>  // mkostemp
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <optional>
#include <system_error>

#include "base/utf8.hpp"
#include "fs/file_io.hpp"

namespace brisklane::fs {

namespace {

std::string errno_text(int err) {
  return std::generic_category().message(err);
}

std::optional<std::string> write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno_text(errno);
    if (n == 0) return std::string("failed to write whole buffer");
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return std::nullopt;
}

// Shown paths stay on one line whatever their bytes.
std::string shown(const std::filesystem::path& p) {
  std::string out;
  for (char c : base::to_valid_utf8(p.native())) {
    // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would otherwise be
    // negative, count as below 0x20 and turn into '?'.
    out.push_back(static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c);
  }
  return out;
}

}  // namespace

bool FileRead::not_found() const {
  return error == ENOENT;
}

namespace {

// Dropping the data keeps a failure from handing out a partial read. `err` must be non-zero, since
// ok() looks at nothing else.
void set_error(FileRead& out, int err, std::string text = {}) {
  out.data.clear();
  out.error = err;
  out.error_text = text.empty() ? errno_text(err) : std::move(text);
}

// Opens `path` for reading if it is a regular file: non-blocking, so a FIFO
// at the path cannot stall the open, and never a device that could feed us
// without end. On failure `out` holds the error and -1 is returned.
int open_regular(const std::filesystem::path& path, int extra_flags, FileRead& out,
                 struct stat& st) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | extra_flags);
  if (fd < 0) {
    set_error(out, errno);
    return -1;
  }
  // The type is checked on the open descriptor, not on the path, so a file swapped in after the
  // open cannot change the answer.
  if (::fstat(fd, &st) != 0) {
    set_error(out, errno);
  } else if (S_ISDIR(st.st_mode)) {
    set_error(out, EISDIR);
  } else if (!S_ISREG(st.st_mode)) {
    set_error(out, EINVAL, "not a regular file");
  } else {
    return fd;
  }
  ::close(fd);
  return -1;
}

}  // namespace

FileRead read_file(const std::filesystem::path& path, std::size_t limit) {
  FileRead out;
  struct stat st {};
  const int fd = open_regular(path, 0, out, st);
  if (fd < 0) return out;
  // Refuses by reported size before reading anything; the loop below counts again because a file
  // can grow meanwhile or report a size of 0, as many files under /proc do.
  if (static_cast<std::uint64_t>(st.st_size) > limit) {
    ::close(fd);
    set_error(out, EFBIG);
    return out;
  }
  std::array<char, 16384> buf{};
  int err = 0;
  for (;;) {
    ssize_t n = ::read(fd, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) err = errno;
    if (n <= 0) break;
    if (out.data.size() + static_cast<std::size_t>(n) > limit) {
      err = EFBIG;
      break;
    }
    out.data.append(buf.data(), static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (err != 0) set_error(out, err);
  return out;
}

FileRead read_file_start(const std::filesystem::path& path, std::size_t max_bytes,
                         bool follow_links) {
  FileRead out;
  struct stat st {};
  const int fd = open_regular(path, follow_links ? 0 : O_NOFOLLOW, out, st);
  if (fd < 0) return out;
  out.data.resize(max_bytes);
  std::size_t got = 0;
  int err = 0;
  while (got < max_bytes) {
    const ssize_t n = ::read(fd, out.data.data() + got, max_bytes - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) err = errno;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  // A short file ends the loop early: 10 bytes read with a maximum of 4096 leave a string of 10,
  // without the zero padding of the first resize.
  out.data.resize(got);
  if (err != 0) set_error(out, err);
  return out;
}

namespace {

// Writes `text` to a new temporary file beside `path` (`<name>.XXXXXX`, mode
// 0600) and syncs it. On failure nothing is left behind and the system's text
// is returned.
std::optional<std::string> write_temporary(const std::filesystem::path& path, std::string_view text,
                                           std::string& tmp) {
  // mkostemp overwrites the six X's in place, so `tmp` then holds the real name that the caller
  // renames or unlinks. The same folder is used because a rename cannot cross file systems.
  tmp = path.native() + ".XXXXXX";
  int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) return errno_text(errno);
  std::optional<std::string> error = write_all(fd, text);
  if (!error && ::fsync(fd) != 0) error = errno_text(errno);
  // Close can report a delayed write error, so it counts as a failure, but an earlier error keeps
  // its own text. EINTR is ignored because Linux has released the descriptor by then and the data
  // is already synced.
  if (::close(fd) != 0 && !error && errno != EINTR) error = errno_text(errno);
  if (error) ::unlink(tmp.c_str());
  return error;
}

// Makes a rename or link in the folder of `path` durable; a failure here
// loses nothing already written.
void sync_parent(const std::filesystem::path& path) {
  const std::filesystem::path parent = path.parent_path();
  int dir = ::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

}  // namespace

base::Status write_file_atomically(const std::filesystem::path& path, std::string_view text) {
  const std::filesystem::path parent = path.parent_path();
  if (!parent.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    if (ec) return base::Status::failure("could not create " + shown(parent) + ": " + ec.message());
  }
  const std::string fail_prefix = "could not write " + shown(path) + ": ";

  std::string tmp;
  std::optional<std::string> error = write_temporary(path, text, tmp);
  // The rename comes after the sync, so a crash cannot leave the final name on data that never
  // reached the disk.
  if (!error && ::rename(tmp.c_str(), path.c_str()) != 0) {
    error = errno_text(errno);
    ::unlink(tmp.c_str());
  }
  if (error) return base::Status::failure(fail_prefix + *error);
  sync_parent(path);
  return base::Status::success();
}

base::Result<bool> create_new_file(const std::filesystem::path& path, std::string_view text) {
  std::string tmp;
  if (auto error = write_temporary(path, text, tmp)) return base::Result<bool>::failure(*error);
  // Readable by others like any file the user creates; the temporary name
  // itself was private.
  int err = ::chmod(tmp.c_str(), 0644) == 0 ? 0 : errno;
  if (err == 0 &&
      ::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) != 0) {
    err = errno;
    // A file system without the flag: a hard link never replaces either.
    if (err == EINVAL || err == ENOSYS || err == EOPNOTSUPP)
      err = ::link(tmp.c_str(), path.c_str()) == 0 ? 0 : errno;
  }
  ::unlink(tmp.c_str());  // gone after the rename; the extra name after a link
  // Both renameat2 and link report a taken name as EEXIST, which is an answer here rather than a
  // failure.
  if (err == EEXIST) return false;
  if (err != 0) return base::Result<bool>::failure(errno_text(err));
  sync_parent(path);
  return true;
}

void remove_stale_temporaries(const std::filesystem::path& path, long min_age_seconds) {
  const std::filesystem::path parent = path.parent_path().empty() ? "." : path.parent_path();
  const std::string prefix = path.filename().native() + ".";
  DIR* dir = ::opendir(parent.c_str());
  if (dir == nullptr) return;
  const std::time_t now = std::time(nullptr);
  while (const dirent* e = ::readdir(dir)) {
    std::string_view name = e->d_name;
    // For `a.json` the prefix is `a.json.` with 7 characters, so only names of 13 characters such
    // as `a.json.Xy12Z9` go on; `a.json.backup1` has 14.
    if (name.size() != prefix.size() + 6 || name.substr(0, prefix.size()) != prefix) continue;
    std::string_view suffix = name.substr(prefix.size());
    bool template_like = true;
    for (char c : suffix) {
      template_like &= (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    }
    if (!template_like) continue;
    struct stat st {};
    if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    // The entry itself was queried, so a symbolic link is not regular and stays. A modification
    // time in the future gives a negative age, which under the default minimum also keeps the
    // file.
    if (!S_ISREG(st.st_mode) || now - st.st_mtime < min_age_seconds) continue;
    ::unlinkat(::dirfd(dir), e->d_name, 0);
  }
  ::closedir(dir);
}

std::optional<FileStamp> file_stamp(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  FileStamp s;
  s.mtime_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  s.size = static_cast<std::uint64_t>(st.st_size);
  // A replacement by rename brings another inode, so it shows even if size and time happen to
  // match.
  s.inode = static_cast<std::uint64_t>(st.st_ino);
  s.device = static_cast<std::uint64_t>(st.st_dev);
  return s;
}

}  // namespace brisklane::fs
