/*
 * Loads grammars written as JSON and compiles them into numbered rules that a tokenizer can scan
 * with. Registry::grammar fetches the text through its source, parse_raw builds a RawGrammar tree,
 * and Compiler walks that tree from the root, following includes into other grammars through
 * Registry::raw. Compiled rules point at the Pattern objects of the raw grammars, so the registry
 * keeps both. Scan lists and the further anchor forms of a pattern are built on first use behind
 * once flags, which lets const methods fill them from several threads.
 */
#include "viewer/syntax/grammar.hpp"

#include <algorithm>
#include <deque>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>

#include "log/log.hpp"

namespace brisklane::viewer::syntax {

namespace {
constexpr std::string_view kLog = "brisklane::viewer::syntax";
constexpr std::string_view kNever = "\xEF\xBF\xBF";  // U+FFFF, in no text we colour
constexpr int kMaxCaptureId = 999;
// Bound on one rule's flattened scan list, enforced in Grammar::collect.
constexpr std::size_t kMaxScanItems = 20'000;
using Json = nlohmann::ordered_json;

// A grammar's JSON with its JavaScript truthiness: "" and absent are alike.
std::optional<std::string> truthy_string(const Json& j, const char* key) {
  // A value of another type, such as a number, counts as absent too.
  auto it = j.find(key);
  if (it == j.end() || !it->is_string()) return std::nullopt;
  const auto& s = it->get_ref<const std::string&>();
  if (s.empty()) return std::nullopt;
  return s;
}
// Absent, null, false, 0 and "" are false; arrays and objects are true, even when empty.
bool truthy(const Json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end()) return false;
  if (it->is_boolean()) return it->get<bool>();
  if (it->is_number()) return it->get<double>() != 0;
  if (it->is_string()) return !it->get_ref<const std::string&>().empty();
  return !it->is_null();
}

}  // namespace

// --- Patterns and names ---------------------------------------------------

Pattern Pattern::make(std::string_view raw) {
  Pattern p;
  std::string out;
  std::size_t pushed = 0;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '\\' || i + 1 >= raw.size()) continue;
    char next = raw[i + 1];
    if (next == 'z') {  // end of text, not before a final line feed
      // Copies the text since the last replacement, then the rewritten anchor. For `foo\z`, i is
      // 3: "foo" is copied, the lookarounds follow, and `pushed` becomes 5, past the escape.
      out.append(raw.substr(pushed, i - pushed));
      out.append("$(?!\\n)(?<!\\n)");
      pushed = i + 2;
    } else if (next == 'A' || next == 'G') {
      p.has_anchor = true;
    }
    // Steps over the escaped character, so that in `\\z` the second backslash is not taken for the
    // start of a new escape.
    ++i;
  }
  p.source = pushed == 0 ? std::string(raw) : out.append(raw.substr(pushed));
  // Looks at the rewritten source. RawParser::fill copies the result to from_begin for end and
  // while patterns, which puts off their compilation.
  for (std::size_t i = 0; i + 1 < p.source.size(); ++i) {
    if (p.source[i] == '\\' && p.source[i + 1] >= '0' && p.source[i + 1] <= '9') {
      p.has_backrefs = true;
      break;
    }
  }
  return p;
}

// Writes the source for a position where `\A` or `\G` may not hold. A barred anchor becomes
// kNever, so the branch that needs it cannot match while the others still can: `\Gfoo|bar` without
// `\G` can match just "bar". Escapes are copied in pairs, so an escaped backslash before a G is
// left alone.
std::string Pattern::form_source(bool allow_a, bool allow_g) const {
  if (!has_anchor) return source;
  std::string out;
  out.reserve(source.size() + 8);
  for (std::size_t i = 0; i < source.size(); ++i) {
    char c = source[i];
    if (c == '\\' && i + 1 < source.size()) {
      char next = source[i + 1];
      if ((next == 'A' && !allow_a) || (next == 'G' && !allow_g)) {
        out.append(kNever);
      } else {
        out.push_back(c);
        out.push_back(next);
      }
      ++i;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

namespace {

// Word lists, one object per distinct list, so that a rule's patterns that
// need the same list share one key. Never freed, as patterns live on.
std::vector<const WordNeed*> interned(std::vector<WordNeed> needs) {
  static std::mutex mutex;
  static auto* lists = new std::set<WordNeed>();
  std::vector<const WordNeed*> out;
  std::lock_guard lock(mutex);
  // Nodes of a std::set stay where they are on later inserts, so the addresses handed out remain
  // valid. Inserting an equal list yields the element already there, which is what makes the
  // pointers comparable.
  for (auto& n : needs) out.push_back(&*lists->insert(std::move(n)).first);
  return out;
}

}  // namespace

// Compiles the source at load time, so that a bad pattern is reported then and not in the middle
// of colouring. Form indexes run from 0 to 3: 2 is added when `\A` is kept and 1 when `\G` is
// kept.
base::Status Pattern::compile_forms() {
  // The form with both anchors kept is the source itself.
  const int full = has_anchor ? 3 : 0;
  // Compiled outside call_once so that the error can be returned; the once block just stores the
  // result.
  auto r = Regex::compile(source);
  if (!r.ok()) return base::Status::failure(r.error() + " in /" + source + "/");
  std::call_once(forms_->once[static_cast<std::size_t>(full)], [&] {
    forms_->regex[static_cast<std::size_t>(full)] = std::move(r.value());
    auto req = requirements(source);
    forms_->needs[static_cast<std::size_t>(full)] = byte_list(req.bytes);
    forms_->words[static_cast<std::size_t>(full)] = interned(std::move(req.words));
  });
  // Records which forms still contain `\G`. Forms 0 and 2 are left out, as form_source has
  // replaced it there.
  if (has_anchor) {
    keeps_g[1] = form_source(false, true).find("\\G") != std::string::npos;
    keeps_g[3] = source.find("\\G") != std::string::npos;
  }
  return {};
}

// Compiles the form on first use; `index` must be 0 to 3. A form that fails to compile leaves a
// null pointer, and since its once flag is then spent, later calls return null without trying
// again.
const Regex* Pattern::form(int index) const {
  const auto i = static_cast<std::size_t>(index);
  std::call_once(forms_->once[i], [&] {
    const std::string text = form_source(index >= 2, index % 2 == 1);
    auto r = Regex::compile(text);
    if (r.ok()) {
      forms_->regex[i] = std::move(r.value());
      auto req = requirements(text);
      forms_->needs[i] = byte_list(req.bytes);
      forms_->words[i] = interned(std::move(req.words));
    }
  });
  return forms_->regex[i].get();
}

ScopeName ScopeName::make(std::optional<std::string> text) {
  ScopeName n;
  // An empty name is treated as no name, so callers have one case to test.
  if (text && text->empty()) text.reset();
  n.text = std::move(text);
  if (n.text) {
    const std::string& s = *n.text;
    // Finds out once whether the name refers to groups, as "$1" or "${1:/upcase}" does, so that
    // resolve can return plain names unchanged.
    for (std::size_t i = 0; i + 1 < s.size() && !n.uses_captures; ++i) {
      if (s[i] != '$') continue;
      if (s[i + 1] >= '0' && s[i + 1] <= '9') n.uses_captures = true;
      if (s.compare(i + 1, 1, "{") == 0) n.uses_captures = true;
    }
  }
  return n;
}

// Replaces group references in a scope name by the text they matched. With group 1 "Foo" and group
// 2 "BAR", "entity.$1.${2:/downcase}" becomes "entity.Foo.bar".
std::optional<std::string> ScopeName::resolve(std::string_view line, const Match& m) const {
  if (!uses_captures || !text) return text;
  const std::string& s = *text;
  std::string out;
  std::size_t i = 0;
  // Returns false when the match has no such group, and the caller then keeps the reference as
  // written. A group that took no part has negative offsets; these are clamped to 0 and give an
  // empty value, which still counts as found. Leading dots go, so that "a.$1" with ".b" gives
  // "a.b" and not an empty scope part.
  auto captured = [&](std::size_t group, std::string& into) {
    if (group >= m.begin.size()) return false;
    int b = std::max(m.begin[group], 0), e = std::max(m.end[group], 0);
    std::string_view v =
        e > b ? line.substr(static_cast<std::size_t>(b), static_cast<std::size_t>(e - b))
              : std::string_view();
    while (!v.empty() && v.front() == '.') v.remove_prefix(1);
    into.assign(v);
    return true;
  };
  while (i < s.size()) {
    if (s[i] == '$' && i + 1 < s.size()) {
      std::size_t j = i + 1;
      if (s[j] >= '0' && s[j] <= '9') {  // $1
        std::size_t k = j;
        while (k < s.size() && s[k] >= '0' && s[k] <= '9') ++k;
        std::string value;
        // At most five digits reach stoul, which would throw on a number too large for it. Longer
        // ones are copied through as text.
        if (k - j < 6 && captured(std::stoul(s.substr(j, k - j)), value)) {
          out += value;
        } else {
          out.append(s, i, k - i);
        }
        i = k;
        continue;
      }
      if (s[j] == '{') {  // ${1:/downcase}, ${1:/upcase}
        std::size_t k = j + 1;
        while (k < s.size() && s[k] >= '0' && s[k] <= '9') ++k;
        std::string_view rest = std::string_view(s).substr(k);
        bool down = rest.starts_with(":/downcase}"), up = rest.starts_with(":/upcase}");
        if (k > j + 1 && (down || up)) {
          // 11 and 9 are the lengths of ":/downcase}" and ":/upcase}", so `close` is the position
          // just past the brace.
          std::size_t close = k + (down ? 11 : 9);
          std::string value;
          if (k - j - 1 < 6 && captured(std::stoul(s.substr(j + 1, k - j - 1)), value)) {
            // Changes ASCII letters alone; bytes of multibyte characters pass unchanged.
            for (char& c : value) {
              if (down && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
              if (up && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            }
            out += value;
          } else {
            out.append(s, i, close - i);
          }
          i = close;
          continue;
        }
      }
    }
    // Reached by ordinary characters and by a "$" that starts no complete reference.
    out.push_back(s[i++]);
  }
  return out;
}

// --- Raw grammars -----------------------------------------------------------

struct RawRule {
  // One rule as the JSON has it, before includes are resolved. The rule and pattern pointers lead
  // into the deques of the owning RawGrammar and are not owned here.
  std::optional<std::string> name, content_name;
  Pattern* match = nullptr;
  bool has_begin = false;
  Pattern* begin = nullptr;
  Pattern* end = nullptr;
  Pattern* while_ = nullptr;
  std::string include;
  bool has_patterns = false;
  std::vector<const RawRule*> patterns;
  using RawCaptures = std::vector<std::pair<int, const RawRule*>>;
  // Absent differs from empty: Compiler falls back to `captures` when a more specific list is
  // absent, but not when it is there and empty.
  std::optional<RawCaptures> captures, begin_captures, end_captures, while_captures;
  bool has_repository = false;
  std::unordered_map<std::string, const RawRule*> repository;
  bool apply_end_pattern_last = false;
};

// Owner of everything parsed from one grammar. Rules and patterns are kept in deques because other
// rules hold their addresses, and a deque does not move its elements when it grows at the end.
struct RawGrammar {
  std::string scope_name;
  RawRule self;  // the top-level patterns, named by the scope
  std::unordered_map<std::string, const RawRule*> repository;
  std::vector<std::pair<std::string, const RawRule*>> injections;
  std::deque<RawRule> rules;
  std::deque<Pattern> patterns;
  std::vector<std::string> local_includes;  // "#name" includes, checked after parsing
};

namespace {

class RawParser {
 public:
  explicit RawParser(RawGrammar& g) : g_(g) {}

  // Stores the pattern without compiling it; parse_raw does that after the whole tree is read.
  Pattern* pattern(std::string_view text) {
    g_.patterns.push_back(Pattern::make(text));
    return &g_.patterns.back();
  }

  // Reads a capture list given as an object keyed by group number or as an array, where the index
  // is the number.
  std::optional<RawRule::RawCaptures> captures(const Json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end() || !(it->is_object() || it->is_array())) return std::nullopt;
    RawRule::RawCaptures out;
    auto add = [&](const std::string& k, const Json& v) {
      // At most three digits, so stoi cannot overflow and the group is at most 999. Other keys are
      // ignored.
      if (k.empty() || k.size() > 3 || !std::all_of(k.begin(), k.end(), ::isdigit)) return;
      if (!v.is_object()) return;
      out.emplace_back(std::stoi(k), rule(v));
    };
    if (it->is_object()) {
      for (auto e = it->begin(); e != it->end(); ++e) add(e.key(), e.value());
    } else {
      for (std::size_t i = 0; i < it->size(); ++i) add(std::to_string(i), (*it)[i]);
    }
    return out;
  }

  const RawRule* rule(const Json& j) {
    // The rule takes its place before its children are parsed. The recursion in `fill` appends to
    // the same deque, and the reference `r` stays valid through that.
    g_.rules.emplace_back();
    RawRule& r = g_.rules.back();
    fill(r, j);
    return &r;
  }

  void fill(RawRule& r, const Json& j) {
    if (!j.is_object()) return;
    r.name = truthy_string(j, "name");
    r.content_name = truthy_string(j, "contentName");
    if (auto m = truthy_string(j, "match")) r.match = pattern(*m);
    // Presence decides, not type: a `begin` that is not a string still makes a begin rule, with an
    // empty pattern.
    if (auto b = j.find("begin"); b != j.end() && !b->is_null()) {
      r.has_begin = true;
      r.begin = pattern(b->is_string() ? b->get_ref<const std::string&>() : std::string());
      auto e = truthy_string(j, "end");
      // Without an `end` the rule gets a pattern that matches no coloured text, so Compiler has an
      // end pattern for it all the same.
      r.end = pattern(e ? *e : std::string(kNever));
      // A pattern that names groups depends on what its begin matched, so parse_raw leaves it
      // uncompiled.
      r.end->from_begin = r.end->has_backrefs;
      if (auto w = truthy_string(j, "while")) {
        r.while_ = pattern(*w);
        r.while_->from_begin = r.while_->has_backrefs;
      }
    }
    if (auto inc = truthy_string(j, "include")) {
      r.include = *inc;
      if (r.include.size() > 1 && r.include[0] == '#')
        g_.local_includes.push_back(r.include.substr(1));
    }
    if (auto p = j.find("patterns"); p != j.end() && !p->is_null()) {
      // Set even when the list is empty or not an array. Compiler reads this flag to decide
      // whether a capture is tokenized again and whether a lone include is followed.
      r.has_patterns = true;
      if (p->is_array()) {
        for (const auto& e : *p) {
          // Entries that are no objects are dropped here, so they do not count as missing patterns
          // later.
          if (e.is_object()) r.patterns.push_back(rule(e));
        }
      }
    }
    r.captures = captures(j, "captures");
    r.begin_captures = captures(j, "beginCaptures");
    r.end_captures = captures(j, "endCaptures");
    r.while_captures = captures(j, "whileCaptures");
    if (auto repo = j.find("repository"); repo != j.end() && repo->is_object()) {
      r.has_repository = true;
      for (auto e = repo->begin(); e != repo->end(); ++e) r.repository[e.key()] = rule(e.value());
    }
    r.apply_end_pattern_last = truthy(j, "applyEndPatternLast");
  }

 private:
  RawGrammar& g_;
};

// Every name a "#name" include may reach: the top repository and the nested ones.
void collect_names(const RawRule& r, std::unordered_map<std::string, bool>& names) {
  // Descends through nested repositories; the rules form a tree as parsed, so this ends.
  for (const auto& [k, v] : r.repository) {
    names[k] = true;
    collect_names(*v, names);
  }
}

base::Result<std::unique_ptr<RawGrammar>> parse_raw(std::string_view text) {
  using R = base::Result<std::unique_ptr<RawGrammar>>;
  // With exceptions off, bad input yields a discarded value, which is tested next.
  Json j = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded() || !j.is_object()) return R::failure("not valid JSON");
  auto g = std::make_unique<RawGrammar>();
  auto scope = truthy_string(j, "scopeName");
  if (!scope) return R::failure("no scopeName");
  g->scope_name = *scope;
  RawParser parser(*g);
  if (auto p = j.find("patterns"); p != j.end() && p->is_array()) {
    g->self.has_patterns = true;
    for (const auto& e : *p) {
      if (e.is_object()) g->self.patterns.push_back(parser.rule(e));
    }
  }
  // The scope name becomes the name of the top rule, so it is compiled like any other named rule.
  g->self.name = g->scope_name;
  if (auto repo = j.find("repository"); repo != j.end() && repo->is_object()) {
    for (auto e = repo->begin(); e != repo->end(); ++e) {
      g->repository[e.key()] = parser.rule(e.value());
    }
  }
  if (auto inj = j.find("injections"); inj != j.end() && inj->is_object()) {
    for (auto e = inj->begin(); e != inj->end(); ++e) {
      g->injections.emplace_back(e.key(), parser.rule(e.value()));
    }
  }
  // Patterns that name groups of their begin are compiled once resolved.
  for (auto& p : g->patterns) {
    if (p.from_begin) continue;
    // One pattern that does not compile refuses the whole grammar, and Registry::raw then logs the
    // reason.
    if (auto st = p.compile_forms(); !st.ok()) return R::failure(st.error());
  }
  // A "#name" with no entry matches nothing, as other engines do: several
  // grammars we ship carry such leftovers, and refusing them would leave
  // their languages plain.
  std::unordered_map<std::string, bool> names;
  for (const auto& [k, v] : g->repository) {
    names[k] = true;
    collect_names(*v, names);
  }
  for (const auto& r : g->rules) collect_names(r, names);
  // This check does no more than log; Compiler::patterns drops an include it cannot find.
  for (const auto& inc : g->local_includes) {
    if (!names.count(inc))
      log::debug(kLog, "grammar {}: no repository entry \"{}\"", g->scope_name, inc);
  }
  return R(std::move(g));
}

}  // namespace

// --- Compiling a root grammar -------------------------------------------------

// One grammar as a root sees it: its own $self, and $base the root's.
struct Instance {
  // When grammar A includes grammar B, B's instance has B as `raw` and A's top rule as `base`.
  const RawGrammar* raw = nullptr;
  const RawRule* base = nullptr;
};

// A repository in scope: a grammar's own, or a nested one over its parent.
struct Repo {
  const Instance* instance = nullptr;
  const std::unordered_map<std::string, const RawRule*>* entries = nullptr;
  const Repo* parent = nullptr;

  // Looks from the innermost repository outwards, so a nested entry hides an outer one of the same
  // name. "$self" and "$base" are settled before any repository is asked. Null when no entry is
  // found.
  const RawRule* find(const std::string& key) const {
    if (key == "$self") return &instance->raw->self;
    if (key == "$base") return instance->base;
    for (const Repo* r = this; r; r = r->parent) {
      auto it = r->entries->find(key);
      if (it != r->entries->end()) return it->second;
    }
    return nullptr;
  }
};

// Turns the raw rules reachable from one root into Rule objects addressed by id. It serves for a
// single compile; what must outlast it is written to the Grammar.
class Compiler {
 public:
  Compiler(Registry& registry, Grammar& out) : registry_(registry), out_(out) {
    out_.rules_.emplace_back();  // ids start at 1
  }

  // Compiles the root first, then the injections, which resolve their includes in the root's
  // repository.
  bool compile(const RawGrammar& root, const std::uint32_t& slots) {
    instances_.push_back({&root, &root.self});
    const Instance* inst = &instances_.back();
    const Repo* repo = top_repo(inst);
    out_.scope_name_ = root.scope_name;
    out_.root_id_ = rule_id(root.self, *repo);
    for (const auto& [selector, raw] : root.injections) {
      int id = rule_id(*raw, *repo);
      // One selector can parse into several matchers; they share the rule id, each with its own
      // priority.
      for (auto& m : parse_selector(selector))
        out_.injections_.push_back({m.matcher, id, m.priority});
    }
    // Stable, so injections of equal priority keep the order in which they were added.
    std::stable_sort(
        out_.injections_.begin(), out_.injections_.end(),
        [](const Injection& a, const Injection& b) { return a.priority < b.priority; });
    // `slots` refers to the registry's running counter and is read last on purpose: following
    // includes may have loaded more grammars and raised it. Reading it earlier would give a count
    // that leaves out their patterns.
    out_.cache_slots_ = slots;
    return true;
  }

 private:
  const Repo* top_repo(const Instance* inst) {
    repos_.push_back({inst, &inst->raw->repository, nullptr});
    return &repos_.back();
  }

  // Returns the top repository of another grammar, made once per scope in this compile so that its
  // rules keep one set of ids. The base is handed on from the including grammar, so "$base" leads
  // to the root however deep the includes go. Null when the registry has no such grammar.
  const Repo* external(const std::string& scope, const Repo& from) {
    auto it = externals_.find(scope);
    if (it != externals_.end()) return it->second;
    const RawGrammar* raw = registry_.raw(scope);
    if (!raw) return nullptr;
    instances_.push_back({raw, from.instance->base});
    const Repo* repo = top_repo(&instances_.back());
    externals_[scope] = repo;
    return repo;
  }

  // Builds a table indexed by group number, with default entries for the gaps. Groups 1 and 3 give
  // a table of four, where 0 and 2 stay default.
  Captures captures(const std::optional<RawRule::RawCaptures>& raw, const Repo& repo) {
    Captures out;
    if (!raw) return out;
    int max = 0;
    for (const auto& [k, _] : *raw) max = std::max(max, k);
    if (max > kMaxCaptureId) max = kMaxCaptureId;
    out.resize(static_cast<std::size_t>(max) + 1);
    for (const auto& [k, r] : *raw) {
      if (k > kMaxCaptureId) continue;
      CaptureRule c;
      c.name = ScopeName::make(r->name);
      c.content_name = ScopeName::make(r->content_name);
      // A capture with patterns of its own is compiled as a rule, so its text can be tokenized
      // with them.
      if (r->has_patterns) c.retokenize = rule_id(*r, repo);
      out[static_cast<std::size_t>(k)] = std::move(c);
    }
    return out;
  }

  // Resolves a pattern list to rule ids in order. The second value tells whether anything was
  // dropped, which lets a caller tell an empty list from one whose includes all failed.
  std::pair<std::vector<int>, bool> patterns(const std::vector<const RawRule*>& list,
                                             const Repo& repo) {
    std::vector<int> out;
    for (const RawRule* p : list) {
      int id = -1;
      if (!p->include.empty()) {
        const std::string& inc = p->include;
        if (inc == "$base" || inc == "$self") {
          if (const RawRule* r = repo.find(inc)) id = rule_id(*r, repo);
        } else if (inc[0] == '#') {
          if (const RawRule* r = repo.find(inc.substr(1))) id = rule_id(*r, repo);
        } else {
          // A scope alone means that grammar's top rule, and "text.a#b" means entry "b" of grammar
          // "text.a". The entry is compiled against the other grammar's repository, so its own
          // "#name" includes resolve there.
          auto sharp = inc.find('#');
          std::string scope = inc.substr(0, sharp);
          if (const Repo* ext = external(scope, repo)) {
            if (sharp == std::string::npos) {
              id = rule_id(ext->instance->raw->self, *ext);
            } else if (const RawRule* r = ext->find(inc.substr(sharp + 1))) {
              id = rule_id(*r, *ext);
            }
          }
        }
      } else {
        id = rule_id(*p, repo);
      }
      if (id == -1) continue;
      // Null while the rule is still being compiled further up the call stack. Such a rule is
      // kept, as it is not yet known whether it ends up empty.
      const Rule* r = out_.rules_[static_cast<std::size_t>(id)].get();
      // Drops a rule left with no patterns because its includes failed. A rule that listed none to
      // begin with has no missing patterns and stays.
      if (r && r->kind != RuleKind::Match && r->has_missing_patterns && r->patterns.empty())
        continue;
      out.push_back(id);
    }
    bool missing = list.size() != out.size();
    return {std::move(out), missing};
  }

  // Returns the id of a raw rule, compiling it on first request. The key includes the instance, as
  // the same raw rule may be reached under a different one, where "$base" can differ.
  int rule_id(const RawRule& raw, const Repo& repo) {
    auto key = std::make_pair(repo.instance, &raw);
    if (auto it = ids_.find(key); it != ids_.end()) return it->second;
    const int id = static_cast<int>(out_.rules_.size());
    // The id is recorded and its slot reserved before any child is compiled. A rule that includes
    // itself, directly or through others, then finds this id instead of recursing without end.
    // Children take the ids after it: the root is 1 and its first new child 2.
    ids_[key] = id;
    out_.rules_.emplace_back();
    auto rule = std::make_unique<Rule>();
    rule->id = id;
    rule->name = ScopeName::make(raw.name);
    if (raw.match) {
      rule->kind = RuleKind::Match;
      rule->match = raw.match;
      rule->captures = captures(raw.captures, repo);
    } else if (!raw.has_begin) {
      rule->kind = RuleKind::IncludeOnly;
      rule->content_name = ScopeName::make(raw.content_name);
      const Repo* inner = &repo;
      if (raw.has_repository) {
        // The new Repo keeps a pointer to its parent, which is why they live in a deque that
        // outlasts this call.
        repos_.push_back({repo.instance, &raw.repository, &repo});
        inner = &repos_.back();
      }
      // A rule that is just an include is treated as a list with that one entry, because includes
      // are followed in `patterns`.
      if (!raw.has_patterns && !raw.include.empty()) {
        synthetic_.emplace_back();
        synthetic_.back().include = raw.include;
        std::vector<const RawRule*> one{&synthetic_.back()};
        std::tie(rule->patterns, rule->has_missing_patterns) = patterns(one, *inner);
      } else {
        std::tie(rule->patterns, rule->has_missing_patterns) = patterns(raw.patterns, *inner);
      }
    } else {
      rule->kind = raw.while_ ? RuleKind::BeginWhile : RuleKind::BeginEnd;
      rule->content_name = ScopeName::make(raw.content_name);
      rule->begin = raw.begin;
      // `end` holds the while pattern for a BeginWhile rule, so `kind` must be checked before it
      // is used.
      rule->end = raw.while_ ? raw.while_ : raw.end;
      rule->captures = captures(raw.begin_captures ? raw.begin_captures : raw.captures, repo);
      // The captures for the end or while pattern follow the same fallback as those for begin: the
      // specific list if given, else the shared `captures`.
      const auto& ends = raw.while_ ? raw.while_captures : raw.end_captures;
      rule->end_captures = captures(ends ? ends : raw.captures, repo);
      rule->apply_end_pattern_last = !raw.while_ && raw.apply_end_pattern_last;
      std::tie(rule->patterns, rule->has_missing_patterns) = patterns(raw.patterns, repo);
    }
    // Indexed afresh, because compiling the children may have grown the vector.
    out_.rules_[static_cast<std::size_t>(id)] = std::move(rule);
    return id;
  }

  Registry& registry_;
  Grammar& out_;
  // These deques hold objects that others point to, so a vector, which moves its elements as it
  // grows, would not do.
  std::deque<Instance> instances_;
  std::deque<Repo> repos_;
  std::deque<RawRule> synthetic_;
  std::map<std::pair<const Instance*, const RawRule*>, int> ids_;
  std::unordered_map<std::string, const Repo*> externals_;
};

// --- Grammar ----------------------------------------------------------------

void Grammar::collect(int id, std::vector<ScanItem>& out, std::vector<int>& path) const {
  // Flattens a rule into the patterns to try, in listed order: a match rule adds its pattern, a
  // begin rule its begin, and an include-only rule is replaced by its children. Once the list is
  // full, further rules are left out without an error.
  if (out.size() >= kMaxScanItems) return;
  const Rule& r = rule(id);
  switch (r.kind) {
    case RuleKind::Match:
      out.push_back({r.match, id});
      return;
    case RuleKind::BeginEnd:
    case RuleKind::BeginWhile:
      out.push_back({r.begin, id});
      return;
    case RuleKind::IncludeOnly:
      // A rule that includes itself would list its patterns forever.
      if (std::find(path.begin(), path.end(), id) != path.end()) return;
      // Holds just the chain being expanded. The id is removed afterwards, so the same rule can
      // still be listed again through another branch.
      path.push_back(id);
      for (int child : r.patterns) collect(child, out, path);
      path.pop_back();
      return;
  }
}

const std::vector<ScanItem>& Grammar::scanner(const Rule& r) const {
  // Built on first use under the rule's once flag. The list belongs to the rule, so the returned
  // reference lasts as long as the rule does.
  std::call_once(r.scan_once, [&] {
    // Starts with the rule's own id, so an include-only rule reached again from its children is
    // not expanded a second time.
    std::vector<int> path{r.id};
    if (r.kind == RuleKind::Match) {
      r.scan.push_back({r.match, r.id});
      return;
    }
    for (int child : r.patterns) collect(child, r.scan, path);
    // The end pattern goes in front of the children unless the rule asks for it last, and kEndRule
    // marks it in place of a rule id. A BeginWhile rule's while pattern is not part of this list.
    if (r.kind == RuleKind::BeginEnd) {
      ScanItem end{r.end, kEndRule};
      if (r.apply_end_pattern_last) {
        r.scan.push_back(end);
      } else {
        r.scan.insert(r.scan.begin(), end);
      }
    }
  });
  return r.scan;
}

// --- Registry ---------------------------------------------------------------

Registry::Registry(Source source) : source_(std::move(source)) {}
// Defined here because destroying the owned RawGrammar objects needs the full type, which this
// source file defines.
Registry::~Registry() = default;

// Loads a raw grammar once and keeps it. It takes no lock: `grammar` holds the mutex when it calls
// this, directly or through Compiler::external, and locking again here would hang.
const RawGrammar* Registry::raw(std::string_view scope) {
  std::string key(scope);
  if (auto it = raws_.find(key); it != raws_.end()) return it->second.get();
  std::unique_ptr<RawGrammar> g;
  if (auto text = source_(scope)) {
    auto parsed = parse_raw(*text);
    if (parsed.ok()) {
      g = std::move(parsed.value());
      for (auto& p : g->patterns) {
        // Reserves four numbers per pattern, one for each anchor form: after a pattern at 8 comes
        // one at 12. The counter runs across grammars, so patterns from different ones do not
        // share a number.
        p.cache_slot = next_slot_;
        next_slot_ += 4;
      }
    } else {
      log::warn(kLog, "grammar {} skipped: {}", key, parsed.error());
    }
  }
  const RawGrammar* out = g.get();
  // Stored even when null, so a grammar that is absent or was refused is not fetched and logged
  // again.
  raws_[key] = std::move(g);
  return out;
}

// Holds the lock through the whole compile, since that may load more raw grammars and move the
// slot counter. The result, null included, is kept, and the pointer returned belongs to the
// registry.
const Grammar* Registry::grammar(std::string_view scope) {
  std::lock_guard lock(mutex_);
  std::string key(scope);
  if (auto it = grammars_.find(key); it != grammars_.end()) return it->second.get();
  std::unique_ptr<Grammar> g;
  if (const RawGrammar* root = raw(scope)) {
    g = std::make_unique<Grammar>();
    Compiler(*this, *g).compile(*root, next_slot_);
  }
  const Grammar* out = g.get();
  grammars_[key] = std::move(g);
  return out;
}

}  // namespace brisklane::viewer::syntax
