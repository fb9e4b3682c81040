#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include <fmt/format.h>

#include "fs/path_text.hpp"
#include "prompts/library.hpp"

namespace brisklane::prompts {
namespace {

namespace stdfs = std::filesystem;

// Writes `text` as `path` only when no file of that name exists: a unique
// temporary file is written and synced, then linked in under the final
// name, which fails rather than replaces. Nothing partial is ever visible.
std::optional<std::string> write_new_file(const stdfs::path& path, std::string_view text) {
  std::string tmp = (path.parent_path() / ".example.md.XXXXXX").native();
  const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) return std::string(std::strerror(errno));
  auto fail = [&](int err) {
    ::close(fd);
    ::unlink(tmp.c_str());
    return std::optional<std::string>(std::strerror(err));
  };
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fchmod(fd, 0644) != 0 || ::fsync(fd) != 0) return fail(errno);
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(tmp.c_str());
    return std::string(std::strerror(err));
  }
  const int linked = ::link(tmp.c_str(), path.c_str());
  const int err = errno;
  ::unlink(tmp.c_str());
  if (linked != 0 && err != EEXIST) return std::string(std::strerror(err));
  if (const int dir = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> create_prompts_folder(const stdfs::path& folder) {
  struct stat st {};
  if (::lstat(folder.c_str(), &st) == 0) return std::nullopt;
  // Only a folder that is plainly not there is made; any other doubt about
  // it (no access, a loop) leaves the user's files untouched.
  if (errno != ENOENT && errno != ENOTDIR) return std::nullopt;
  std::error_code ec;
  stdfs::create_directories(folder, ec);
  if (ec) return fmt::format("could not create {}: {}", fs::path_text(folder), ec.message());
  if (auto error = write_new_file(folder / std::string(kExampleTemplateName), kExampleTemplate))
    return fmt::format("could not write the example template: {}", *error);
  return std::nullopt;
}

}  // namespace brisklane::prompts
