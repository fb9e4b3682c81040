/*
 * Builds the side-by-side diff of one file in two worktrees. Each side's path is resolved first; a
 * refused path ends the job with its reason, while an absent file is passed to git as a missing
 * side. The result repeats the folders, path and generation of the request.
 */
#include "agents/compare_file.hpp"

#include <sys/stat.h>

#include <cerrno>

#include "git/history.hpp"

namespace brisklane::agents {

WorktreeFile worktree_file_path(const std::string& path, const std::filesystem::path& folder) {
  std::optional<std::filesystem::path> full = git::join_repo_path(folder, path);
  if (!full) return std::string(kOutsideWorktree);
  struct stat st {};
  // lstat does not follow links, so a link whose target is gone still counts as present, and a
  // link to a folder is not refused as one. Any lstat failure reads as absent.
  if (::lstat(full->c_str(), &st) != 0) return std::monostate{};
  if (S_ISDIR(st.st_mode)) return std::string(kNotRegularFile);
  return std::move(*full);
}

CompareFileResult compare_file_job(const CompareFileInputs& in) {
  CompareFileResult r{in.folder_a, in.folder_b,
                      in.path,     base::Result<git::SideBySideDiff>::failure("not read"),
                      false,       in.generation};
  const WorktreeFile a = worktree_file_path(in.path, in.folder_a);
  if (const auto* text = std::get_if<std::string>(&a)) {
    r.rows = base::Result<git::SideBySideDiff>::failure(*text);
    return r;
  }
  const WorktreeFile b = worktree_file_path(in.path, in.folder_b);
  if (const auto* text = std::get_if<std::string>(&b)) {
    r.rows = base::Result<git::SideBySideDiff>::failure(*text);
    return r;
  }
  // The texts have returned above, so a null pointer here means the file is absent on that side.
  const auto* pa = std::get_if<std::filesystem::path>(&a);
  const auto* pb = std::get_if<std::filesystem::path>(&b);
  if (!pa && !pb) {
    r.rows = base::Result<git::SideBySideDiff>::failure(
        "the file exists in neither worktree (deleted in both)");
    return r;
  }
  // A side that vanishes before git reads it is git's failure, never an
  // empty (and so "identical") diff.
  auto diff = git::diff_two_files(in.repository, pa ? std::optional(*pa) : std::nullopt,
                                  pb ? std::optional(*pb) : std::nullopt);
  if (!diff) {
    r.rows = base::Result<git::SideBySideDiff>::failure(diff.error());
    return r;
  }
  r.rows = git::side_by_side_rows(diff.value().lines);
  r.truncated = diff.value().truncated;
  return r;
}

}  // namespace brisklane::agents
