/*
 * Turns a scope selector into predicates over a stack of scope names, each paired with a priority.
 * The text is split into tokens, and a recursive-descent parser with one token of lookahead builds
 * closures from them: operands side by side must all hold, while | or a comma inside parentheses
 * offers a choice. The closures hold their own copies of the names, so they don't depend on the
 * parser that made them.
 */
#include "viewer/syntax/selector.hpp"

#include <cctype>
#include <memory>
#include <optional>

namespace brisklane::viewer::syntax {
namespace {

bool word_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == ':';
}

// Tokens: "L:"/"R:", names of [\w.:][\w.:-]*, and the single characters , | - ( ).
std::vector<std::string> tokenize(std::string_view in) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < in.size()) {
    char c = in[i];
    if ((c == 'L' || c == 'R') && i + 1 < in.size() && in[i + 1] == ':') {
      out.emplace_back(in.substr(i, 2));
      i += 2;
    } else if (word_char(c)) {
      // A '-' past the first character stays in the name: "a-b" is one token, "a -b" is three.
      std::size_t j = i + 1;
      while (j < in.size() && (word_char(in[j]) || in[j] == '-')) ++j;
      out.emplace_back(in.substr(i, j - i));
      i = j;
    } else if (c == ',' || c == '|' || c == '-' || c == '(' || c == ')') {
      out.emplace_back(1, c);
      ++i;
    } else {
      ++i;
    }
  }
  return out;
}

bool is_identifier(const std::optional<std::string>& t) {
  if (!t) return false;
  for (char c : *t) {
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == ':')
      return true;
  }
  return false;
}

// Every name, in order, matches some later scope of the stack.
bool names_match(const std::vector<std::string>& names,
                 const std::vector<std::string_view>& scopes) {
  if (scopes.size() < names.size()) return false;
  std::size_t last = 0;
  for (const auto& name : names) {
    bool found = false;
    // Taking the earliest fit leaves the most scopes for later names: "source string" on
    // source.js, meta, string.quoted takes index 0, then searches from 1 and takes 2.
    for (std::size_t i = last; i < scopes.size(); ++i) {
      if (scope_matches(scopes[i], name)) {
        last = i + 1;
        found = true;
        break;
      }
    }
    if (!found) return false;
  }
  return true;
}

class Parser {
 public:
  explicit Parser(std::vector<std::string> tokens) : tokens_(std::move(tokens)) {}

  std::vector<PrioritisedMatcher> parse() {
    std::vector<PrioritisedMatcher> out;
    while (token_) {
      int priority = 0;
      if (token_->size() == 2 && (*token_)[1] == ':') {
        priority = (*token_)[0] == 'R' ? 1 : (*token_)[0] == 'L' ? -1 : 0;
        next();
      }
      out.push_back({conjunction(), priority});
      // A top-level comma starts a new entry with its own priority; any other token here ends the
      // parse and the rest is ignored.
      if (token_ != ",") break;
      next();
    }
    return out;
  }

 private:
  void next() { token_ = pos_ < tokens_.size() ? std::optional(tokens_[pos_++]) : std::nullopt; }

  ScopeMatcher operand() {
    if (token_ == "-") {
      next();
      // Covers a whole run of names: in "a -b c" the negated operand is "b c".
      ScopeMatcher negated = operand();
      // With nothing to negate this is false for every stack, which fails the conjunction around
      // it.
      return [negated](const auto& s) { return negated && !negated(s); };
    }
    if (token_ == "(") {
      next();
      ScopeMatcher inner = alternatives();
      if (token_ == ")") next();
      return inner;
    }
    if (is_identifier(token_)) {
      std::vector<std::string> names;
      do {
        names.push_back(*token_);
        next();
      } while (is_identifier(token_));
      return [names](const auto& s) { return names_match(names, s); };
    }
    // Null at the end of input or at a separator or ')' is what stops the loop in conjunction().
    return nullptr;
  }

  ScopeMatcher conjunction() {
    std::vector<ScopeMatcher> all;
    for (ScopeMatcher m = operand(); m; m = operand()) all.push_back(std::move(m));
    // An empty list holds for every stack.
    return [all](const auto& s) {
      for (const auto& m : all) {
        if (!m(s)) return false;
      }
      return true;
    };
  }

  ScopeMatcher alternatives() {
    std::vector<ScopeMatcher> any;
    ScopeMatcher m = conjunction();
    while (m) {
      any.push_back(std::move(m));
      if (token_ == "|" || token_ == ",") {
        // A run of separators counts as one.
        do next();
        while (token_ == "|" || token_ == ",");
      } else {
        break;
      }
      m = conjunction();
    }
    return [any](const auto& s) {
      for (const auto& m : any) {
        if (m(s)) return true;
      }
      return false;
    };
  }

  std::vector<std::string> tokens_;
  std::size_t pos_ = 0;
  std::optional<std::string> token_;

 public:
  // Must run before parse(), which returns an empty list while no token is loaded.
  void start() { next(); }
};

}  // namespace

bool scope_matches(std::string_view scope, std::string_view prefix) {
  if (scope.empty()) return false;
  if (scope == prefix) return true;
  // The length test keeps the index below in range; "string" matches "string.quoted" but not
  // "strings".
  return scope.size() > prefix.size() && scope.substr(0, prefix.size()) == prefix &&
         scope[prefix.size()] == '.';
}

std::vector<PrioritisedMatcher> parse_selector(std::string_view selector) {
  Parser p(tokenize(selector));
  p.start();
  return p.parse();
}

}  // namespace brisklane::viewer::syntax
