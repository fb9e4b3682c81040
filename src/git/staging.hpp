#pragma once
// Staging, unstaging and committing from the git panel.

#include <filesystem>
#include <string>
#include <vector>

#include "base/result.hpp"

namespace brisklane::git {

// Above this many bytes of paths, the paths go to git on standard input
// rather than on the command line (which has a size limit of its own).
inline constexpr std::size_t kPathArgsLimit = 64 * 1024;

// Paths are the status's bytes, relative to `root`.
base::Status stage_paths(const std::filesystem::path& root, const std::vector<std::string>& paths);
base::Status unstage_paths(const std::filesystem::path& root, const std::vector<std::string>& paths,
                           bool has_commits);
// The new commit's abbreviated id, a blank and its subject.
base::Result<std::string> commit_staged(const std::filesystem::path& root,
                                        const std::string& message);

}  // namespace brisklane::git
