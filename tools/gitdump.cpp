// gitdump: runs one git operation the way the background jobs do and prints
// its result as one JSON document.
//
//   gitdump OP FOLDER [ARGS...]
//
// Exit 0 on success (also for "not a repository" and a missing head), 1 with
// {"error": TEXT} when the operation fails, 2 on bad usage. Every path is
// printed as text (invalid UTF-8 replaced) and as "<field>_hex", its bytes.

#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "git/compare.hpp"
#include "git/diff.hpp"
#include "git/head.hpp"
#include "git/history.hpp"
#include "git/repository.hpp"
#include "git/staging.hpp"
#include "git/status.hpp"
#include "git/worktrees.hpp"

namespace {

using json = nlohmann::json;
using Args = std::vector<std::string>;
namespace git = brisklane::git;

constexpr const char* kUsage =
    "usage: gitdump OP FOLDER [ARGS...]\n"
    "  root | probe | status | branches | head | worktrees\n"
    "  recent N | log N | activity N | show ID | numstat [--cached]\n"
    "  diff PATH working|staged|untracked | join PATH | changes BASE\n"
    "  stage PATH... | unstage PATH... | stage-all | unstage-all | commit MSG\n"
    "  switch NAME | track NAME | create NAME\n";

// Thrown for a bad command line and turned into the usage text and exit code 2 by main. It does
// not derive from std::exception, so it cannot be caught as a failed operation.
struct Usage {};

std::string hex(const std::string& bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  // The bytes must be unsigned: where char is signed, 0xe4 would be negative and c >> 4 would
  // index before the table. As unsigned, it gives 14 and 4, so "e4".
  for (unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

// Writes both keys in either case, with null for a missing path, so a reader can rely on them
// being there. The text form may hold invalid UTF-8 until print replaces it; the hex form keeps
// the exact bytes.
void put_path(json& j, const char* field, const std::optional<std::string>& path) {
  if (path) {
    j[field] = *path;
    j[std::string(field) + "_hex"] = hex(*path);
  } else {
    j[field] = nullptr;
    j[std::string(field) + "_hex"] = nullptr;
  }
}

json opt(const std::optional<std::string>& s) {
  return s ? json(*s) : json(nullptr);
}
template <class T>
json opt_num(const std::optional<T>& n) {
  // A missing number becomes null, which stays distinct from a count of 0.
  return n ? json(*n) : json(nullptr);
}

// Returns a null pointer for no change. Callers must test for it before building JSON, since a
// JSON string cannot be made from a null char pointer.
const char* kind_name(std::optional<git::ChangeKind> k) {
  if (!k) return nullptr;
  // Indexed by the enum's numeric value, so the order must match git::ChangeKind, and a new kind
  // needs a name here.
  static const char* names[] = {"Modified", "Added", "Deleted", "Renamed", "Copied", "TypeChanged"};
  return names[static_cast<int>(*k)];
}

// Reads argument i as a whole decimal number or throws Usage. A missing argument, an empty one, a
// sign, and a value over 32 bits such as 4294967296 are all refused.
std::uint32_t number(const Args& a, std::size_t i) {
  if (a.size() <= i) throw Usage{};
  std::uint32_t n = 0;
  const auto& s = a[i];
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  // from_chars stops at the first character it cannot use and still reports success, so "12x" is
  // caught only by comparing p with the end.
  if (ec != std::errc() || p != s.data() + s.size()) throw Usage{};
  return n;
}

// The reference points into the argument list, which main keeps alive for the whole run.
const std::string& arg(const Args& a, std::size_t i) {
  if (a.size() <= i) throw Usage{};
  return a[i];
}

json diff_json(const git::DiffText& d) {
  return {{"lines", d.lines}, {"truncated", d.truncated}};
}

json status_json(const git::GitStatus& s) {
  json entries = json::array();
  for (const auto& e : s.entries) {
    json j;
    put_path(j, "path", e.path);
    put_path(j, "orig_path", e.orig_path);
    j["untracked"] = e.untracked;
    j["conflicted"] = e.conflicted;
    // The index and worktree sides are set separately, so one file can carry a kind on both.
    const char* ik = kind_name(e.index);
    const char* wk = kind_name(e.worktree);
    j["index"] = ik ? json(ik) : json(nullptr);
    j["worktree"] = wk ? json(wk) : json(nullptr);
    entries.push_back(std::move(j));
  }
  const auto& b = s.branch;
  return {{"branch",
           {{"head", opt(b.head)},
            {"oid", opt(b.oid)},
            {"upstream", opt(b.upstream)},
            {"ahead", b.ahead},
            {"behind", b.behind}}},
          {"label", git::branch_label(b)},
          {"entries", std::move(entries)}};
}

// Fails with the operation's text; success gives the JSON.
template <class T>
std::optional<T> take(brisklane::base::Result<T> r, std::string& error) {
  if (!r.ok()) {
    error = r.error();
    return std::nullopt;
  }
  // r is this function's own copy, so its value can be moved out instead of copied.
  return std::move(r).value();
}

// On failure the returned object holds false, but main sees the error text first and prints that
// instead.
json status_done(const brisklane::base::Status& s, std::string& error) {
  if (!s.ok()) error = s.error();
  return {{"ok", s.ok()}};
}

// Copies the paths out, so the result no longer depends on the status entries that the pointers
// refer to.
std::vector<std::string> paths_of(const std::vector<const git::FileChange*>& list) {
  std::vector<std::string> out;
  for (const auto* e : list) out.push_back(e->path);
  return out;
}

// Picks the operation by name and returns its JSON. A failed operation sets error, and the
// returned value is then ignored; a missing argument or unknown name throws Usage. Arguments are
// read before the git function they belong to is called, so a bad number or missing name starts no
// operation.
json run(const std::string& op, const std::filesystem::path& folder, const Args& a,
         std::string& error) {
  if (op == "root") {
    auto r = take(git::repository_root(folder), error);
    if (!r) return {};
    json j;
    // Two levels: a failed call has already returned above, while a successful call without a root
    // is printed as null and still exits 0.
    put_path(j, "root", *r ? std::optional<std::string>((*r)->native()) : std::nullopt);
    return j;
  }
  if (op == "probe") {
    auto r = take(git::git_config_risk_probe(folder), error);
    // Braces around a key and value pair make an object; the empty json{} is null and stands for
    // the failure case.
    return r ? json{{"lines", *r}} : json{};
  }
  if (op == "status") {
    auto r = take(git::read_status(folder), error);
    return r ? status_json(*r) : json{};
  }
  if (op == "recent") {
    auto r = take(git::recent_commits(folder, number(a, 0)), error);
    if (!r) return {};
    json list = json::array();
    for (const auto& c : *r)
      list.push_back({{"short_hash", c.short_hash},
                      {"author", c.author},
                      {"relative_date", c.relative_date},
                      {"subject", c.subject}});
    return {{"commits", list}};
  }
  if (op == "log") {
    auto r = take(git::read_log(folder, number(a, 0)), error);
    if (!r) return {};
    json list = json::array();
    for (const auto& c : *r)
      list.push_back({{"hash", c.hash},
                      {"short_hash", c.short_hash},
                      {"author", c.author},
                      {"relative_date", c.relative_date},
                      {"refs", c.refs},
                      {"subject", c.subject},
                      {"author_time", c.author_time}});
    return {{"commits", list}};
  }
  if (op == "show") {
    auto r = take(git::show_commit(folder, arg(a, 0)), error);
    return r ? diff_json(*r) : json{};
  }
  if (op == "activity") {
    auto r = take(git::commit_activity(folder, number(a, 0)), error);
    if (!r) return {};
    json days = json::array();
    for (const auto& d : r->days) {
      // A four-digit year takes 10 characters plus the terminator: 5 January 2024 becomes
      // "2024-01-05".
      char date[16];
      std::snprintf(date, sizeof date, "%04d-%02u-%02u", static_cast<int>(d.date.year()),
                    static_cast<unsigned>(d.date.month()), static_cast<unsigned>(d.date.day()));
      days.push_back({{"date", date}, {"count", d.count}});
    }
    return {{"days", days}, {"total", r->total}};
  }
  if (op == "branches") {
    auto r = take(git::list_branches(folder), error);
    if (!r) return {};
    json list = json::array();
    for (const auto& b : *r) {
      json j;
      put_path(j, "name", b.name);
      // update merges these keys into j, so the two name fields written by put_path stay.
      j.update({{"subject", b.subject},
                {"upstream", opt(b.upstream)},
                {"committer_time", b.committer_time},
                {"ahead", b.ahead},
                {"behind", b.behind},
                {"remote", b.remote},
                {"head", b.head},
                {"upstream_gone", b.upstream_gone}});
      list.push_back(std::move(j));
    }
    return {{"branches", list}};
  }
  if (op == "head") {
    // Returns an optional and no error text, so there is nothing for take to unpack. A missing
    // head is an ordinary result, printed as null.
    const auto h = git::current_branch(folder);
    if (!h) return {{"head", nullptr}};
    return {
        {"head",
         {{"name", h->name}, {"detached", h->detached}, {"linked_worktree", h->linked_worktree}}}};
  }
  if (op == "worktrees") {
    auto r = take(git::list_worktrees(folder), error);
    if (!r) return {};
    json list = json::array();
    for (const auto& w : *r) {
      json j;
      put_path(j, "path", w.path);
      j.update({{"head", opt(w.head)},
                {"branch", opt(w.branch)},
                {"detached", w.detached},
                {"bare", w.bare},
                {"locked", opt(w.locked)},
                {"prunable", opt(w.prunable)}});
      list.push_back(std::move(j));
    }
    return {{"worktrees", list}};
  }
  if (op == "numstat") {
    bool cached = false;
    if (!a.empty()) {
      // Anything but exactly one "--cached" is bad usage, so a misspelt flag does not quietly give
      // the unstaged numbers.
      if (a.size() != 1 || a[0] != "--cached") throw Usage{};
      cached = true;
    }
    auto r = take(git::diff_numstat(folder, cached), error);
    if (!r) return {};
    json list = json::array();
    for (const auto& s : *r) {
      json j;
      put_path(j, "path", s.path);
      j["added"] = opt_num(s.added);
      j["removed"] = opt_num(s.removed);
      list.push_back(std::move(j));
    }
    return {{"stats", list}};
  }
  if (op == "diff") {
    // The second argument is checked first, so an unknown source is refused before the path is
    // looked at.
    const std::string& which = arg(a, 1);
    git::DiffSource source;
    if (which == "working") {
      source = git::DiffSource::WorkingTree;
    } else if (which == "staged") {
      source = git::DiffSource::Index;
    } else if (which == "untracked") {
      source = git::DiffSource::Untracked;
    } else {
      throw Usage{};
    }
    auto r = take(git::diff_file(folder, arg(a, 0), source), error);
    return r ? diff_json(*r) : json{};
  }
  if (op == "stage") return status_done(git::stage_paths(folder, a), error);
  // These three read the status first: the two unstage forms must know whether a commit exists,
  // and the two "all" forms take their paths from its entries.
  if (op == "unstage" || op == "stage-all" || op == "unstage-all") {
    auto st = take(git::read_status(folder), error);
    if (!st) return {};
    // The status has no commit id before the first commit. unstage_paths is told so through this
    // flag.
    const bool has_commits = st->branch.oid.has_value();
    if (op == "unstage") return status_done(git::unstage_paths(folder, a, has_commits), error);
    if (op == "stage-all") {
      // The lists hold pointers into st->entries, so st must stay alive until paths_of has copied
      // the paths. Changed and untracked files come as separate lists and are joined to be staged
      // in one call.
      auto paths = paths_of(git::unstaged_entries(st->entries));
      auto untracked = paths_of(git::untracked_entries(st->entries));
      paths.insert(paths.end(), untracked.begin(), untracked.end());
      return status_done(git::stage_paths(folder, paths), error);
    }
    return status_done(
        git::unstage_paths(folder, paths_of(git::staged_entries(st->entries)), has_commits), error);
  }
  if (op == "commit") {
    auto r = take(git::commit_staged(folder, arg(a, 0)), error);
    return r ? json{{"commit", *r}} : json{};
  }
  if (op == "switch") return status_done(git::switch_branch(folder, arg(a, 0)), error);
  if (op == "track") return status_done(git::track_remote_branch(folder, arg(a, 0)), error);
  if (op == "create") return status_done(git::create_branch(folder, arg(a, 0)), error);
  if (op == "join") {
    // A path that cannot be joined gives an empty optional, which is printed as null with exit
    // code 0, not as an error.
    const auto p = git::join_repo_path(folder, arg(a, 0));
    json j;
    put_path(j, "path", p ? std::optional<std::string>(p->native()) : std::nullopt);
    return j;
  }
  if (op == "changes") {
    auto r = take(git::changes_since(folder, arg(a, 0)), error);
    if (!r) return {};
    json list = json::array();
    for (const auto& f : *r) {
      json j;
      put_path(j, "path", f.path);
      j["added"] = opt_num(f.added);
      j["removed"] = opt_num(f.removed);
      j["untracked"] = f.untracked;
      list.push_back(std::move(j));
    }
    return {{"files", list}};
  }
  // Reached when no operation matched the name.
  throw Usage{};
}

void print(const json& j) {
  // By default dump throws on invalid UTF-8, which paths and commit texts can contain; the replace
  // handler substitutes those bytes. An indent of -1 keeps the document on one line, and puts ends
  // it.
  std::puts(j.dump(-1, ' ', false, json::error_handler_t::replace).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string op = argv[1];
  const std::filesystem::path folder = argv[2];
  // With no further arguments both pointers are equal and the list is empty.
  const Args args(argv + 3, argv + argc);
  try {
    std::string error;
    json out = run(op, folder, args, error);
    // Empty text means success, so every failure must come with a message. Errors go to stdout as
    // JSON, unlike the usage text, which goes to stderr.
    if (!error.empty()) {
      print({{"error", error}});
      return 1;
    }
    print(out);
    return 0;
  } catch (const Usage&) {
    std::fputs(kUsage, stderr);
    return 2;
  } catch (const std::exception& e) {
    // Exceptions from the libraries are reported in the same form as a failed operation.
    print({{"error", e.what()}});
    return 1;
  }
}
