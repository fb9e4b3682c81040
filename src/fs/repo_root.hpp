#pragma once
// The project a folder belongs to: its nearest folder holding ".git".

#include <filesystem>

#include "fs/local_path.hpp"

namespace brisklane::fs {

struct RepoRoot {
  std::filesystem::path root;  // the repository root, else the folder given
  bool is_repository = false;
};

// The folder itself or its nearest ancestor holding an entry named ".git"
// (a folder, or a file as in a linked worktree; links followed) that
// `is_local_path` accepts; the folder given, not a repository, when none
// does. Blocking.
RepoRoot find_repo_root(const std::filesystem::path& folder);
RepoRoot find_repo_root(const std::filesystem::path& folder, const RemoteCheck& is_remote);

}  // namespace brisklane::fs
