#pragma once
// The local-path test asked before any folder is listed, file read, shell
// started or folder handed to git, docker or an agent.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>

namespace brisklane::fs {

// The most symbolic-link hops followed from one outside call.
inline constexpr std::size_t kMaxLinkHops = 32;

// Answers whether an existing, non-link entry lies on a network or remote
// file system; `device` is the entry's st_dev, so a check may remember its
// answer per device. The seam lets tests make a folder "remote" without
// mounting anything.
using RemoteCheck = std::function<bool(const std::filesystem::path& entry, std::uint64_t device)>;

// True only for an absolute path that is valid UTF-8, whose existing part
// lies on local file systems and whose symbolic links lead again to such
// paths. The root is never examined; the walk ends with true at the first
// component whose metadata cannot be read. An unreadable link target, a loop
// or a chain of more than 32 links gives false. Blocking; safe on any thread.
bool is_local_path(std::filesystem::path path);
bool is_local_path(std::filesystem::path path, const RemoteCheck& is_remote);

}  // namespace brisklane::fs
