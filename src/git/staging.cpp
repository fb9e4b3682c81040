/*
 * Turns staging, unstaging and committing into git runs in the given root. Staging and unstaging
 * share one helper that picks how the paths reach git, while a commit takes two runs, one to
 * commit and one to read back the result. A run that could not be carried out passes on the
 * runner's fault.
 */
#include "git/staging.hpp"

#include "base/utf8.hpp"
#include "git/runner.hpp"
#include "git/text.hpp"

namespace brisklane::git {

namespace {

base::Status run_with_paths(const std::filesystem::path& root, std::vector<std::string> args,
                            const std::vector<std::string>& paths) {
  std::size_t bytes = 0;
  for (const auto& p : paths) bytes += p.size() + 1;
  std::string input;
  // Exactly one route is used, since git refuses path arguments together with a pathspec file.
  // 1000 paths of 70 bytes count 71000 with their separators, above 65536, so they go through
  // standard input.
  if (bytes > kPathArgsLimit) {
    args.emplace_back("--pathspec-from-file=-");
    args.emplace_back("--pathspec-file-nul");
    input.reserve(bytes);
    for (const auto& p : paths) {
      input += p;
      input.push_back('\0');
    }
  } else {
    args.emplace_back("--");
    args.insert(args.end(), paths.begin(), paths.end());
  }
  auto run = run_git(root, args, kGitLimit, std::move(input));
  if (!run.ok()) return run.fault();
  if (run.value().code != 0) return base::Status::failure(git_error_text(run.value()));
  return base::Status::success();
}

}  // namespace

base::Status stage_paths(const std::filesystem::path& root, const std::vector<std::string>& paths) {
  if (paths.empty()) return base::Status::failure("nothing to stage");
  return run_with_paths(root, {"add"}, paths);
}

base::Status unstage_paths(const std::filesystem::path& root, const std::vector<std::string>& paths,
                           bool has_commits) {
  // Refusing an empty list matters here: reset without paths would unstage everything.
  if (paths.empty()) return base::Status::failure("nothing to unstage");
  // Without a commit, reset empties the index entries and keeps the files
  // as they are, edited or not.
  if (has_commits) return run_with_paths(root, {"restore", "--staged"}, paths);
  return run_with_paths(root, {"reset", "-q"}, paths);
}

base::Result<std::string> commit_staged(const std::filesystem::path& root,
                                        const std::string& message) {
  using R = base::Result<std::string>;
  if (base::trim_unicode_space(message).empty()) return R::failure("the commit message is empty");
  auto commit = run_git(root, {"commit", "--quiet", "-m", message}, kGitLongLimit);
  if (!commit.ok()) return commit.fault();
  if (commit.value().code != 0) return R::failure(git_error_text(commit.value()));
  // The commit already exists at this point, so a fault from this run does not mean that nothing
  // was committed.
  auto log = run_git(root, {"log", "-n1", "--no-color", "--format=%h %s"}, kGitLimit);
  if (!log.ok()) return log.fault();
  return std::string(base::trim_unicode_space(lossy(log.value().stdout)));
}

}  // namespace brisklane::git
