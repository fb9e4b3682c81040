#pragma once
// Scope selectors of grammar injections: "L:text.html - comment, R:source.x".
// Each comma-separated alternative becomes one matcher with its priority.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace brisklane::viewer::syntax {

// Matches a scope stack, outermost scope first.
using ScopeMatcher = std::function<bool(const std::vector<std::string_view>&)>;

struct PrioritisedMatcher {
  ScopeMatcher matcher;
  int priority = 0;  // -1 for "L:", 1 for "R:", else 0
};

std::vector<PrioritisedMatcher> parse_selector(std::string_view selector);

// True when `scope` is `prefix` or starts with `prefix` followed by a dot.
bool scope_matches(std::string_view scope, std::string_view prefix);

}  // namespace brisklane::viewer::syntax
