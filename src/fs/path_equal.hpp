#pragma once
// Path comparison by components, without touching the file system.

#include <filesystem>
#include <string>
#include <vector>

namespace brisklane::fs {

// The components of a POSIX path: "/" first when it is absolute, then every
// name; empty names (repeated or trailing separators) and "." are left out.
// ".." is kept: without the file system it cannot be resolved.
std::vector<std::string> path_components(const std::filesystem::path& p);

// True when both paths have the same components ("/a//b/./" equals "/a/b").
bool paths_equal(const std::filesystem::path& a, const std::filesystem::path& b);

// True when `prefix`'s components begin `p`'s (every path starts with itself).
bool path_starts_with(const std::filesystem::path& p, const std::filesystem::path& prefix);

}  // namespace brisklane::fs
