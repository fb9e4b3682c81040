#pragma once
// The one place git is started: fixed safety options, a clean environment, a
// time limit, and the texts a failed run shows.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace brisklane::git {

// The result of one finished run. A non-zero exit is not a failure here.
struct GitOutput {
  std::string stdout;       // bytes, unchanged
  std::string stderr;       // decoded as UTF-8, invalid sequences replaced
  std::optional<int> code;  // none when a signal ended git
};

inline constexpr std::chrono::seconds kGitLimit{15};
inline constexpr std::chrono::seconds kGitLongLimit{120};
// git's standard output is a listing that must be whole: a longer one fails.
inline constexpr std::size_t kGitOutputLimit = std::size_t{1} << 30;

// Runs git in `folder` with the fixed leading options and then `args`. Git is
// taken from an absolute PATH folder of this process, looked up before any
// change of folder. `input`, when given, is git's standard input.
base::Result<GitOutput> run_git(const std::filesystem::path& folder,
                                const std::vector<std::string>& args,
                                std::chrono::nanoseconds limit, std::string input = {});

// The message for a run whose exit code the caller does not accept.
std::string git_error_text(const GitOutput& output);

// True when git's error text says a repository or branch has no commits.
bool has_no_commits(std::string_view text);

// The options every run begins with, before the caller's arguments.
const std::vector<std::string>& git_leading_args();

// The environment git runs with, made from `inherited`: the user's identity
// and config-file variables are the only GIT_* kept, messages are in plain
// English (LC_ALL=C.UTF-8, no LANGUAGE), and prompts and optional locks are off.
std::vector<std::string> git_environment(const std::vector<std::string>& inherited);

// The git program: an executable file in an absolute PATH folder. Remembered
// once found; looked up again while none was found.
std::optional<std::filesystem::path> git_program();

// "Text of errno (os error N)".
std::string system_error_text(int os_error);

}  // namespace brisklane::git
