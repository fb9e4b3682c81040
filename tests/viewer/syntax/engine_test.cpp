// The grammar engine against small fixture grammars, one case per feature:
// tokens are printed as "LINE:START-END scopes" and the cases name the lines
// that must (and must not) appear.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "viewer/syntax/grammar.hpp"
#include "viewer/syntax/tokenizer.hpp"

namespace brisklane::viewer::syntax {
namespace {

// Runs small JSON grammars through the engine and compares the scopes it gives as plain text. A
// Registry gets each grammar's JSON from a loader keyed by scope name, dump() feeds lines to one
// Tokenizer and writes its tokens as strings, and join() puts the scope names into them. Each row
// of the table is dumped twice, with the default joint-search length and with 0, and both dumps
// must agree. The tests after the table build their own Registry and cover grammars that fail to
// load, state passed between tokenizers, and lines the tokenizer must refuse.
std::string join(const std::vector<std::string_view>& names) {
  std::string out;
  for (auto n : names) out += (out.empty() ? "" : " ") + std::string(n);
  return out;
}

// Tokens of every line, neighbours with equal stacks merged, the added line
// feed cut off; "error LINE" ends the dump.
std::vector<std::string> dump(const Grammar& g, const std::vector<std::string>& lines,
                              std::size_t joint_search_max_length = kJointSearchMaxLength) {
  std::vector<std::string> out;
  // One tokenizer serves all the lines, in order, since a rule opened on one line may still be
  // open on the next.
  Tokenizer tok(g, joint_search_max_length);
  std::vector<Token> tokens;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // A refused line stops the dump but keeps the entries of the lines before it.
    if (!tok.tokenize_line(lines[i], tokens).ok()) {
      out.push_back("error " + std::to_string(i));
      return out;
    }
    // The length leaves out the line feed, so offsets can be cut back to the text the case wrote.
    const int len = static_cast<int>(lines[i].size());
    int s0 = -1, e0 = -1;
    const ScopeNode* cur = nullptr;
    // Writes the run gathered so far. Before the first token of a line `cur` is null and nothing
    // is written.
    auto flush = [&] {
      if (cur && e0 > s0) {
        out.push_back(std::to_string(i) + ":" + std::to_string(s0) + "-" + std::to_string(e0) +
                      " " + join(cur->names()));
      }
    };
    for (const auto& t : tokens) {
      // With "ab", `len` is 2: a token 1-3 becomes 1-2, while one covering only the line feed,
      // 2-3, becomes 2-2 and is dropped below.
      int s = std::min(t.start, len), e = std::min(t.end, len);
      if (e <= s) continue;
      // Stacks are compared by node address, not by name, so equal names held in different nodes
      // would stay separate entries. A gap between tokens also starts a new run.
      if (t.scopes == cur && s == e0) {
        e0 = e;
        continue;
      }
      flush();
      s0 = s;
      e0 = e;
      cur = t.scopes;
    }
    // The last run is still open when the tokens end. On an empty line there is none, and the line
    // adds no entry.
    flush();
  }
  return out;
}

// One row of the table. `present` need not list the whole dump, and its order is not checked; what
// must not appear has to be named in `absent`.
struct Case {
  const char* name;
  std::vector<const char*> grammars;  // the first is the root
  std::vector<std::string> lines;
  std::vector<std::string> present;
  std::vector<std::string> absent = {};
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

// A plain text search, not a JSON parse: it takes the first "scopeName" key and the quoted string
// after its colon. For {"scopeName": "source.t"} the quotes are at 14 and 23, which leaves 8
// characters. The key must be there and its value must hold no escaped quote.
std::string scope_of(const std::string& json) {
  auto k = json.find("\"scopeName\"");
  auto q1 = json.find('"', json.find(':', k) + 1);
  return json.substr(q1 + 1, json.find('"', q1 + 1) - q1 - 1);
}

// The table is static, so the returned reference stays valid. The grammars are raw strings with
// the delimiter j because patterns such as "\\)" contain the two characters that would end a plain
// raw string. The doubled backslashes are JSON's: "\\w" reaches the regex engine as \w.
const std::vector<Case>& cases() {
  // In the first row the match covers 0-7 of "ab=1,22 x". Capture 2 is 3-7 and is searched again
  // with \d+, so 3-4 and 5-7 become numbers and the comma at 4-5 keeps only the list scope. In the
  // row for escaped back-references, "<<a.b" must make the dot literal, or "axb" would close the
  // heredoc. With applyEndPatternLast, "cdd" gives dd to the inner pattern and the region stays
  // open at 7; without it, "abb" ends at the first b.
  static const std::vector<Case> all = {
      {"match with captures and nested capture patterns",
       {R"j({"scopeName": "source.t", "patterns": [
            {"match": "(\\w+)=(\\d+(?:,\\d+)*)", "name": "meta.pair",
             "captures": {"1": {"name": "variable.key"},
                          "2": {"name": "list", "patterns": [{"match": "\\d+", "name": "constant.numeric"}]}}}]})j"},
       {"ab=1,22 x"},
       {"0:0-2 source.t meta.pair variable.key", "0:2-3 source.t meta.pair",
        "0:3-4 source.t meta.pair list constant.numeric", "0:4-5 source.t meta.pair list",
        "0:5-7 source.t meta.pair list constant.numeric", "0:7-9 source.t"}},
      {"begin/end with contentName carried across lines",
       {R"j({"scopeName": "source.t", "patterns": [
            {"begin": "/\\*", "end": "\\*/", "name": "comment.block", "contentName": "comment.body",
             "beginCaptures": {"0": {"name": "punctuation.begin"}}, "endCaptures": {"0": {"name": "punctuation.end"}}}]})j"},
       {"x /* a", "b", "c */ y"},
       {"0:0-2 source.t", "0:2-4 source.t comment.block punctuation.begin",
        "0:4-6 source.t comment.block comment.body", "1:0-1 source.t comment.block comment.body",
        "2:0-2 source.t comment.block comment.body", "2:2-4 source.t comment.block punctuation.end",
        "2:4-6 source.t"}},
      {"begin/while continues while the while pattern matches",
       {R"j({"scopeName": "source.t", "patterns": [
            {"begin": "^>", "while": "^>", "name": "markup.quote",
             "beginCaptures": {"0": {"name": "punctuation.quote"}}, "whileCaptures": {"0": {"name": "punctuation.quote"}},
             "patterns": [{"match": "\\*\\w+\\*", "name": "markup.bold"}]}]})j"},
       {"> a *b*", "> c", "d"},
       {"0:0-1 source.t markup.quote punctuation.quote", "0:4-7 source.t markup.quote markup.bold",
        "1:0-1 source.t markup.quote punctuation.quote", "1:1-3 source.t markup.quote",
        "2:0-1 source.t"}},
      {"names from captures, lowered and raised",
       {R"j({"scopeName": "source.t", "patterns": [
            {"match": "(\\w+):(\\w+)", "name": "tag.$1.${2:/downcase}.${1:/upcase}.$9"}]})j"},
       {"Ab:CD"},
       {"0:0-5 source.t tag.Ab.cd.AB.$9"}},
      {"includes: #name, $self, nested repository, scope and scope#name",
       {R"j({"scopeName": "source.t", "patterns": [{"include": "#paren"}, {"include": "source.u#word"},
            {"match": "!", "name": "bang"}, {"begin": "<", "end": ">", "patterns": [{"include": "source.u"}]}],
            "repository": {"paren": {"begin": "\\(", "end": "\\)", "name": "paren",
                                     "patterns": [{"include": "$self"}, {"include": "#inner"}],
                                     "repository": {}},
                           "group": {"repository": {"digit": {"match": "\\d", "name": "digit.nested"}},
                                     "patterns": [{"include": "#digit"}]}}})j",
        R"j({"scopeName": "source.u", "patterns": [{"match": "z", "name": "zed"}],
            "repository": {"word": {"match": "w", "name": "word"}}})j"},
       {"(!(w)) <z w>"},
       {"0:0-1 source.t paren", "0:1-2 source.t paren bang", "0:2-3 source.t paren paren",
        "0:3-4 source.t paren paren word", "0:8-9 source.t zed"},
       {"0:10-11 source.t word"}},
      {"nested repository reached from an include-only rule",
       {R"j({"scopeName": "source.t", "patterns": [{"include": "#group"}],
            "repository": {"group": {"repository": {"digit": {"match": "\\d", "name": "digit.nested"}},
                                     "patterns": [{"include": "#digit"}]}}})j"},
       {"a1"},
       {"0:1-2 source.t digit.nested"}},
      {"$base inside an embedded grammar is the root",
       {R"j({"scopeName": "source.t", "patterns": [{"match": "R", "name": "root.thing"},
            {"begin": "\\[", "end": "\\]", "name": "embed", "patterns": [{"include": "source.u"}]}]})j",
        R"j({"scopeName": "source.u", "patterns": [{"match": "u", "name": "u.thing"}, {"include": "$base"}]})j"},
       {"R [u R]"},
       {"0:0-1 source.t root.thing", "0:3-4 source.t embed u.thing",
        "0:5-6 source.t embed root.thing"}},
      {"\\G holds where the previous match ended, \\A on the first line only",
       {R"j({"scopeName": "source.t", "patterns": [{"match": "\\Astart", "name": "first"},
            {"begin": "@", "end": "$", "name": "at", "patterns": [{"match": "\\Gx", "name": "glued"}, {"match": "x", "name": "loose"}]}]})j"},
       {"start @x x", "start @ x"},
       {"0:0-5 source.t first", "0:7-8 source.t at glued", "0:9-10 source.t at loose",
        "1:8-9 source.t at loose"},
       {"1:0-5 source.t first"}},
      {"back-references from begin into end, escaped",
       {R"j({"scopeName": "source.t", "patterns": [
            {"begin": "<<(\\S+)", "end": "^\\1$", "name": "heredoc"}]})j"},
       {"<<a.b", "axb", "a.b", "after"},
       {"1:0-3 source.t heredoc", "2:0-3 source.t heredoc", "3:0-5 source.t"}},
      {"a line repeated in states that differ only in the filled-in end",
       {R"j({"scopeName": "source.t", "patterns": [
            {"begin": "<<(\\w+)", "end": "^\\1$", "name": "heredoc"}]})j"},
       {"<<A", "B", "", "A", "<<B", "", "B", "", "A"},
       {"1:0-1 source.t heredoc", "6:0-1 source.t heredoc", "8:0-1 source.t"},
       {"8:0-1 source.t heredoc"}},
      {"applyEndPatternLast lets inner patterns win at the same place",
       {R"j({"scopeName": "source.t", "patterns": [
            {"begin": "a", "end": "b", "name": "first", "patterns": [{"match": "bb", "name": "inner"}]},
            {"begin": "c", "end": "d", "name": "last", "applyEndPatternLast": 1, "patterns": [{"match": "dd", "name": "inner"}]}]})j"},
       {"abb cdd d"},
       {"0:0-2 source.t first", "0:2-4 source.t", "0:5-7 source.t last inner",
        "0:7-9 source.t last"},
       {"0:1-3 source.t first inner"}},
      {"injections: L: wins ties, others only when leftmost",
       {R"j({"scopeName": "text.t", "patterns": [{"begin": "<", "end": ">", "name": "tag",
            "patterns": [{"match": "on", "name": "own"}]}],
            "injections": {"L:text.t tag": {"patterns": [{"match": "o", "name": "injected.left"}]},
                           "text.t tag - comment": {"patterns": [{"match": "n", "name": "injected.plain"}]}}})j"},
       {"<on nx>"},
       {"0:1-2 text.t tag injected.left", "0:2-3 text.t tag injected.plain",
        "0:4-5 text.t tag injected.plain"}},
      {"a rule that begins and ends without advancing ends the line instead of looping",
       {R"j({"scopeName": "source.t", "patterns": [
            {"begin": "(?=x)", "end": "(?=x)", "name": "stuck"}, {"match": "(?=y)", "name": "empty"}]})j"},
       {"ax", "y", "b"},
       {"2:0-1 source.t stuck"}},
      {"an include of a grammar that is not there matches nothing",
       {R"j({"scopeName": "source.t", "patterns": [{"include": "source.missing"}, {"include": "#missing"},
            {"match": "k", "name": "kept"}]})j"},
       {"k"},
       {"0:0-1 source.t kept"}},
  };
  return all;
}

// Holds no state of its own; TEST_P needs a fixture class that carries the parameter type.
class EngineCase : public ::testing::TestWithParam<Case> {};

TEST_P(EngineCase, Tokens) {
  const Case& c = GetParam();
  // std::less<> lets the loader look up a string_view without building a string. The map is
  // declared before the registry, whose loader refers to it, so it outlives the registry.
  std::map<std::string, std::string, std::less<>> by_scope;
  for (const char* g : c.grammars) by_scope[scope_of(g)] = g;
  // An unknown scope gives nullopt, which is how the row that includes source.missing gets a
  // grammar that is not there.
  Registry registry([&](std::string_view s) -> std::optional<std::string> {
    auto it = by_scope.find(s);
    if (it == by_scope.end()) return std::nullopt;
    return it->second;
  });
  // Only the root is asked for by name. A second grammar such as source.u can come in only through
  // the loader, when an include needs it.
  const Grammar* g = registry.grammar(scope_of(c.grammars[0]));
  // Fatal, because `g` is dereferenced below.
  ASSERT_NE(g, nullptr);
  auto got = dump(*g, c.lines);
  // The whole dump goes into each failure message, so a wrong offset can be told from a missing
  // scope.
  std::string all;
  for (const auto& l : got) all += l + "\n";
  // Entries are compared whole: "0:0-2 source.t" is not satisfied by "0:0-2 source.t first".
  for (const auto& want : c.present) {
    EXPECT_NE(std::find(got.begin(), got.end(), want), got.end()) << "missing " << want << " in\n"
                                                                  << all;
  }
  // In "(!(w)) <z w>" the w at 10 must stay plain, as including source.u brings in its patterns
  // but not the repository rule `word`.
  for (const auto& bad : c.absent) {
    EXPECT_EQ(std::find(got.begin(), got.end(), bad), got.end()) << "unexpected " << bad << " in\n"
                                                                 << all;
  }
  // Patterns searched one by one (as on long lines) give the same tokens.
  EXPECT_EQ(dump(*g, c.lines, 0), got);
}

// GoogleTest accepts only letters, digits and underscores in these names, and they must be unique,
// so two case names must not differ in punctuation alone.
INSTANTIATE_TEST_SUITE_P(Features, EngineCase, ::testing::ValuesIn(cases()), [](const auto& info) {
  std::string n;
  // "begin/end with" becomes "begin_end_with". The cast is needed because std::isalnum is
  // undefined for negative char values.
  for (const char* p = info.param.name; *p; ++p)
    n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return n;
});

// Covers JSON that is cut off, a regex that does not compile and a scope the loader does not know.
// Each gives null without spooling the registry for the others.
TEST(Registry, GrammarsThatDoNotLoadAreSkippedAlone) {
  std::map<std::string, std::string, std::less<>> by_scope = {
      {"source.badjson", R"j({"scopeName": "source.badjson", "patterns": [)"},
      {"source.badregex", R"j({"scopeName": "source.badregex", "patterns": [{"match": "(unclosed"}]})j"},
      {"source.good", R"j({"scopeName": "source.good", "patterns": [{"match": "g", "name": "good"},
          {"include": "source.badregex"}]})j"},
  };
  Registry registry([&](std::string_view s) -> std::optional<std::string> {
    auto it = by_scope.find(s);
    if (it == by_scope.end()) return std::nullopt;
    return it->second;
  });
  EXPECT_EQ(registry.grammar("source.badjson"), nullptr);
  EXPECT_EQ(registry.grammar("source.badregex"), nullptr);
  EXPECT_EQ(registry.grammar("source.none"), nullptr);
  const Grammar* good = registry.grammar("source.good");
  ASSERT_NE(good, nullptr);
  // source.good includes the refused source.badregex, yet its own pattern still marks g, and x
  // keeps the root scope alone.
  EXPECT_EQ(dump(*good, {"gx"}),
            (std::vector<std::string>{"0:0-1 source.good good", "0:1-2 source.good"}));
}

TEST(Tokenizer, SetsHandedOnToLaterTokenizersGiveTheSameTokens) {
  // Tokenizers of one grammar hand their joint sets on. Each fills the
  // heredoc's end in with its own word, and each notes which words the line
  // holds; neither may reach the next tokenizer, whose lines are numbered
  // from the start again.
  Registry registry([](std::string_view) -> std::optional<std::string> {
    // Any scope name gets this grammar; the test asks only for source.doc.
    return R"j({"scopeName": "source.doc", "patterns": [
        {"begin": "<<(\\w+)", "end": "^\\1$", "name": "heredoc", "patterns": [{"match": "\\d+", "name": "num"}]},
        {"match": "\\bfunction\\b", "name": "keyword"}, {"match": "x", "name": "ex"}]})j";
  });
  // All rounds use this one grammar, the only thing they share, since each dump() call makes a new
  // Tokenizer.
  const Grammar* g = registry.grammar("source.doc");
  ASSERT_NE(g, nullptr);
  // A comes back last, after other end words have been used, and LONGER changes the length of the
  // end line.
  const std::vector<std::string> words = {"A", "B", "LONGER", "A"};
  for (std::size_t round = 0; round < words.size(); ++round) {
    const std::string& word = words[round];
    const std::string other = word == "A" ? "B" : "A";
    // Odd rounds put the keyword on the first line, so what is noted about that line differs from
    // one round to the next.
    const bool keyword = round % 2 == 1;
    // The inner parentheses make a std::string first; without them two character pointers would be
    // added, which does not compile.
    const std::string first = (keyword ? "function " : "") + ("<<" + word);
    std::vector<std::string> want;
    if (keyword) want.push_back("0:0-8 source.doc keyword");
    if (keyword) want.push_back("0:8-9 source.doc");
    // In round 1 the line is "function <<B": the keyword takes 0-8, the space 8-9 and the heredoc
    // 9-12. In round 0 "<<A" is 0-3.
    want.push_back("0:" + std::to_string(keyword ? 9 : 0) + "-" + std::to_string(first.size()) +
                   " source.doc heredoc");
    want.push_back("1:0-1 source.doc heredoc");
    want.push_back("2:0-1 source.doc heredoc num");
    // The closing word still belongs to the heredoc; only the line after it is outside.
    want.push_back("3:0-" + std::to_string(word.size()) + " source.doc heredoc");
    want.push_back("4:0-1 source.doc ex");
    // The whole vector is compared, so extra or reordered entries fail too.
    EXPECT_EQ(dump(*g, {first, other, "2", word, "x"}), want) << "round " << round;
  }
}

// The last class takes neither a nor !, so from any start within the run the three stars try the
// many ways of sharing out the letters and all fail. The tokenizer must give up with an error
// instead of working through them.
TEST(Tokenizer, BacktrackingIsBoundedPerLine) {
  Registry registry([](std::string_view) -> std::optional<std::string> {
    return R"j({"scopeName": "source.slow", "patterns": [{"match": "a*a*a*[^a!]", "name": "x"}]})j";
  });
  const Grammar* g = registry.grammar("source.slow");
  ASSERT_NE(g, nullptr);
  Tokenizer tok(*g);
  std::vector<Token> tokens;
  auto st = tok.tokenize_line(std::string(1999, 'a') + "!", tokens);
  EXPECT_FALSE(st.ok());
}

// Every parenthesis opens the rule again through $self and none is closed, so depth grows by one
// per character and carries over to the next line.
TEST(Tokenizer, DeepNestingIsRefusedNotFollowed) {
  Registry registry([](std::string_view) -> std::optional<std::string> {
    return R"j({"scopeName": "source.nest", "patterns": [{"begin": "\\(", "end": "\\)", "patterns": [{"include": "$self"}]}]})j";
  });
  const Grammar* g = registry.grammar("source.nest");
  ASSERT_NE(g, nullptr);
  // The same tokenizer must take every line, or the depth would start again from nothing.
  Tokenizer tok(*g);
  std::vector<Token> tokens;
  bool failed = false;
  // Up to 20 lines of 2000 make 40000 levels. The exact limit is left open: a refusal on any of
  // these lines passes, and the loop stops there.
  for (int i = 0; i < 20 && !failed; ++i)
    failed = !tok.tokenize_line(std::string(2000, '('), tokens).ok();
  EXPECT_TRUE(failed);
}

}  // namespace
}  // namespace brisklane::viewer::syntax
