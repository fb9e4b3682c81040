#pragma once
// One file of two compared worktrees, side by side.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "base/result.hpp"
#include "git/compare.hpp"

namespace brisklane::agents {

struct CompareFileInputs {
  std::filesystem::path repository;
  std::filesystem::path folder_a;
  std::filesystem::path folder_b;
  std::string path;
  std::uint64_t generation = 0;  // the request's number, handed back as is
};

struct CompareFileResult {
  std::filesystem::path folder_a;
  std::filesystem::path folder_b;
  std::string path;
  base::Result<git::SideBySideDiff> rows;
  bool truncated = false;
  std::uint64_t generation = 0;
};

inline constexpr std::string_view kOutsideWorktree =
    "this path is not shown (it leads outside the worktree)";
inline constexpr std::string_view kNotRegularFile = "not a regular file";

// The file's full path in a worktree; none when it is not there; or the
// reason it is not shown.
using WorktreeFile = std::variant<std::filesystem::path, std::monostate, std::string>;
WorktreeFile worktree_file_path(const std::string& path, const std::filesystem::path& folder);

CompareFileResult compare_file_job(const CompareFileInputs& inputs);

}  // namespace brisklane::agents
