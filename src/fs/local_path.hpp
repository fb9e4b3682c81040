#pragma once
// The local-path test asked before any folder is listed, file read, shell
// started or folder handed to git, docker or an agent.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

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

// The same test, saying why a path is refused, for callers whose message
// names the reason: a name that is not UTF-8, and links that go round (more
// than 32 hops), are told apart from everything else that is not local.
enum class LocalAnswer : std::uint8_t { Local, NotLocal, NotText, LinkLoop };
LocalAnswer local_path_answer(std::filesystem::path path);
LocalAnswer local_path_answer(std::filesystem::path path, const RemoteCheck& is_remote);

// What a refusal says after the name of what it refuses, for the answers
// that name their own reason; none for the others.
inline std::optional<std::string> refusal_reason(LocalAnswer answer, std::string_view name) {
  switch (answer) {
    case LocalAnswer::NotText:
      return std::string(name) + ": the name is not valid text";
    case LocalAnswer::LinkLoop:
      return std::string(name) + ": a link that leads back to itself";
    default:
      return std::nullopt;
  }
}

}  // namespace brisklane::fs
