#pragma once
// Two worktrees of one repository side by side: the commit they share, the
// files each changed since, and a test command for both. One blocking job
// that never touches the application; every failure is text in the result.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/result.hpp"
#include "git/compare.hpp"
#include "git/worktrees.hpp"

namespace brisklane::agents {

struct CompareSide {
  base::Result<std::vector<git::ChangedFile>> changes;
  git::Worktree worktree;
};

struct CompareFile {
  std::optional<std::uint32_t> in_a;
  std::optional<std::uint32_t> in_b;
  std::string path;
  bool operator==(const CompareFile&) const = default;
};

struct CompareResult {
  base::Result<std::vector<git::Worktree>> worktrees;
  base::Result<std::string> base;  // the shared commit, or why there is none
  std::optional<std::pair<CompareSide, CompareSide>> sides;
  std::filesystem::path repository;
  std::vector<CompareFile> files;
  std::chrono::steady_clock::time_point finished_at;
  std::uint64_t generation = 0;
  std::optional<std::string> test_command;
};

struct CompareInputs {
  std::filesystem::path repository;
  std::vector<std::filesystem::path> trusted_roots;
  std::optional<std::filesystem::path> wanted_a;
  std::optional<std::filesystem::path> wanted_b;
  std::uint64_t generation = 0;
};

inline constexpr std::string_view kFewerThanTwo = "fewer than two worktrees";
inline constexpr std::string_view kNoCommit = "a worktree has no commit";
inline constexpr std::string_view kNotLocal = "network folder: not read";
inline constexpr std::string_view kFolderNotFound = "folder not found";
inline constexpr std::string_view kNotTrusted =
    "not read: its config runs programs (trust it in the Git panel)";
inline constexpr std::string_view kSideFailed = "reading it failed unexpectedly";

CompareResult compare_job(const CompareInputs& inputs);

base::Result<std::vector<git::ChangedFile>> read_worktree_changes(
    const base::Result<std::string>& base, const std::vector<std::filesystem::path>& trusted_roots,
    const std::filesystem::path& folder);

// Folders are the same when equal component by component, letter case
// included: two worktrees that differ only in case are two folders here.
bool same_path(const std::filesystem::path& a, const std::filesystem::path& b);

// The Windows form, for paths written that way: letter case, the kind of
// slash and trailing slashes ignored, nothing else.
bool same_windows_path(std::string_view a, std::string_view b);

// Folders of worktree A and B of a result; none without sides.
std::optional<std::pair<std::filesystem::path, std::filesystem::path>> compare_side_folders(
    const std::optional<CompareResult>& result);

}  // namespace brisklane::agents
