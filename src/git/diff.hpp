#pragma once
// Diffs of single files and per-file line counts.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace brisklane::git {

inline constexpr std::size_t kDiffLineLimit = 5000;

struct DiffText {
  std::vector<std::string> lines;  // display text (lossy UTF-8), at most kDiffLineLimit
  bool truncated = false;
  bool operator==(const DiffText&) const = default;
};

enum class DiffSource : std::uint8_t { WorkingTree, Index, Untracked };

struct DiffStat {
  std::string path;  // git's bytes; the new path of a rename
  std::optional<std::uint32_t> added;
  std::optional<std::uint32_t> removed;
  bool operator==(const DiffStat&) const = default;
};

// The lines of `text`: split after each line feed, the line feed and a
// carriage return just before it removed; no empty line after a final one.
std::vector<std::string> collect_lines(std::string_view text);
// The first kDiffLineLimit lines of git's output, decoded lossily.
DiffText diff_text_from(std::string_view output);

base::Result<DiffText> diff_file(const std::filesystem::path& root, const std::string& file,
                                 DiffSource source);
base::Result<std::vector<DiffStat>> diff_numstat(const std::filesystem::path& root, bool cached);
std::vector<DiffStat> parse_numstat(std::string_view text);

}  // namespace brisklane::git
