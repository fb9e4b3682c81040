/*
 * Resolves a program name by building candidate paths and returning the first that
 * is_executable_file accepts. The one-argument form takes PATH from the environment and leaves the
 * search to the other; with PATH unset, only an absolute name can be found.
 */
#include "fs/find_on_path.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace brisklane::fs {

namespace {

bool is_executable_file(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  if (!S_ISREG(st.st_mode)) return false;
  return ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::optional<std::filesystem::path> find_on_path(std::string_view name,
                                                  const std::optional<std::string>& path_var) {
  if (name.empty()) return std::nullopt;
  if (name.front() == '/') {
    std::string candidate(name);
    if (is_executable_file(candidate)) return std::filesystem::path(candidate);
    return std::nullopt;
  }
  if (!path_var) return std::nullopt;
  std::string_view rest = *path_var;
  while (true) {
    const auto colon = rest.find(':');
    // With no colon left, substr takes the whole rest, so the last folder is still tried before
    // the loop ends.
    const std::string_view folder = rest.substr(0, colon);
    if (!folder.empty() && folder.front() == '/') {
      std::string candidate(folder);
      if (candidate.back() != '/') candidate.push_back('/');
      // A name with a slash inside is appended like any other, so `sub/tool` is tried as
      // `/usr/bin/sub/tool`.
      candidate.append(name);
      if (is_executable_file(candidate)) return std::filesystem::path(candidate);
    }
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> find_on_path(std::string_view name) {
  const char* path = std::getenv("PATH");
  return find_on_path(name, path ? std::optional<std::string>(path) : std::nullopt);
}

}  // namespace brisklane::fs
