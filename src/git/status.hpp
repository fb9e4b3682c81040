#pragma once
// The working-tree status: branch facts and every changed, staged, untracked
// and conflicted path, from one porcelain-v2 status run.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace brisklane::git {

enum class ChangeKind : std::uint8_t { Modified, Added, Deleted, Renamed, Copied, TypeChanged };

struct BranchStatus {
  std::optional<std::string> head;
  std::optional<std::string> oid;
  std::optional<std::string> upstream;
  std::uint32_t ahead = 0;
  std::uint32_t behind = 0;
  bool operator==(const BranchStatus&) const = default;
};

// Paths are git's bytes, relative to the root with "/" between names.
struct FileChange {
  std::string path;
  std::optional<std::string> orig_path;
  bool untracked = false;
  bool conflicted = false;
  std::optional<ChangeKind> index;
  std::optional<ChangeKind> worktree;
  bool operator==(const FileChange&) const = default;
};

struct GitStatus {
  std::vector<FileChange> entries;
  BranchStatus branch;
};

struct StatusFields {
  std::string_view letters;
  std::string_view path;
};

base::Result<GitStatus> read_status(const std::filesystem::path& root);
GitStatus git_status_parse(std::string_view output);
std::optional<StatusFields> split_fields(std::string_view body, int count);
std::optional<ChangeKind> change_kind(char letter);
FileChange make_file_change(std::string_view letters, std::string_view path,
                            std::optional<std::string_view> old_path);
std::string branch_label(const BranchStatus& branch);

// The git panel's sections, in status order; references into `entries`.
std::vector<const FileChange*> conflicted_entries(const std::vector<FileChange>& entries);
std::vector<const FileChange*> staged_entries(const std::vector<FileChange>& entries);
std::vector<const FileChange*> unstaged_entries(const std::vector<FileChange>& entries);
std::vector<const FileChange*> untracked_entries(const std::vector<FileChange>& entries);

}  // namespace brisklane::git
