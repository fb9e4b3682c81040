#pragma once
// Branches: the list, the name check, creating and switching, and the branch
// of any folder read straight from its HEAD file.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace brisklane::git {

struct Branch {
  std::string name;  // git's bytes, as `switch` takes them back
  std::string subject;
  std::optional<std::string> upstream;
  std::int64_t committer_time = 0;
  std::uint32_t ahead = 0;
  std::uint32_t behind = 0;
  bool remote = false;
  bool head = false;
  bool upstream_gone = false;
  bool operator==(const Branch&) const = default;
};

struct HeadInfo {
  std::string name;
  bool detached = false;
  bool linked_worktree = false;
  bool operator==(const HeadInfo&) const = default;
};

base::Result<std::vector<Branch>> list_branches(const std::filesystem::path& root);
std::vector<Branch> parse_branches(std::string_view output);
// Ahead and behind from a tracking text such as "ahead 3, behind 2".
void parse_tracking(std::string_view text, Branch& branch);

base::Status check_branch_name(const std::filesystem::path& root, std::string_view name);
base::Status create_branch(const std::filesystem::path& root, std::string_view name);
base::Status track_remote_branch(const std::filesystem::path& root, const std::string& name);
base::Status switch_branch(const std::filesystem::path& root, const std::string& name);

// The branch of the repository holding `folder` (the nearest folder upwards
// with a `.git` entry), read from its HEAD file without starting git.
std::optional<HeadInfo> current_branch(const std::filesystem::path& folder);
// At most the first 4096 bytes of a local regular file, as valid UTF-8.
std::optional<std::string> read_small_text(const std::filesystem::path& path);
std::optional<HeadInfo> parse_head_text(std::string_view text);

}  // namespace brisklane::git
