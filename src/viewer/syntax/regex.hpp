#pragma once
// One Oniguruma pattern, compiled once and then searched from any number of
// threads: a search keeps its match state in the caller's `Match`.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace brisklane::viewer::syntax {

// Bounds on backtracking, per match attempt and per search: a pathological
// pattern over a long line ends with an error instead of hanging the job.
inline constexpr unsigned long kRetryLimit = 1'000'000;

// Capture groups of one match, as byte offsets; -1 for a group that did not
// take part.
struct Match {
  std::vector<int> begin;
  std::vector<int> end;
  int start() const { return begin.empty() ? -1 : begin[0]; }
};

class Regex {
 public:
  // UTF-8, Oniguruma syntax, captures kept even beside named groups.
  static base::Result<std::unique_ptr<Regex>> compile(std::string_view source);
  ~Regex();
  Regex(const Regex&) = delete;
  Regex& operator=(const Regex&) = delete;

  // The leftmost match of `subject` starting at or after `from` (where \G
  // anchors). Ok(false) when there is none; an error when a limit was hit.
  base::Result<bool> search(std::string_view subject, int from, Match& out) const;
  // A match that starts exactly at `at` (where \G anchors).
  base::Result<bool> match_at(std::string_view subject, int at, Match& out) const;

 private:
  friend class RegexSet;
  explicit Regex(void* reg) : reg_(reg) {}
  void* reg_;
};

// Several patterns searched in one pass: at each position every member is
// tried in order, so the search stops at the first position any of them
// matches and spends nothing on the rest of the line. Borrows its members,
// which must outlive it; holds match state, so it belongs to one thread.
class RegexSet {
 public:
  static base::Result<std::unique_ptr<RegexSet>> make(const std::vector<const Regex*>& members);
  ~RegexSet();
  RegexSet(const RegexSet&) = delete;
  RegexSet& operator=(const RegexSet&) = delete;

  int size() const { return static_cast<int>(members_.size()); }
  const Regex* member(int at) const { return members_[static_cast<std::size_t>(at)]; }
  void replace(int at, const Regex* regex);
  // The leftmost match of any member from `from` (where \G anchors), ties
  // to the lowest index: that index, or -1 for none; an error when a limit
  // was hit.
  base::Result<int> search(std::string_view subject, int from, Match& out);

 private:
  RegexSet(void* set, std::vector<const Regex*> members);
  void* set_;
  std::vector<const Regex*> members_;
  std::vector<void*> params_;  // one per member, all the same limits
};

}  // namespace brisklane::viewer::syntax
