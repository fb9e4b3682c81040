/*
 * Settles what a typed folder or a clicked link refers to with blocking stat calls, made only on
 * paths that are absolute and that `is_local_path` accepts.
 */
#include <sys/stat.h>

#include <vector>

#include "base/utf8.hpp"
#include "explorer/file_jobs.hpp"
#include "fs/path_equal.hpp"
#include "fs/repo_root.hpp"

namespace brisklane::explorer {

bool is_local_regular_file(const std::filesystem::path& path) {
  if (!path.is_absolute() || !fs::is_local_path(path)) return false;
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

base::Result<std::filesystem::path> check_folder_job(base::Result<std::filesystem::path> parsed) {
  using R = base::Result<std::filesystem::path>;
  if (!parsed.ok()) return parsed;
  std::filesystem::path path = std::move(parsed).value();
  const std::string shown = base::to_valid_utf8(path.native());
  // Comes before the stat, so a path refused as not local is never looked up here.
  if (!path.is_absolute() || !fs::is_local_path(path))
    return R::failure(shown + " is not a local folder.");
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return R::failure(shown + " is not a folder.");
  return path;
}

std::optional<std::filesystem::path> resolve_file_link_job(
    std::string link, std::optional<std::filesystem::path> folder) {
  if (link.empty()) return std::nullopt;
  const std::filesystem::path target(link);
  if (link.front() == '/') {
    if (is_local_regular_file(target)) return target;
    return std::nullopt;
  }
  std::vector<std::filesystem::path> candidates;
  if (folder) {
    candidates.push_back(*folder);
    fs::RepoRoot repo = fs::find_repo_root(*folder);
    // When the folder is itself the repository root, a second candidate would only repeat the same
    // lookup.
    if (!fs::paths_equal(repo.root, *folder)) candidates.push_back(std::move(repo.root));
  }
  for (const std::filesystem::path& base : candidates) {
    // With folder /r/src and root /r, the link "src/a.c" is tried as /r/src/src/a.c and then as
    // /r/src/a.c.
    std::filesystem::path joined = base / target;
    if (is_local_regular_file(joined)) return joined;
  }
  return std::nullopt;
}

}  // namespace brisklane::explorer
