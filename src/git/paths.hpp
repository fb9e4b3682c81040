#pragma once
// The normalised text and key by which the git views recognise a repository
// or worktree folder however its path is spelled.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brisklane::git {

// The path's bytes with repeated "/" collapsed, "." names and trailing "/"
// removed ("/" itself gives ""). Letter case and "\" are kept: both are part
// of a name here, so two folders that differ only in them stay apart.
std::string slash_path(const std::filesystem::path& path);

// SipHash-1-3 (keys 0, 0) of the normalised text followed by one 0xFF byte.
std::uint64_t path_key(const std::filesystem::path& path);

// SipHash with `c` compression and `d` finalisation rounds over `data`.
std::uint64_t siphash(std::uint64_t k0, std::uint64_t k1, std::string_view data, int c, int d);

// True when the folder with normalised text `folder` is `worktree` or lies inside it.
bool path_equals_normalized(std::string_view folder, const std::filesystem::path& worktree);

// The index of the innermost worktree folder holding `folder` (the later
// one of two equally long), none when no worktree holds it.
std::optional<std::size_t> worktree_containing(const std::filesystem::path& folder,
                                               const std::vector<std::filesystem::path>& worktrees);

}  // namespace brisklane::git
