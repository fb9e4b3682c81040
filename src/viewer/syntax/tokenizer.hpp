#pragma once
// Splits lines into tokens by one grammar, carrying the parse state from line
// to line. A tokenizer belongs to one job: it keeps its own search cache and
// scope stacks, and shares only the read-only grammar.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "viewer/syntax/grammar.hpp"

namespace brisklane::viewer::syntax {

// One scope stack, interned: equal stacks of one tokenizer are one node.
struct ScopeNode {
  const ScopeNode* parent = nullptr;
  std::string_view scope;
  int depth = 0;
  // The scopes from the outermost (the grammar's root scope) in.
  std::vector<std::string_view> names() const;
};

struct Token {
  int start = 0;
  int end = 0;  // may reach the line feed added after the line
  const ScopeNode* scopes = nullptr;
};

// Up to this length a line's steps search each rule's patterns together,
// stopping at the first match; longer lines go pattern by pattern through a
// cache of each one's next match, as a joint search would rescan the rest of
// a long line at every step. Both give the same tokens.
inline constexpr std::size_t kJointSearchMaxLength = 1000;

class Tokenizer {
 public:
  explicit Tokenizer(const Grammar& grammar,
                     std::size_t joint_search_max_length = kJointSearchMaxLength);
  ~Tokenizer();
  Tokenizer(const Tokenizer&) = delete;
  Tokenizer& operator=(const Tokenizer&) = delete;

  // The tokens of `line` (given without its line feed; one is added), in
  // order and covering it. An error when a search hit its limits or the
  // nesting grew past bounds; the state is then no longer usable.
  base::Status tokenize_line(std::string_view line, std::vector<Token>& out);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace brisklane::viewer::syntax
