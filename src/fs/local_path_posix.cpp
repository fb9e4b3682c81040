#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "base/utf8.hpp"
#include "fs/local_path.hpp"
#include "fs/remote_fs.hpp"

namespace brisklane::fs {

namespace {

enum class Target { Ok, Unreadable };

// Reads a link's target whole, growing the buffer for long targets.
Target read_link(const std::string& link, std::string& target) {
  std::vector<char> buf(256);
  for (;;) {
    ssize_t n = ::readlink(link.c_str(), buf.data(), buf.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return Target::Unreadable;
    }
    if (static_cast<std::size_t>(n) < buf.size()) {
      target.assign(buf.data(), static_cast<std::size_t>(n));
      return target.empty() ? Target::Unreadable : Target::Ok;
    }
    if (buf.size() >= (1u << 20)) return Target::Unreadable;
    buf.resize(buf.size() * 2);
  }
}

// Names of a path after its root, in order; empty names (repeated or
// trailing separators) are dropped, "." and ".." are kept.
std::vector<std::string> split_names(const std::string& s) {
  std::vector<std::string> names;
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t j = s.find('/', i);
    if (j == std::string::npos) j = s.size();
    if (j > i) names.emplace_back(s, i, j - i);
    i = j + 1;
  }
  return names;
}

void append_name(std::string& path, const std::string& name) {
  if (path.empty() || path.back() != '/') path.push_back('/');
  path += name;
}

LocalAnswer local_step(const std::string& path, std::size_t depth, const RemoteCheck& is_remote) {
  if (depth > kMaxLinkHops) return LocalAnswer::LinkLoop;
  if (!base::is_valid_utf8(path)) return LocalAnswer::NotText;
  if (path.empty() || path[0] != '/') return LocalAnswer::NotLocal;
  // A NUL would cut the path short for every system call that follows.
  if (path.find('\0') != std::string::npos) return LocalAnswer::NotLocal;

  const std::vector<std::string> names = split_names(path);
  std::string built = "/";
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    append_name(built, name);
    if (name == ".") continue;  // appended, never examined

    struct stat st {};
    if (::lstat(built.c_str(), &st) != 0) return LocalAnswer::Local;  // the existing part ends

    if (!S_ISLNK(st.st_mode)) {
      if (is_remote &&
          is_remote(std::filesystem::path(built), static_cast<std::uint64_t>(st.st_dev))) {
        return LocalAnswer::NotLocal;
      }
      continue;
    }

    std::string target;
    if (read_link(built, target) != Target::Ok) return LocalAnswer::NotLocal;

    std::string next;
    if (target[0] == '/') {
      next = target;
    } else {
      // Relative targets are resolved against the link's own folder.
      std::size_t cut = built.find_last_of('/');
      next = cut == 0 ? std::string("/") : built.substr(0, cut);
      append_name(next, target);
    }
    for (std::size_t k = i + 1; k < names.size(); ++k) append_name(next, names[k]);
    return local_step(next, depth + 1, is_remote);
  }
  return LocalAnswer::Local;
}

}  // namespace

LocalAnswer local_path_answer(std::filesystem::path path) {
  // One statfs per file system met, not per component: remoteness belongs to
  // the device.
  std::uint64_t last_device = 0;
  bool known = false;
  bool last_answer = false;
  RemoteCheck check = [&](const std::filesystem::path& entry, std::uint64_t device) {
    if (!known || device != last_device) {
      last_answer = is_on_remote_file_system(entry);
      last_device = device;
      known = true;
    }
    return last_answer;
  };
  return local_path_answer(std::move(path), check);
}

LocalAnswer local_path_answer(std::filesystem::path path, const RemoteCheck& is_remote) {
  return local_step(path.native(), 0, is_remote);
}

bool is_local_path(std::filesystem::path path) {
  return local_path_answer(std::move(path)) == LocalAnswer::Local;
}

bool is_local_path(std::filesystem::path path, const RemoteCheck& is_remote) {
  return local_path_answer(std::move(path), is_remote) == LocalAnswer::Local;
}

}  // namespace brisklane::fs
