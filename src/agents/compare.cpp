/*
 * Compares two worktrees of one repository: the commit they share, and the files each changed
 * since then, matched by path. compare_job goes step by step: it lists the worktrees, drops those
 * that cannot be compared, picks a pair, asks git for the merge base, then lets one thread per
 * side run read_worktree_changes. Both threads read the same base result, so a failed base becomes
 * the error text of both sides. Whatever fails on the way, a result comes back with its test
 * command looked up and its finish time set.
 */
#include "agents/compare.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <exception>
#include <map>
#include <thread>

#include "agents/test_command.hpp"
#include "base/ascii.hpp"
#include "fs/local_path.hpp"
#include "fs/path_equal.hpp"
#include "git/repository.hpp"

namespace brisklane::agents {
namespace {

namespace stdfs = std::filesystem;
using Changes = base::Result<std::vector<git::ChangedFile>>;

// Both "C:\Repo\" and "c:/repo" become "c:/repo". A text made only of slashes becomes empty.
std::string windows_slash_form(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c == '\\') c = '/';
    c = base::ascii_lower(c);
  }
  while (!out.empty() && out.back() == '/') out.pop_back();
  return out;
}

// One side's reading on a thread of its own; a side that throws gives its
// text instead of taking the run down.
class SideReader {
 public:
  // The thread keeps references to base and trusted, so both must stay alive and unchanged until
  // take() returns; the folder is its own copy.
  SideReader(const base::Result<std::string>& base, const std::vector<stdfs::path>& trusted,
             stdfs::path folder)
      : thread_([this, &base, &trusted, folder = std::move(folder)] {
          try {
            result_ = read_worktree_changes(base, trusted, folder);
          } catch (const std::exception&) {
            // An exception that leaves a thread's function ends the whole program, so it becomes a
            // failure text here.
            result_ = Changes::failure(std::string(kSideFailed));
          }
        }) {}
  // Call it exactly once: a second join throws, and destroying a thread that was not joined ends
  // the program. The join also makes the thread's write to result_ visible here.
  Changes take() {
    thread_.join();
    return std::move(result_);
  }

 private:
  // Must stay declared before thread_: members are built in this order, and the thread may write
  // result_ as soon as it starts.
  Changes result_ = Changes::failure(std::string(kSideFailed));
  std::thread thread_;
};

// git lists a worktree on an unborn branch with an all-zero head: no commit.
bool has_commit(const git::Worktree& w) {
  return w.head && w.head->find_first_not_of('0') != std::string::npos;
}

}  // namespace

bool same_path(const stdfs::path& a, const stdfs::path& b) {
  return fs::paths_equal(a, b);
}

bool same_windows_path(std::string_view a, std::string_view b) {
  return windows_slash_form(a) == windows_slash_form(b);
}

Changes read_worktree_changes(const base::Result<std::string>& base,
                              const std::vector<stdfs::path>& trusted_roots,
                              const stdfs::path& folder) {
  if (!base) return Changes::failure(base.error());
  // Comes before stat, so a folder refused as not local is not looked up there.
  if (!folder.is_absolute() || !fs::is_local_path(folder))
    return Changes::failure(std::string(kNotLocal));
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return Changes::failure(std::string(kFolderNotFound));
  // The probe has to precede changes_since: a folder with findings goes on only if its own path is
  // among the trusted roots.
  auto risks = git::git_config_risk_probe(folder);
  if (!risks) return Changes::failure(risks.error());
  // Trust belongs to the worktree's own folder: its configuration is what
  // git reads there, whatever the repository root's trust says.
  if (!risks.value().empty() &&
      std::none_of(trusted_roots.begin(), trusted_roots.end(),
                   [&](const stdfs::path& t) { return same_path(t, folder); }))
    return Changes::failure(std::string(kNotTrusted));
  return git::changes_since(folder, base.value());
}

CompareResult compare_job(const CompareInputs& in) {
  CompareResult r;
  r.repository = in.repository;
  r.generation = in.generation;
  // Stays in place unless a pair is chosen below.
  r.base = base::Result<std::string>::failure(std::string(kFewerThanTwo));
  r.worktrees = git::list_worktrees(in.repository);
  if (const auto* list = r.worktrees.get()) {
    // Holds positions in the list, not copies, so that entry 0 can still be told apart below.
    std::vector<std::size_t> candidates;
    for (std::size_t i = 0; i < list->size(); ++i) {
      const git::Worktree& w = (*list)[i];
      if (!w.bare && has_commit(w) && !w.prunable) candidates.push_back(i);
    }
    if (candidates.size() >= 2) {
      // Entry 0 is a default only when too few others remain. Candidates 0, 2, 3 give the defaults
      // 2, 3; candidates 0, 2 leave just one, so both are taken back.
      std::vector<std::size_t> defaults;
      for (std::size_t i : candidates)
        if (i != 0) defaults.push_back(i);
      if (defaults.size() < 2) defaults = candidates;
      // Searches the candidates only, so a wanted folder that is gone or cannot be compared gives
      // way to a default.
      auto find = [&](const std::optional<stdfs::path>& wanted) -> std::optional<std::size_t> {
        if (!wanted) return std::nullopt;
        for (std::size_t i : candidates)
          if (same_path((*list)[i].path, *wanted)) return i;
        return std::nullopt;
      };
      const std::size_t a = find(in.wanted_a).value_or(defaults[0]);
      std::optional<std::size_t> b = find(in.wanted_b);
      // Keeps the sides different. With defaults 1, 2 and a = 2, b becomes 1; with a = 3, it
      // becomes 2.
      if (!b || *b == a) b = defaults[1] == a ? defaults[0] : defaults[1];
      const git::Worktree wa = (*list)[a];
      const git::Worktree wb = (*list)[*b];
      if (!has_commit(wa) || !has_commit(wb))
        r.base = base::Result<std::string>::failure(std::string(kNoCommit));
      else
        r.base = git::merge_base(in.repository, *wa.head, *wb.head);
      // Both readers start before the first take(), so they run side by side. r.base must not
      // change until both are joined.
      SideReader side_a(r.base, in.trusted_roots, wa.path);
      SideReader side_b(r.base, in.trusted_roots, wb.path);
      Changes ca = side_a.take();
      Changes cb = side_b.take();
      if (ca && cb) {
        // The map joins both lists by path and sorts them. A path at position 0 in A and 4 in B
        // gives one entry with in_a 0 and in_b 4. If either side failed, files stays empty and the
        // sides carry the reason.
        std::map<std::string, CompareFile> files;
        for (std::size_t i = 0; i < ca.value().size(); ++i) {
          CompareFile& f = files[ca.value()[i].path];
          f.path = ca.value()[i].path;
          f.in_a = static_cast<std::uint32_t>(i);
        }
        for (std::size_t i = 0; i < cb.value().size(); ++i) {
          CompareFile& f = files[cb.value()[i].path];
          f.path = cb.value()[i].path;
          f.in_b = static_cast<std::uint32_t>(i);
        }
        for (auto& [path, f] : files) r.files.push_back(std::move(f));
      }
      r.sides.emplace(CompareSide{std::move(ca), wa}, CompareSide{std::move(cb), wb});
    }
  }
  // The folder of side A is asked first, the repository only when that gives no command.
  if (r.sides) r.test_command = test_command_for_folder(r.sides->first.worktree.path);
  if (!r.test_command) r.test_command = test_command_for_folder(in.repository);
  r.finished_at = std::chrono::steady_clock::now();
  return r;
}

std::optional<std::pair<stdfs::path, stdfs::path>> compare_side_folders(
    const std::optional<CompareResult>& result) {
  if (!result || !result->sides) return std::nullopt;
  return std::pair<stdfs::path, stdfs::path>(result->sides->first.worktree.path,
                                             result->sides->second.worktree.path);
}

}  // namespace brisklane::agents
