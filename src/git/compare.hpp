#pragma once
// The git side of comparing two worktrees: their common commit, what each
// changed since, one file's diff between them, and side-by-side rows.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "git/diff.hpp"

namespace brisklane::git {

inline constexpr std::size_t kUntrackedCountedFiles = 100;
inline constexpr std::uint64_t kUntrackedCountLimit = 262'144;
inline constexpr std::size_t kBinaryProbeBytes = 8000;
inline constexpr std::uint64_t kSideBySideLimit = 2 * 1024 * 1024;

struct ChangedFile {
  std::string path;  // git's bytes, relative to the worktree
  std::optional<std::uint32_t> added;
  std::optional<std::uint32_t> removed;
  bool untracked = false;
  bool operator==(const ChangedFile&) const = default;
};

struct NumberedLine {
  std::uint32_t number = 0;
  std::string text;
  bool operator==(const NumberedLine&) const = default;
};

enum class SideRowKind : std::uint8_t { HunkHeader, Context, Changed, Removed, Added };

struct SideBySideRow {
  std::optional<NumberedLine> left;
  std::optional<NumberedLine> right;
  SideRowKind kind = SideRowKind::Context;
  bool operator==(const SideBySideRow&) const = default;
};

struct SideBySideDiff {
  std::vector<SideBySideRow> rows;
  bool binary = false;
};

// 4 to 64 hexadecimal digits.
bool is_commit_id(std::string_view id);

base::Result<std::string> merge_base(const std::filesystem::path& folder, const std::string& a,
                                     const std::string& b);
base::Result<std::vector<ChangedFile>> changes_since(const std::filesystem::path& worktree,
                                                     const std::string& base);
// Lines of an untracked file, none when it is not counted (not a regular
// file, too large, unreadable or binary).
std::optional<std::uint32_t> count_untracked_lines(const std::filesystem::path& path);
base::Result<DiffText> diff_two_files(const std::filesystem::path& folder,
                                      const std::optional<std::filesystem::path>& a,
                                      const std::optional<std::filesystem::path>& b);
SideBySideDiff side_by_side_rows(const std::vector<std::string>& lines);
std::optional<std::uint32_t> parse_hunk_range(std::string_view text);
void flush_pending_rows(std::vector<SideBySideRow>& rows, std::vector<NumberedLine>& removed,
                        std::vector<NumberedLine>& added);

}  // namespace brisklane::git
