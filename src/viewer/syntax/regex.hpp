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
  explicit Regex(void* reg) : reg_(reg) {}
  void* reg_;
};

}  // namespace brisklane::viewer::syntax
