/*
 * Climbs from a folder towards the root and stops at the deepest ancestor that has a .git entry
 * counted as local. Both public overloads share that walk and differ only in the locality test
 * they pass in.
 */
#include <sys/stat.h>

#include <string>
#include <vector>

#include "fs/path_equal.hpp"
#include "fs/repo_root.hpp"

namespace brisklane::fs {
namespace {

template <typename IsLocal>
RepoRoot walk(const std::filesystem::path& folder, IsLocal is_local) {
  // By components, so "/a/b/" and "/a//b" walk the same ancestors.
  const std::vector<std::string> names = path_components(folder);
  for (std::size_t n = names.size(); n > 0; --n) {
    std::filesystem::path at;
    for (std::size_t i = 0; i < n; ++i) at /= names[i];
    const std::filesystem::path git = at / ".git";
    struct stat st {};
    // A .git file counts as much as a directory, and the locality test runs only for an entry that
    // exists.
    if (::stat(git.c_str(), &st) == 0 && is_local(git)) return {at, true};
  }
  return {folder, false};
}

}  // namespace

RepoRoot find_repo_root(const std::filesystem::path& folder) {
  return walk(folder, [](const std::filesystem::path& p) { return is_local_path(p); });
}

RepoRoot find_repo_root(const std::filesystem::path& folder, const RemoteCheck& is_remote) {
  return walk(folder, [&](const std::filesystem::path& p) { return is_local_path(p, is_remote); });
}

}  // namespace brisklane::fs
