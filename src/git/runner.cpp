/*
 * Runs git with fixed leading options and a filtered environment, so that inherited variables
 * cannot point it at a repository other than the one in `folder`. run_git finds the program, puts
 * the request together and hands it to system::run_process. A failed start, a timeout and cut
 * output become failures; a non-zero exit does not, so callers must look at `code` themselves and
 * can get a message from git_error_text. The remembered path of git is shared between threads
 * behind a mutex.
 */
#include "git/runner.hpp"

#include <unistd.h>

#include <array>
#include <mutex>

#include "base/utf8.hpp"
#include "fs/find_on_path.hpp"
#include "git/text.hpp"
#include "system/run_process.hpp"

namespace brisklane::git {

namespace {

// Who commits and which configuration files apply pass through from the user's environment.
// Others, such as GIT_DIR or GIT_INDEX_FILE, would make git work on something other than what
// `folder` holds.
bool kept_git_variable(std::string_view name) {
  static constexpr std::array<std::string_view, 7> kept = {
      "GIT_AUTHOR_NAME",   "GIT_AUTHOR_EMAIL",  "GIT_COMMITTER_NAME", "GIT_COMMITTER_EMAIL",
      "GIT_CONFIG_GLOBAL", "GIT_CONFIG_SYSTEM", "GIT_CONFIG_NOSYSTEM"};
  for (auto k : kept)
    if (name == k) return true;
  return false;
}

}  // namespace

std::string system_error_text(int os_error) {
  return base::os_error_text(os_error) + " (os error " + std::to_string(os_error) + ")";
}

// These must stand before the subcommand, where git takes its global options. A "-c" value wins
// over the repository's configuration files.
const std::vector<std::string>& git_leading_args() {
  // --literal-pathspecs: a path is a path (":memo.txt", "*" and "[ab]" name
  // themselves). submodule.recurse and log.showSignature would run a
  // submodule's filters and gpg.
  static const std::vector<std::string> args = {"--no-pager",
                                                "--literal-pathspecs",
                                                "--no-optional-locks",
                                                "-c",
                                                "core.fsmonitor=false",
                                                "-c",
                                                "color.ui=false",
                                                "-c",
                                                "core.pager=cat",
                                                "-c",
                                                "submodule.recurse=false",
                                                "-c",
                                                "log.showSignature=false"};
  return args;
}

std::vector<std::string> git_environment(const std::vector<std::string>& inherited) {
  std::vector<std::string> env;
  env.reserve(inherited.size() + 3);
  for (const auto& entry : inherited) {
    const auto eq = entry.find('=');
    const std::string_view name = std::string_view(entry).substr(0, eq);
    if (eq == std::string::npos) continue;
    if (name.starts_with("GIT_") && !kept_git_variable(name)) continue;
    // Both can choose another language, and has_no_commits looks for English words. Dropping
    // LC_ALL also keeps the entry added below from being a second one.
    if (name == "LANGUAGE" || name == "LC_ALL") continue;
    env.push_back(entry);
  }
  env.emplace_back("LC_ALL=C.UTF-8");
  env.emplace_back("GIT_TERMINAL_PROMPT=0");
  env.emplace_back("GIT_OPTIONAL_LOCKS=0");
  return env;
}

std::optional<std::filesystem::path> git_program() {
  static std::mutex mutex;
  static std::optional<std::filesystem::path> found;
  std::lock_guard lock(mutex);
  // Only success is remembered: git installed while the program runs is found on a later call, but
  // a path once found is not looked up again.
  if (!found) found = fs::find_on_path("git");
  return found;
}

base::Result<GitOutput> run_git(const std::filesystem::path& folder,
                                const std::vector<std::string>& args,
                                std::chrono::nanoseconds limit, std::string input) {
  using R = base::Result<GitOutput>;
  static const std::string kNotInstalled = "git is not installed (or not on PATH)";
  const auto program = git_program();
  if (!program) return R::failure(kNotInstalled);

  system::RunRequest run;
  run.program = *program;
  run.args = git_leading_args();
  run.args.insert(run.args.end(), args.begin(), args.end());
  run.folder = folder;
  run.environment = git_environment(system::process_environment());
  if (!input.empty()) run.input = std::move(input);
  run.timeout = limit;
  run.exit_grace = std::chrono::nanoseconds(0);  // git's exit is awaited until its deadline only
  run.output_limit = kGitOutputLimit;
  auto exit = system::run_process(run);
  if (!exit.ok()) {
    const int e = exit.os_error();
    // A spawn that fails with ENOENT may mean a missing folder, not a missing git.
    if (e == ENOENT && ::access(run.program.c_str(), X_OK) != 0) return R::failure(kNotInstalled);
    if (e == 0) return R::failure(exit.error());
    return R::failure("could not run git: " + system_error_text(e), e);
  }
  system::RunOutput& done = exit.value();
  if (done.timed_out) {
    // Whole seconds, rounded down: a limit of 2.5 s is reported as 2 s.
    const long long secs = std::chrono::duration_cast<std::chrono::seconds>(limit).count();
    return R::failure("git " + (args.empty() ? std::string() : args.front()) +
                      " gave no answer within " + std::to_string(secs) + " s");
  }
  // The shift by 20 in the message divides by 1,048,576, so a limit of 2^30 bytes would read "1024
  // MB".
  if (done.output_truncated) {
    // A cut listing would read as a complete one.
    return R::failure("git " + (args.empty() ? std::string() : args.front()) +
                      " printed more than " + std::to_string(run.output_limit >> 20) + " MB");
  }
  GitOutput out;
  // Standard output stays as raw bytes, since it can hold NUL separators and paths that are not
  // UTF-8; only standard error is made valid text, as it goes into messages.
  out.stdout = std::move(done.output);
  out.stderr = base::to_valid_utf8(done.error);
  out.code = done.exit_code;
  return out;
}

// Trims each line and drops blank ones, so " fatal: a", an empty line and "hint: b" become two
// lines. With nothing left, the text names the exit code, or an interruption when there is none.
std::string git_error_text(const GitOutput& output) {
  std::string message;
  std::string_view rest = output.stderr;
  while (!rest.empty()) {
    const auto lf = rest.find('\n');
    std::string_view line = rest.substr(0, lf);
    rest = lf == std::string_view::npos ? std::string_view() : rest.substr(lf + 1);
    line = base::trim_unicode_space(line);
    if (line.empty()) continue;
    if (!message.empty()) message.push_back('\n');
    message.append(line);
  }
  if (!message.empty()) return message;
  if (output.code) return "git failed (exit code " + std::to_string(*output.code) + ")";
  return "git was interrupted";
}

// Matches git's own English wording, so it depends on the LC_ALL that git_environment sets.
bool has_no_commits(std::string_view text) {
  return text.find("does not have any commits") != std::string_view::npos;
}

}  // namespace brisklane::git
