#pragma once
// Splits lines into tokens by one grammar, carrying the parse state from line
// to line. A tokenizer belongs to one job: it keeps its own search cache and
// scope stacks, and shares only the read-only grammar.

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

class Tokenizer {
 public:
  explicit Tokenizer(const Grammar& grammar);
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
