#include "viewer/syntax/tokenizer.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "viewer/syntax/required_bytes.hpp"

namespace brisklane::viewer::syntax {

std::vector<std::string_view> ScopeNode::names() const {
  std::vector<std::string_view> out(static_cast<std::size_t>(depth));
  for (const ScopeNode* n = this; n; n = n->parent)
    out[static_cast<std::size_t>(n->depth - 1)] = n->scope;
  return out;
}

namespace {

// Nesting beyond this is refused rather than followed: each line walks the
// stack, so a runaway stack would make every later line slower.
constexpr int kMaxDepth = 10'000;

// Lines remembered with their tokens: short ones at shallow nesting, and a
// bounded number of them.
constexpr std::size_t kSeenLineMaxLength = 256;
constexpr int kSeenMaxDepth = 32;
constexpr std::size_t kSeenLinesMax = 2048;

// Bytes and word lists looked at per rule to leave out patterns that cannot
// match (at most 32, one bit each).
constexpr std::size_t kKeysMax = 20;

struct StackElem;
using Stack = std::shared_ptr<StackElem>;

struct StackElem {
  Stack parent;
  int rule_id = 0;
  int enter_pos = -1;
  int anchor_pos = -1;
  bool begin_captured_eol = false;
  std::shared_ptr<const std::string>
      end_rule;  // the end or while pattern with its groups filled in
  const ScopeNode* name_scopes = nullptr;
  const ScopeNode* content_scopes = nullptr;
  int depth = 1;
  int while_count = 0;  // BeginWhile rules on this stack, this one included
};

struct Subject {
  std::string_view text;
  std::uint64_t id = 0;
};

struct CacheEntry {
  std::uint64_t subject = 0;
  int from = 0;
  bool found = false;
  Match match;
};

struct Found {
  int rule_id = 0;
  Match match;
};

struct LineTokens {
  std::vector<Token>* tokens = nullptr;
  int last_end = 0;
  void produce_from(const ScopeNode* scopes, int end) {
    if (last_end >= end) return;
    tokens->push_back({last_end, end, scopes});
    last_end = end;
  }
  void produce(const Stack& stack, int end) { produce_from(stack->content_scopes, end); }
};

// Where `word` last starts in `text`, or -1.
int last_start(std::string_view text, std::string_view word, const ByteLastSeen& seen) {
  const auto first = static_cast<unsigned char>(word[0]);
  if (!seen.seen_from(first, 0) || word.size() > text.size()) return -1;
  std::size_t end = text.size() - word.size() + 1;  // starts below this
  while (end > 0) {
    const void* hit = memrchr(text.data(), first, end);
    if (!hit) return -1;
    const auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
    if (text.compare(at, word.size(), word) == 0) return static_cast<int>(at);
    end = at;
  }
  return -1;
}

// Escapes what a regular expression would read as syntax, so text captured by
// a begin pattern is matched literally by its end.
std::string escape_literal(std::string_view s) {
  static constexpr std::string_view special = "-\\{}*+?|^$.,[]()#";
  std::string out;
  for (char c : s) {
    if (special.find(c) != std::string_view::npos || c == ' ' || c == '\t' || c == '\n' ||
        c == '\r' || c == '\f' || c == '\v') {
      out.push_back('\\');
    }
    out.push_back(c);
  }
  return out;
}

std::string resolve_backrefs(const std::string& source, std::string_view line, const Match& m) {
  std::string out;
  for (std::size_t i = 0; i < source.size(); ++i) {
    if (source[i] == '\\' && i + 1 < source.size() && source[i + 1] >= '0' &&
        source[i + 1] <= '9') {
      std::size_t j = i + 1;
      while (j < source.size() && source[j] >= '0' && source[j] <= '9') ++j;
      std::size_t group = j - i - 1 < 6 ? std::stoul(source.substr(i + 1, j - i - 1)) : SIZE_MAX;
      if (group < m.begin.size() && m.end[group] > m.begin[group] && m.begin[group] >= 0) {
        out += escape_literal(line.substr(static_cast<std::size_t>(m.begin[group]),
                                          static_cast<std::size_t>(m.end[group] - m.begin[group])));
      }
      i = j - 1;
    } else {
      out.push_back(source[i]);
    }
  }
  return out;
}

// Stands in a set for a pattern that is filled in per stack.
const Regex* never_matches() {
  static const Regex* const re = [] {
    auto r = Regex::compile("(?!)");
    return r.ok() ? r.value().release() : nullptr;
  }();
  return re;
}

// A scanner's patterns, in one form each, for searching together.
struct JointSet {
  std::unique_ptr<RegexSet> set;  // null when no pattern compiles
  std::vector<int> item;          // the scanner's index of each member
  int from_begin = -1;            // the member whose text the stack fills in
  bool usable = true;             // false when a pattern cannot be put in a set
  // Members that need a byte or a word the rest of the line lacks are left
  // out, by a set of the others. Only a few bytes and word lists per rule
  // are looked at, the ones that leave out the most members, so that the
  // sets made stay few.
  const ScanKeys* scan = nullptr;  // shared by the tokenizers of the grammar
  // Where each word key's words last start in the subject `words_subject`.
  std::vector<int> word_last;
  std::uint64_t words_subject = 0;
  struct Part {
    std::unique_ptr<RegexSet> set;  // null when every member is kept
    std::vector<int> member;        // index into the whole set's members
    int from_begin = -1;
    bool none = false;  // no member is kept
  };
  std::unordered_map<std::uint32_t, Part> parts;  // by the keys present

  std::size_t members() const {
    std::size_t n = set ? static_cast<std::size_t>(set->size()) : 0;
    for (const auto& [present, part] : parts) {
      if (part.set) n += static_cast<std::size_t>(part.set->size());
    }
    return n;
  }
  // Forgets what belongs to the tokenizer that used it: the line it looked
  // at, and the filled-in pattern, which that tokenizer owns.
  void release() {
    word_last.clear();
    words_subject = 0;
    if (from_begin >= 0 && set) set->replace(from_begin, never_matches());
    for (auto& [present, part] : parts) {
      if (part.from_begin >= 0 && part.set) part.set->replace(part.from_begin, never_matches());
    }
  }
};

// Joint sets are costly to make and to take apart (Oniguruma prepares a region
// for each member, and taking a member out of a set goes over all the others),
// and colouring one C++ file makes several hundred. A tokenizer that ends gives
// its sets back to its grammar's pool, and later ones take them from there
// instead of making their own. A set is used by one tokenizer at a time.
struct SetPool {
  using Key = std::pair<const std::vector<ScanItem>*, int>;
  struct KeyHash {
    std::size_t operator()(const Key& k) const {
      return std::hash<const void*>()(k.first) * 4 + static_cast<std::size_t>(k.second);
    }
  };
  std::mutex mutex;
  std::unordered_map<Key, std::vector<std::unique_ptr<JointSet>>, KeyHash> free;
  ~SetPool();
};

// Members of the sets kept in all pools together: each holds its own match
// region (about 150 bytes), so what the pools keep is bounded, here to about
// 20 MB. Colouring the 36 files of the highlighter's comparison corpus (19
// grammars) made about 150,000.
constexpr std::size_t kPooledMembersMax = 1 << 17;
std::atomic<std::size_t> pooled_members{0};

SetPool::~SetPool() {
  for (const auto& [key, sets] : free) {
    for (const auto& js : sets) pooled_members -= js->members();
  }
}

std::unique_ptr<JointSet> take_pooled(SetPool& pool, const SetPool::Key& key) {
  std::lock_guard lock(pool.mutex);
  auto it = pool.free.find(key);
  if (it == pool.free.end() || it->second.empty()) return nullptr;
  std::unique_ptr<JointSet> js = std::move(it->second.back());
  it->second.pop_back();
  pooled_members -= js->members();
  return js;
}

void give_back(SetPool& pool, const SetPool::Key& key, std::unique_ptr<JointSet> js) {
  const std::size_t n = js->members();
  std::size_t now = pooled_members.load();
  do {
    if (now + n > kPooledMembersMax) return;  // dropped: the pools are full
  } while (!pooled_members.compare_exchange_weak(now, now + n));
  std::lock_guard lock(pool.mutex);
  pool.free[key].push_back(std::move(js));
}

}  // namespace

struct Tokenizer::Impl {
  const Grammar& grammar;
  std::size_t joint_search_max_length;
  Stack stack;
  // Search results by pattern form: an index into `entries`, 0 for none yet.
  // Entries are made on first use, as a grammar with many embedded
  // languages has far more patterns than one document touches.
  std::vector<std::uint32_t> slot_entry;
  std::deque<CacheEntry> entries;
  std::uint64_t next_subject = 1;
  Match scratch;
  Match held;
  std::optional<ByteLastSeen> bytes;  // of the subject `bytes_subject`
  std::uint64_t bytes_subject = 0;

  // Interned scope names and stacks.
  std::unordered_set<std::string> strings;
  std::deque<ScopeNode> nodes;
  std::map<std::pair<const ScopeNode*, std::string_view>, const ScopeNode*> interned;

  // End and while patterns with their groups filled in, by text.
  std::unordered_map<std::string, std::unique_ptr<Pattern>> resolved;

  // The joint sets in use, by scanner and pattern form; taken from the
  // grammar's pool or made, and given back to it at the end.
  std::unordered_map<const std::vector<ScanItem>*, std::array<std::unique_ptr<JointSet>, 4>>
      joint_sets;
  SetPool& pool;

  // Lines seen before in the same state. A line's tokens and the state after
  // it depend on the line and on what the stack holds (rules, scopes, filled
  // in end patterns), nothing else; real files repeat many lines (blank
  // ones, closing braces, separators) at the same nesting.
  struct SeenLine {
    Stack after;
    std::vector<Token> tokens;
  };
  std::unordered_map<std::string, SeenLine> seen;
  std::string seen_key;

  // What decides the tokenizing of `line` after `stack`, as one string.
  void make_seen_key(const Stack& stack, std::string_view line) {
    const auto put = [&](const void* p, std::size_t n) {
      seen_key.append(static_cast<const char*>(p), n);
    };
    const std::size_t size = line.size();
    seen_key.clear();
    put(&size, sizeof size);
    seen_key.append(line);
    for (const StackElem* e = stack.get(); e; e = e->parent.get()) {
      put(&e->rule_id, sizeof e->rule_id);
      put(&e->name_scopes, sizeof e->name_scopes);
      put(&e->content_scopes, sizeof e->content_scopes);
      seen_key.push_back(e->begin_captured_eol ? '1' : '0');
      const std::size_t n = e->end_rule ? e->end_rule->size() + 1 : 0;
      put(&n, sizeof n);
      if (e->end_rule) seen_key.append(*e->end_rule);
    }
  }

  Impl(const Grammar& g, std::size_t joint_max)
      : grammar(g),
        joint_search_max_length(joint_max),
        slot_entry(g.cache_slots()),
        pool(g.tokenizer_shared<SetPool>()) {}

  ~Impl() {
    for (auto& [items, forms] : joint_sets) {
      for (std::size_t f = 0; f < forms.size(); ++f) {
        if (!forms[f]) continue;
        forms[f]->release();
        give_back(pool, {items, static_cast<int>(f)}, std::move(forms[f]));
      }
    }
  }

  const ScopeNode* push_one(const ScopeNode* parent, std::string_view scope) {
    auto key = std::make_pair(parent, scope);
    if (auto it = interned.find(key); it != interned.end()) return it->second;
    std::string_view owned = *strings.emplace(scope).first;
    nodes.push_back({parent, owned, parent ? parent->depth + 1 : 1});
    const ScopeNode* n = &nodes.back();
    interned[{parent, owned}] = n;
    return n;
  }

  // A scope name may hold several scopes separated by spaces.
  const ScopeNode* push_scopes(const ScopeNode* base, const std::optional<std::string>& path) {
    if (!path) return base;
    std::string_view rest = *path;
    for (;;) {
      auto space = rest.find(' ');
      base = push_one(base, rest.substr(0, space));
      if (space == std::string_view::npos) return base;
      rest.remove_prefix(space + 1);
    }
  }

  static Stack push(const Stack& parent, int rule_id, int enter, int anchor, bool eol,
                    const ScopeNode* name, const ScopeNode* content) {
    auto e = std::make_shared<StackElem>();
    e->parent = parent;
    e->rule_id = rule_id;
    e->enter_pos = enter;
    e->anchor_pos = anchor;
    e->begin_captured_eol = eol;
    e->name_scopes = name;
    e->content_scopes = content;
    e->depth = parent ? parent->depth + 1 : 1;
    e->while_count = parent ? parent->while_count : 0;
    return e;
  }

  Stack push_rule(const Stack& parent, int rule_id, int enter, int anchor, bool eol,
                  const ScopeNode* name, const ScopeNode* content) const {
    Stack e = push(parent, rule_id, enter, anchor, eol, name, content);
    if (grammar.rule(rule_id).kind == RuleKind::BeginWhile) ++e->while_count;
    return e;
  }

  Stack with_content(const Stack& s, const ScopeNode* content) const {
    if (s->content_scopes == content) return s;
    Stack e = push_rule(s->parent, s->rule_id, s->enter_pos, s->anchor_pos, s->begin_captured_eol,
                        s->name_scopes, content);
    e->end_rule = s->end_rule;
    return e;
  }

  static Stack with_end_rule(const Stack& s, std::string end) {
    if (s->end_rule && *s->end_rule == end) return s;
    auto e = std::make_shared<StackElem>(*s);
    e->end_rule = std::make_shared<const std::string>(std::move(end));
    return e;
  }

  static bool has_same_rule_as(const Stack& self, const Stack& other) {
    for (const StackElem* el = self.get(); el && el->enter_pos == other->enter_pos;
         el = el->parent.get()) {
      if (el->rule_id == other->rule_id) return true;
    }
    return false;
  }

  // The pattern of `item` as searched now: an end or while pattern with
  // groups is the stack's resolved text.
  base::Result<const Pattern*> effective(const ScanItem& item, const std::string* end_rule) {
    const Pattern* p = item.pattern;
    if (!p->from_begin) return p;
    if (!end_rule) return static_cast<const Pattern*>(nullptr);
    auto it = resolved.find(*end_rule);
    if (it == resolved.end()) {
      auto made = std::make_unique<Pattern>();
      made->source = *end_rule;
      made->has_anchor = p->has_anchor;
      if (auto st = made->compile_forms(); !st.ok()) {
        return base::Result<const Pattern*>::failure(st.error());
      }
      it = resolved.emplace(*end_rule, std::move(made)).first;
    }
    return static_cast<const Pattern*>(it->second.get());
  }

  // A search of one form from `from`, through the cache: with no \G in the
  // form, a search from an earlier position whose match (or lack of one)
  // lies at or after `from` gives the same answer.
  base::Result<const Match*> cached_search(const Pattern& p, int form, const Subject& subj,
                                           int from) {
    using R = base::Result<const Match*>;
    std::size_t slot = p.cache_slot + static_cast<std::size_t>(form);
    if (slot >= slot_entry.size()) slot_entry.resize(slot + 1);
    if (slot_entry[slot] == 0) {
      entries.emplace_back();
      slot_entry[slot] = static_cast<std::uint32_t>(entries.size());
    }
    CacheEntry& c = entries[slot_entry[slot] - 1];
    if (!(c.subject == subj.id && c.from <= from && (!c.found || c.match.start() >= from))) {
      const Regex* re = p.form(form);
      if (!re) return static_cast<const Match*>(nullptr);
      auto r = re->search(subj.text, from, c.match);
      if (!r.ok()) return R::failure(r.error());
      c.subject = subj.id;
      c.from = from;
      c.found = r.value();
    }
    return c.found ? &c.match : nullptr;
  }

  JointSet& joint_set(const Rule& rule, bool allow_a, bool allow_g) {
    const std::vector<ScanItem>& items = grammar.scanner(rule);
    auto& forms = joint_sets[&items];
    const int form_id = (allow_a ? 2 : 0) + (allow_g ? 1 : 0);
    auto& js = forms[static_cast<std::size_t>(form_id)];
    if (js) return *js;
    js = take_pooled(pool, {&items, form_id});
    if (js) return *js;
    js = std::make_unique<JointSet>();
    std::vector<const Regex*> members;
    std::vector<const std::vector<unsigned char>*> needs;
    std::vector<const std::vector<const WordNeed*>*> word_needs;
    for (std::size_t i = 0; i < items.size(); ++i) {
      const Pattern* p = items[i].pattern;
      const int pattern_form = p->form_index(allow_a, allow_g);
      const Regex* re = p->from_begin ? nullptr : p->form(pattern_form);
      if (p->from_begin) {
        // Filled in per stack; held by a stand-in until the first search.
        if (js->from_begin >= 0) js->usable = false;
        js->from_begin = static_cast<int>(members.size());
        re = never_matches();
      }
      if (!re) continue;
      js->item.push_back(static_cast<int>(i));
      members.push_back(re);
      static const std::vector<unsigned char> nothing;
      static const std::vector<const WordNeed*> no_words;
      needs.push_back(p->from_begin ? &nothing : &p->needs(pattern_form));
      word_needs.push_back(p->from_begin ? &no_words : &p->word_needs(pattern_form));
    }
    const auto form = static_cast<std::size_t>(form_id);
    std::call_once(rule.keys_once[form], [&] { choose_keys(rule.keys[form], needs, word_needs); });
    js->scan = &rule.keys[form];
    if (js->usable && !members.empty()) {
      auto made = RegexSet::make(members);
      if (made.ok()) {
        js->set = std::move(made.value());
      } else {
        js->usable = false;
      }
    }
    return *js;
  }

  // How likely a line is to hold a byte, roughly: most hold lower-case
  // letters and spaces, many the common punctuation of code.
  static double byte_odds(unsigned char b) {
    static const std::array<double, 256> odds = [] {
      std::array<double, 256> o{};
      for (int c = 0; c < 256; ++c) {
        const auto ch = static_cast<char>(c);
        o[static_cast<std::size_t>(c)] =
            (ch >= 'a' && ch <= 'z') || ch == ' ' || ch == '\t'                            ? 0.9
            : (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')                         ? 0.6
            : std::string_view("(),;=.:{}\"<>*&-_/'[]").find(ch) != std::string_view::npos ? 0.5
                                                                                           : 0.2;
      }
      return o;
    }();
    return odds[b];
  }

  // The same for one of a list of words: short words hide inside longer
  // ones ("or" in "for").
  static double words_odds(const WordNeed& w) {
    std::size_t shortest = SIZE_MAX;
    for (const auto& one : w) shortest = std::min(shortest, one.size());
    const double one = shortest <= 2 ? 0.5 : shortest == 3 ? 0.25 : 0.1;
    return std::min(0.9, one * (1.0 + 0.05 * static_cast<double>(w.size())));
  }

  // Picks the bytes and word lists to look at: greedily, each the one that
  // most raises the expected number of members left out, a member being
  // left out when any key it needs is missing.
  static void choose_keys(ScanKeys& js, const std::vector<const std::vector<unsigned char>*>& needs,
                          const std::vector<const std::vector<const WordNeed*>*>& word_needs) {
    const std::size_t n = needs.size();
    // The members' word lists, each distinct one once.
    std::unordered_map<const WordNeed*, int> word_id;
    std::vector<const WordNeed*> words;
    std::vector<std::vector<int>> member_words(n);
    for (std::size_t i = 0; i < n; ++i) {
      for (const WordNeed* w : *word_needs[i]) {
        auto [it, added] = word_id.emplace(w, static_cast<int>(words.size()));
        if (added) words.push_back(w);
        member_words[i].push_back(it->second);
      }
    }
    std::vector<double> word_odds(words.size());
    for (std::size_t w = 0; w < words.size(); ++w) word_odds[w] = words_odds(*words[w]);
    std::vector<double> kept(n, 1.0);  // odds that each member is still kept
    std::array<bool, 256> byte_taken{};
    std::vector<bool> word_taken(words.size(), false);
    std::vector<double> word_gain(words.size());
    while (js.keys.size() < kKeysMax) {
      std::array<double, 256> gain{};
      std::fill(word_gain.begin(), word_gain.end(), 0.0);
      for (std::size_t i = 0; i < n; ++i) {
        for (unsigned char b : *needs[i]) gain[b] += kept[i];
        for (int w : member_words[i]) word_gain[static_cast<std::size_t>(w)] += kept[i];
      }
      ScanKey best;
      int best_word = -1;
      double best_gain = 0.5;  // a key that leaves out less is not worth it
      for (int b = 0; b < 256; ++b) {
        if (b == '\n' || byte_taken[static_cast<std::size_t>(b)])
          continue;  // every line ends in one
        const double g =
            gain[static_cast<std::size_t>(b)] * (1.0 - byte_odds(static_cast<unsigned char>(b)));
        if (g > best_gain) {
          best_gain = g;
          best = {b, nullptr};
        }
      }
      for (std::size_t w = 0; w < words.size(); ++w) {
        if (word_taken[w]) continue;
        const double g = word_gain[w] * (1.0 - word_odds[w]);
        if (g > best_gain) {
          best_gain = g;
          best_word = static_cast<int>(w);
        }
      }
      if (best_word >= 0) best = {-1, words[static_cast<std::size_t>(best_word)]};
      if (best.byte < 0 && !best.words) break;
      for (std::size_t i = 0; i < n; ++i) {
        if (best.words) {
          const auto& mw = member_words[i];
          if (std::find(mw.begin(), mw.end(), best_word) != mw.end())
            kept[i] *= word_odds[static_cast<std::size_t>(best_word)];
        } else if (std::find(needs[i]->begin(), needs[i]->end(), best.byte) != needs[i]->end()) {
          kept[i] *= byte_odds(static_cast<unsigned char>(best.byte));
        }
      }
      if (best.words) {
        word_taken[static_cast<std::size_t>(best_word)] = true;
      } else {
        byte_taken[static_cast<std::size_t>(best.byte)] = true;
      }
      js.keys.push_back(best);
    }
    std::array<std::uint32_t, 256> key_bit{};
    std::vector<std::uint32_t> word_bit(words.size(), 0);
    for (std::size_t k = 0; k < js.keys.size(); ++k) {
      if (js.keys[k].words) {
        word_bit[static_cast<std::size_t>(word_id.at(js.keys[k].words))] = 1u << k;
      } else {
        key_bit[static_cast<std::size_t>(js.keys[k].byte)] = 1u << k;
      }
    }
    js.needs.assign(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
      for (unsigned char b : *needs[i]) js.needs[i] |= key_bit[b];
      for (int w : member_words[i]) js.needs[i] |= word_bit[static_cast<std::size_t>(w)];
    }
  }

  // The members of `js` that can match in the rest of the line.
  base::Result<const JointSet::Part*> part_for(JointSet& js, const Subject& subj, int pos) {
    using R = base::Result<const JointSet::Part*>;
    if (bytes_subject != subj.id) {
      bytes.emplace(subj.text);
      bytes_subject = subj.id;
    }
    if (js.words_subject != subj.id) {
      js.word_last.assign(js.scan->keys.size(), -1);
      for (std::size_t k = 0; k < js.scan->keys.size(); ++k) {
        if (!js.scan->keys[k].words) continue;
        for (const auto& w : *js.scan->keys[k].words) {
          js.word_last[k] = std::max(js.word_last[k], last_start(subj.text, w, *bytes));
        }
      }
      js.words_subject = subj.id;
    }
    std::uint32_t present = 0;
    for (std::size_t k = 0; k < js.scan->keys.size(); ++k) {
      const auto& key = js.scan->keys[k];
      if (key.words ? js.word_last[k] >= pos
                    : bytes->seen_from(static_cast<unsigned char>(key.byte), pos)) {
        present |= 1u << k;
      }
    }
    auto found = js.parts.find(present);
    if (found != js.parts.end()) return &found->second;
    JointSet::Part part;
    std::vector<const Regex*> regs;
    const std::size_t n = js.scan->needs.size();
    for (std::size_t i = 0; i < n; ++i) {
      if ((js.scan->needs[i] & ~present) != 0) continue;
      if (static_cast<int>(i) == js.from_begin) part.from_begin = static_cast<int>(regs.size());
      part.member.push_back(static_cast<int>(i));
      regs.push_back(js.set->member(static_cast<int>(i)));
    }
    if (regs.empty()) {
      part.none = true;
    } else if (regs.size() < n) {
      auto made = RegexSet::make(regs);
      if (!made.ok()) return R::failure(made.error());
      part.set = std::move(made.value());
    }
    return &js.parts.emplace(present, std::move(part)).first->second;
  }

  // `find_next` over a grammar's scanner, its patterns searched together on
  // short lines. The same answer, by the same rules.
  base::Result<std::optional<Found>> find_next_in_scanner(const Rule& rule, const Subject& subj,
                                                          int pos, bool allow_a, bool allow_g,
                                                          const std::string* end_rule) {
    using R = base::Result<std::optional<Found>>;
    const std::vector<ScanItem>& items = grammar.scanner(rule);
    if (subj.text.size() > joint_search_max_length) {
      return find_next(items, subj, pos, allow_a, allow_g, end_rule);
    }
    JointSet& js = joint_set(rule, allow_a, allow_g);
    if (!js.usable) return find_next(items, subj, pos, allow_a, allow_g, end_rule);
    if (!js.set) return std::optional<Found>();
    RegexSet* set = js.set.get();
    const std::vector<int>* member = nullptr;
    int from_begin = js.from_begin;
    if (!js.scan->keys.empty()) {
      auto part = part_for(js, subj, pos);
      if (!part.ok()) return R::failure(part.error());
      if (part.value()->none) return std::optional<Found>();
      if (part.value()->set) {
        set = part.value()->set.get();
        member = &part.value()->member;
        from_begin = part.value()->from_begin;
      }
    }
    if (from_begin >= 0) {
      const ScanItem& item =
          items[static_cast<std::size_t>(js.item[static_cast<std::size_t>(js.from_begin)])];
      auto eff = effective(item, end_rule);
      if (!eff.ok()) return R::failure(eff.error());
      const Pattern* p = eff.value();
      const Regex* re = p ? p->form(p->form_index(allow_a, allow_g)) : nullptr;
      set->replace(from_begin, re ? re : never_matches());
    }
    auto r = set->search(subj.text, pos, scratch);
    if (!r.ok()) return R::failure(r.error());
    if (r.value() < 0) return std::optional<Found>();
    const int index = member ? (*member)[static_cast<std::size_t>(r.value())] : r.value();
    const int rule_id =
        items[static_cast<std::size_t>(js.item[static_cast<std::size_t>(index)])].rule_id;
    return std::optional<Found>(Found{rule_id, scratch});
  }

  // Leftmost match among `items` from `pos`; ties go to the first item.
  base::Result<std::optional<Found>> find_next(const std::vector<ScanItem>& items,
                                               const Subject& subj, int pos, bool allow_a,
                                               bool allow_g, const std::string* end_rule) {
    using R = base::Result<std::optional<Found>>;
    int best = -1;
    int best_start = INT_MAX;
    const Match* best_match = nullptr;
    const int len = static_cast<int>(subj.text.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
      auto eff = effective(items[i], end_rule);
      if (!eff.ok()) return R::failure(eff.error());
      const Pattern* p = eff.value();
      if (!p) continue;
      const int form = p->form_index(allow_a, allow_g);
      const Regex* re = p->form(form);
      if (!re) continue;
      const Match* m = nullptr;
      if (p != items[i].pattern) {
        // A resolved end pattern of this stack: searched afresh.
        auto r = re->search(subj.text, pos, scratch);
        if (!r.ok()) return R::failure(r.error());
        if (r.value() && scratch.start() < best_start) {
          held = scratch;  // the next uncached search reuses scratch
          m = &held;
        }
      } else if (p->keeps_g[static_cast<std::size_t>(form)]) {
        // \G holds only at `pos`: try there with it, and further on with the
        // form that has none, which behaves the same past `pos` and caches.
        auto r = re->match_at(subj.text, pos, scratch);
        if (!r.ok()) return R::failure(r.error());
        if (r.value()) {
          if (pos < best_start) {
            held = scratch;
            m = &held;
          }
        } else if (pos < len) {
          int from = pos + 1;
          while (from < len &&
                 (static_cast<unsigned char>(subj.text[static_cast<std::size_t>(from)]) & 0xC0) ==
                     0x80) {
            ++from;
          }
          auto c = cached_search(*p, p->form_index(allow_a, false), subj, from);
          if (!c.ok()) return R::failure(c.error());
          m = c.value();
        }
      } else {
        auto c = cached_search(*p, form, subj, pos);
        if (!c.ok()) return R::failure(c.error());
        m = c.value();
      }
      if (m && m->start() < best_start) {
        best = static_cast<int>(i);
        best_start = m->start();
        best_match = m;
        if (best_start == pos) break;
      }
    }
    if (best < 0) return std::optional<Found>();
    return std::optional<Found>(Found{items[static_cast<std::size_t>(best)].rule_id, *best_match});
  }

  struct MatchResult {
    Found found;
    bool priority = false;
  };

  base::Result<std::optional<MatchResult>> match_rule_or_injections(const Subject& subj,
                                                                    bool first_line, int pos,
                                                                    const Stack& stack,
                                                                    int anchor) {
    using R = base::Result<std::optional<MatchResult>>;
    const Rule& top = grammar.rule(stack->rule_id);
    auto main =
        find_next_in_scanner(top, subj, pos, first_line, pos == anchor, stack->end_rule.get());
    if (!main.ok()) return R::failure(main.error());
    const auto& injections = grammar.injections();
    if (injections.empty()) {
      if (!main.value()) return std::optional<MatchResult>();
      return std::optional<MatchResult>(MatchResult{std::move(*main.value()), false});
    }
    std::optional<Found> best;
    int best_priority = 0;
    auto scopes =
        stack->content_scopes ? stack->content_scopes->names() : std::vector<std::string_view>();
    for (const auto& inj : injections) {
      if (!inj.matcher(scopes)) continue;
      auto r = find_next_in_scanner(grammar.rule(inj.rule_id), subj, pos, first_line, pos == anchor,
                                    nullptr);
      if (!r.ok()) return R::failure(r.error());
      if (!r.value()) continue;
      if (best && r.value()->match.start() >= best->match.start()) continue;
      best = std::move(r.value());
      best_priority = inj.priority;
      if (best->match.start() == pos) break;
    }
    if (!best) {
      if (!main.value()) return std::optional<MatchResult>();
      return std::optional<MatchResult>(MatchResult{std::move(*main.value()), false});
    }
    if (!main.value())
      return std::optional<MatchResult>(MatchResult{std::move(*best), best_priority == -1});
    int main_start = main.value()->match.start(), inj_start = best->match.start();
    if (inj_start < main_start || (best_priority == -1 && inj_start == main_start)) {
      return std::optional<MatchResult>(MatchResult{std::move(*best), true});
    }
    return std::optional<MatchResult>(MatchResult{std::move(*main.value()), false});
  }

  base::Status handle_captures(const Subject& subj, bool first_line, const Stack& stack,
                               LineTokens& lt, const Captures& captures, const Match& m) {
    if (captures.empty()) return {};
    const std::size_t len = std::min(captures.size(), m.begin.size());
    struct Local {
      const ScopeNode* scopes;
      int end;
    };
    std::vector<Local> local;
    const int max_end = m.end[0];
    for (std::size_t i = 0; i < len; ++i) {
      const auto& cap = captures[i];
      if (!cap) continue;
      const int cs = m.begin[i], ce = m.end[i];
      if (ce - cs == 0) continue;
      if (cs > max_end) break;
      while (!local.empty() && local.back().end <= cs) {
        lt.produce_from(local.back().scopes, local.back().end);
        local.pop_back();
      }
      if (!local.empty()) {
        lt.produce_from(local.back().scopes, cs);
      } else {
        lt.produce(stack, cs);
      }
      if (cap->retokenize) {
        const ScopeNode* name = push_scopes(stack->content_scopes, cap->name.resolve(subj.text, m));
        const ScopeNode* content = push_scopes(name, cap->content_name.resolve(subj.text, m));
        Stack inner = push_rule(stack, cap->retokenize, cs, -1, false, name, content);
        if (inner->depth > kMaxDepth) return base::Status::failure("nesting too deep");
        Subject sub{subj.text.substr(0, static_cast<std::size_t>(ce)), next_subject++};
        auto r = tokenize_string(sub, first_line && cs == 0, cs, inner, lt, false);
        if (!r.ok()) return base::Status::failure(r.error());
        continue;
      }
      auto name = cap->name.resolve(subj.text, m);
      if (name) {
        const ScopeNode* base = local.empty() ? stack->content_scopes : local.back().scopes;
        local.push_back({push_scopes(base, name), ce});
      }
    }
    while (!local.empty()) {
      lt.produce_from(local.back().scopes, local.back().end);
      local.pop_back();
    }
    return {};
  }

  struct WhileResult {
    Stack stack;
    int pos;
    int anchor;
    bool first_line;
  };

  base::Result<WhileResult> check_while(const Subject& subj, bool first_line, int pos, Stack stack,
                                        LineTokens& lt) {
    int anchor = stack->begin_captured_eol ? 0 : -1;
    if (stack->while_count == 0) return WhileResult{stack, pos, anchor, first_line};
    std::vector<Stack> whiles;
    for (Stack node = stack; node; node = node->parent) {
      if (grammar.rule(node->rule_id).kind == RuleKind::BeginWhile) whiles.push_back(node);
    }
    while (!whiles.empty()) {
      Stack node = whiles.back();
      whiles.pop_back();
      const Rule& rule = grammar.rule(node->rule_id);
      std::vector<ScanItem> items{{rule.end, kWhileRule}};
      auto r = find_next(items, subj, pos, first_line, pos == anchor, node->end_rule.get());
      if (!r.ok()) return base::Result<WhileResult>::failure(r.error());
      if (!r.value()) {
        stack = node->parent;
        break;
      }
      const Match m = r.value()->match;
      lt.produce(node, m.begin[0]);
      if (auto st = handle_captures(subj, first_line, node, lt, rule.end_captures, m); !st.ok()) {
        return base::Result<WhileResult>::failure(st.error());
      }
      lt.produce(node, m.end[0]);
      anchor = m.end[0];
      if (m.end[0] > pos) {
        pos = m.end[0];
        first_line = false;
      }
    }
    return WhileResult{stack, pos, anchor, first_line};
  }

  base::Result<Stack> tokenize_string(const Subject& subj, bool first_line, int pos, Stack stack,
                                      LineTokens& lt, bool check_while_conditions) {
    using R = base::Result<Stack>;
    const int len = static_cast<int>(subj.text.size());
    int anchor = -1;
    if (check_while_conditions) {
      auto w = check_while(subj, first_line, pos, stack, lt);
      if (!w.ok()) return R::failure(w.error());
      stack = w.value().stack;
      pos = w.value().pos;
      first_line = w.value().first_line;
      anchor = w.value().anchor;
    }
    // Every step advances, pushes or pops, and the loop checks below stop a
    // grammar that does none of them; this bound only guards against a
    // combination they miss.
    long budget = 100'000L + 64L * len;
    while (budget-- > 0) {
      auto r = match_rule_or_injections(subj, first_line, pos, stack, anchor);
      if (!r.ok()) return R::failure(r.error());
      if (!r.value()) {
        lt.produce(stack, len);
        return stack;
      }
      const Match m = std::move(r.value()->found.match);
      const int matched = r.value()->found.rule_id;
      const bool advanced = m.end[0] > pos;

      if (matched == kEndRule) {
        const Rule& popped_rule = grammar.rule(stack->rule_id);
        lt.produce(stack, m.begin[0]);
        stack = with_content(stack, stack->name_scopes);
        static const Captures none;
        const Captures& ends =
            popped_rule.kind == RuleKind::BeginEnd ? popped_rule.end_captures : none;
        if (auto st = handle_captures(subj, first_line, stack, lt, ends, m); !st.ok()) {
          return R::failure(st.error());
        }
        lt.produce(stack, m.end[0]);
        Stack popped = stack;
        stack = stack->parent ? stack->parent : stack;
        anchor = popped->anchor_pos;
        if (!advanced && popped->enter_pos == pos) {
          // Pushed and popped without advancing: stay inside and end the line.
          stack = popped;
          lt.produce(stack, len);
          return stack;
        }
      } else {
        const Rule& rule = grammar.rule(matched);
        lt.produce(stack, m.begin[0]);
        Stack before = stack;
        const ScopeNode* name = push_scopes(stack->content_scopes, rule.name.resolve(subj.text, m));
        stack = push_rule(stack, matched, pos, anchor, m.end[0] == len, name, name);
        if (stack->depth > kMaxDepth) return R::failure("nesting too deep");
        if (rule.kind == RuleKind::BeginEnd || rule.kind == RuleKind::BeginWhile) {
          if (auto st = handle_captures(subj, first_line, stack, lt, rule.captures, m); !st.ok()) {
            return R::failure(st.error());
          }
          lt.produce(stack, m.end[0]);
          anchor = m.end[0];
          const ScopeNode* content = push_scopes(name, rule.content_name.resolve(subj.text, m));
          stack = with_content(stack, content);
          if (rule.end->from_begin) {
            stack = with_end_rule(stack, resolve_backrefs(rule.end->source, subj.text, m));
          }
          if (!advanced && has_same_rule_as(before, stack)) {
            // The same rule again at the same place: drop it and end the line.
            stack = stack->parent;
            lt.produce(stack, len);
            return stack;
          }
        } else {
          if (auto st = handle_captures(subj, first_line, stack, lt, rule.captures, m); !st.ok()) {
            return R::failure(st.error());
          }
          lt.produce(stack, m.end[0]);
          stack = stack->parent;
          if (!advanced) {
            // A match that consumes nothing would match again forever.
            if (stack->parent) stack = stack->parent;
            lt.produce(stack, len);
            return stack;
          }
        }
      }
      if (m.end[0] > pos) {
        pos = m.end[0];
        first_line = false;
      }
    }
    lt.produce(stack, len);
    return stack;
  }
};

Tokenizer::Tokenizer(const Grammar& grammar, std::size_t joint_search_max_length)
    : impl_(std::make_unique<Impl>(grammar, joint_search_max_length)) {}
Tokenizer::~Tokenizer() = default;

base::Status Tokenizer::tokenize_line(std::string_view line, std::vector<Token>& out) {
  Impl& s = *impl_;
  out.clear();
  bool first_line = false;
  if (!s.stack) {
    first_line = true;
    const Rule& root = s.grammar.rule(s.grammar.root_id());
    const std::string scope = root.name.text ? *root.name.text : std::string("unknown");
    const ScopeNode* scopes = s.push_one(nullptr, scope);
    s.stack = Impl::push(nullptr, s.grammar.root_id(), -1, -1, false, scopes, scopes);
  } else {
    for (StackElem* e = s.stack.get(); e; e = e->parent.get()) {
      e->enter_pos = -1;
      e->anchor_pos = -1;
    }
  }
  const bool remember =
      !first_line && line.size() <= kSeenLineMaxLength && s.stack->depth <= kSeenMaxDepth;
  if (remember) {
    s.make_seen_key(s.stack, line);
    if (auto it = s.seen.find(s.seen_key); it != s.seen.end()) {
      out = it->second.tokens;
      s.stack = it->second.after;
      return {};
    }
  }
  std::string text;
  text.reserve(line.size() + 1);
  text.append(line);
  text.push_back('\n');
  const Subject subj{text, s.next_subject++};
  LineTokens lt{&out, 0};
  auto r = s.tokenize_string(subj, first_line, 0, s.stack, lt, true);
  if (!r.ok()) {
    out.clear();
    return base::Status::failure(r.error());
  }
  s.stack = r.value();
  const int len = static_cast<int>(text.size());
  if (!out.empty() && out.back().start == len - 1) out.pop_back();
  if (out.empty()) {
    lt.last_end = -1;
    lt.produce(s.stack, len);
    out.back().start = 0;
  }
  if (remember) {
    if (s.seen.size() >= kSeenLinesMax) s.seen.clear();
    s.seen.emplace(std::move(s.seen_key), Impl::SeenLine{s.stack, out});
  }
  return {};
}

}  // namespace brisklane::viewer::syntax
