#pragma once
// TextMate grammars: the registry that parses them from JSON, checks them and
// compiles each root grammar once into rules with Oniguruma patterns. What it
// builds is read-only afterwards and shared by every tokenizer.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "viewer/syntax/regex.hpp"
#include "viewer/syntax/required_bytes.hpp"
#include "viewer/syntax/selector.hpp"

namespace brisklane::viewer::syntax {

// A grammar's regular expression. Patterns that name \A or \G are searched in
// four forms, by whether \A may match (first line) and \G may (at the anchor);
// a form that may not gets a character that never occurs in its place. Forms
// are compiled on first use, from any thread.
struct Pattern {
  std::string source;
  bool has_anchor = false;
  bool has_backrefs = false;      // names a group by number
  bool from_begin = false;        // an end or while pattern whose numbers name groups of its begin
  std::array<bool, 4> keeps_g{};  // the form keeps a real \G: its results depend on the start
  std::uint32_t cache_slot = 0;   // first of four per-form slots of a tokenizer's cache

  static Pattern make(std::string_view raw);
  // The source with \A and \G kept or replaced.
  std::string form_source(bool allow_a, bool allow_g) const;
  int form_index(bool allow_a, bool allow_g) const {
    return has_anchor ? (allow_a ? 2 : 0) + (allow_g ? 1 : 0) : 0;
  }
  // Checks that the pattern compiles, keeping that form; the error if not.
  base::Status compile_forms();
  // A compiled form; null when it does not compile.
  const Regex* form(int index) const;
  // The bytes every match of a form must contain (see required_bytes).
  const std::vector<unsigned char>& needs(int index) const {
    form(index);
    return forms_->needs[static_cast<std::size_t>(index)];
  }
  // The words every match of a form must contain one of, per need; equal
  // lists of all patterns are one object.
  const std::vector<const WordNeed*>& word_needs(int index) const {
    form(index);
    return forms_->words[static_cast<std::size_t>(index)];
  }

 private:
  struct Forms {
    std::array<std::once_flag, 4> once;
    std::array<std::unique_ptr<Regex>, 4> regex;
    std::array<std::vector<unsigned char>, 4> needs;
    std::array<std::vector<const WordNeed*>, 4> words;
  };
  std::unique_ptr<Forms> forms_ = std::make_unique<Forms>();
};

// A scope name that may use "$1" or "${1:/downcase}" of its rule's match.
struct ScopeName {
  std::optional<std::string> text;
  bool uses_captures = false;
  static ScopeName make(std::optional<std::string> text);
  std::optional<std::string> resolve(std::string_view line, const Match& m) const;
};

struct CaptureRule {
  ScopeName name;
  ScopeName content_name;
  int retokenize = 0;  // rule whose patterns run over the captured text; 0 for none
};
using Captures = std::vector<std::optional<CaptureRule>>;

enum class RuleKind : std::uint8_t { Match, IncludeOnly, BeginEnd, BeginWhile };

inline constexpr int kEndRule = -1;
inline constexpr int kWhileRule = -2;

struct ScanItem {
  const Pattern* pattern;
  int rule_id;  // the rule it starts, or kEndRule
};

// What the tokenizer looks at to leave out, for the rest of a line, the
// patterns of a scanner that cannot match there: a few bytes and word lists
// (the keys), and per pattern that compiles the bits of the keys it needs.
struct ScanKey {
  int byte = -1;                    // a byte, or
  const WordNeed* words = nullptr;  // one of these words
};
struct ScanKeys {
  std::vector<ScanKey> keys;
  std::vector<std::uint32_t> needs;
};

struct Rule {
  RuleKind kind = RuleKind::IncludeOnly;
  int id = 0;
  ScopeName name;
  ScopeName content_name;
  const Pattern* match = nullptr;
  const Pattern* begin = nullptr;
  const Pattern* end = nullptr;  // BeginEnd's end, BeginWhile's while
  Captures captures;             // match, begin
  Captures end_captures;         // end, while
  std::vector<int> patterns;
  bool has_missing_patterns = false;
  bool apply_end_pattern_last = false;

  mutable std::once_flag scan_once;
  mutable std::vector<ScanItem> scan;
  // The keys of `scan`, per pattern form; made once, on first use.
  mutable std::array<std::once_flag, 4> keys_once;
  mutable std::array<ScanKeys, 4> keys;
};

struct Injection {
  ScopeMatcher matcher;
  int rule_id = 0;
  int priority = 0;
};

class Registry;

class Grammar {
 public:
  const std::string& scope_name() const { return scope_name_; }
  int root_id() const { return root_id_; }
  const Rule& rule(int id) const { return *rules_[static_cast<std::size_t>(id)]; }
  const std::vector<Injection>& injections() const { return injections_; }
  // The patterns searched while `rule` is the innermost on the stack, in
  // order; a BeginEnd's end comes first, or last with applyEndPatternLast.
  const std::vector<ScanItem>& scanner(const Rule& rule) const;
  std::uint32_t cache_slots() const { return cache_slots_; }
  // What the tokenizers of this grammar hand on to each other, of a type
  // only they know; made on first use, from any thread, and kept as long as
  // the grammar.
  template <class T>
  T& tokenizer_shared() const {
    std::call_once(shared_once_, [this] { shared_ = std::make_shared<T>(); });
    return *static_cast<T*>(shared_.get());
  }

 private:
  friend class Compiler;
  void collect(int id, std::vector<ScanItem>& out, std::vector<int>& path) const;

  std::string scope_name_;
  int root_id_ = 0;
  std::vector<std::unique_ptr<Rule>> rules_;
  std::vector<Injection> injections_;
  std::uint32_t cache_slots_ = 0;
  mutable std::once_flag shared_once_;
  mutable std::shared_ptr<void> shared_;
};

struct RawGrammar;

// Grammars by scope name, from a source of JSON texts. Thread-safe: each
// grammar is parsed, checked and compiled once, on first use, and lives as
// long as the registry.
class Registry {
 public:
  using Source = std::function<std::optional<std::string>(std::string_view scope)>;
  explicit Registry(Source source);
  ~Registry();
  Registry(const Registry&) = delete;
  Registry& operator=(const Registry&) = delete;

  // The grammar whose root scope is `scope`; null when the source has none or
  // it does not load (logged once).
  const Grammar* grammar(std::string_view scope);

 private:
  friend class Compiler;
  const RawGrammar* raw(std::string_view scope);  // with mutex_ held

  Source source_;
  std::mutex mutex_;
  std::unordered_map<std::string, std::unique_ptr<RawGrammar>> raws_;  // null: did not load
  std::unordered_map<std::string, std::unique_ptr<Grammar>> grammars_;
  std::uint32_t next_slot_ = 0;
};

}  // namespace brisklane::viewer::syntax
