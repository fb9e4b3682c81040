#pragma once
// Which repository holds a folder, and whether its own configuration or hooks
// could make git run programs.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace brisklane::git {

// The root of the repository holding `folder`; none when the folder is not
// in a repository git will open (any non-zero exit, a bare repository, one
// owned by another user).
base::Result<std::optional<std::filesystem::path>> repository_root(
    const std::filesystem::path& folder);

// The key pattern of the probe, matched by git against each configuration key.
extern const char* const kRiskPattern;

// Entries of the repository's own configuration that name programs ("key
// value", control characters escaped), then "hook NAME" for every
// executable hook in the repository's hooks folder. Empty: nothing found.
base::Result<std::vector<std::string>> git_config_risk_probe(const std::filesystem::path& root);

// The next kept entry of the probe's `-z` output (scope NUL key [LF value]
// NUL), consuming it from `rest`; none when the output is used up. Only the
// "local" and "worktree" scopes are kept.
std::optional<std::string> next_config_line(std::string_view& rest);

// "hook NAME" for each executable regular file in `hooks` (sorted, "*.sample" left out).
std::vector<std::string> executable_hooks(const std::filesystem::path& hooks);

}  // namespace brisklane::git
