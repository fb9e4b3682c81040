#pragma once
// Worktrees: the list, adding one on a new branch, removing one, and the
// default folder of a new one.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace brisklane::git {

struct Worktree {
  std::string path;  // git's bytes, "/" separated
  std::optional<std::string> head;
  std::optional<std::string> branch;
  bool detached = false;
  bool bare = false;
  std::optional<std::string> locked;
  std::optional<std::string> prunable;
  bool operator==(const Worktree&) const = default;
};

base::Result<std::vector<Worktree>> list_worktrees(const std::filesystem::path& root);
std::vector<Worktree> parse_worktrees(std::string_view output);
base::Status add_worktree(const std::filesystem::path& root, const std::filesystem::path& folder,
                          std::string_view branch);
base::Status delete_worktree(const std::filesystem::path& root,
                             const std::filesystem::path& folder);
std::optional<std::filesystem::path> worktree_folder_for(const std::filesystem::path& root,
                                                         std::string_view branch);

}  // namespace brisklane::git
