// Checks the byte and word requirements read from pattern texts against Oniguruma on
// every pattern of every shipped grammar: a byte wrongly required would make
// the tokenizer skip a pattern that matches, and lose colours silently.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "viewer/grammar_assets.hpp"
#include "viewer/syntax/regex.hpp"
#include "viewer/syntax/required_bytes.hpp"
#include "viewer/syntax_set.hpp"

namespace brisklane::viewer {
namespace {

// Takes the second tab-separated column of each line in the assets whose path ends in index.tsv. A
// line "x", tab, "source.x", tab, "rest" has its tabs at 1 and 10, so eight characters from
// position 2 are kept.
std::vector<std::string> embedded_scopes() {
  std::vector<std::string> out;
  for (const auto& a : grammar_assets()) {
    if (!std::string_view(a.path).ends_with("index.tsv")) continue;
    std::string_view text = a.bytes();
    while (!text.empty()) {
      const auto nl = text.find('\n');
      const std::string_view line = text.substr(0, nl);
      // The last line may lack a newline. The line is then all that remains, and clearing the text
      // ends the loop.
      text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
      const auto t1 = line.find('\t');
      // Without a first tab the search for a second is skipped; npos + 1 would wrap to 0 and
      // search the line from its start. Lines with fewer than two tabs add nothing.
      const auto t2 = t1 == std::string_view::npos ? t1 : line.find('\t', t1 + 1);
      if (t2 != std::string_view::npos) out.emplace_back(line.substr(t1 + 1, t2 - t1 - 1));
    }
  }
  return out;
}

// Walks the whole JSON tree depth first, so patterns nested in captures or in a repository are
// found as well. Strings, numbers and other plain values end the descent.
void collect_patterns(const nlohmann::ordered_json& j, std::vector<std::string>& out) {
  if (j.is_array()) {
    for (const auto& v : j) collect_patterns(v, out);
  } else if (j.is_object()) {
    for (const auto& [k, v] : j.items()) {
      // The string check matters because a grammar may also use such a word as the name of a rule;
      // its value is then an object, which is searched like the others.
      if ((k == "match" || k == "begin" || k == "end" || k == "while") && v.is_string()) {
        out.push_back(v.get<std::string>());
      } else {
        collect_patterns(v, out);
      }
    }
  }
}

// Lines of many languages, so that many patterns match somewhere.
const char* const kSample[] = {
    "#include <vector>",
    "#define MAX(a, b) ((a) > (b) ? (a) : (b))",
    "template <class T> struct S : Base<T> { /* c */ T v = 0x1f; };",
    "static_assert(sizeof(int) == 4, \"int\"); auto s = R\"x(raw )\" text)x\";",
    "int main(int argc, char** argv) { for (auto& e : v) { if (e) return f(e, 'c'); } }",
    "  constexpr std::uint64_t k = 1'000ULL << 3; // done",
    "namespace a::b { using T = std::map<int, float>; enum class E : int { A, B }; }",
    "export const f = async (a, b) => { return `t${a + `n${b}`}` + b; };",
    "const re = /a[b/]c/gi; class K extends B { #p = 1; get x() { return this.#p; } }",
    "def f(x: int = 3, *args, **kw) -> None:  # comment",
    "    return [i ** 2 for i in range(10) if i % 2 == 0], {'k': b\"v\"}, f'{x!r}'",
    "@decorator\nclass A(object): pass",
    "#!/bin/sh",
    "cat <<EOF > \"$HOME/x\" && echo ${x:-y} $((1 + 2)) `date` | sed 's/a/b/g'",
    "for f in *.c; do [ -f \"$f\" ] || continue; done; case $1 in a|b) ;; esac",
    "# Title *it* **bold** _em_ `code` [link](http://x \"t\") ![img](a.png)",
    "> quote",
    "- item 1.  another",
    "```cpp",
    "<!DOCTYPE html><html lang=\"en\"><head><style>a { color: red; }</style>",
    "<script>let x = '<b>';</script></head><body class=\"c\">&amp; &#x41; text</body></html>",
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a:b xmlns:a=\"u\"><![CDATA[x]]><!-- c --></a:b>",
    "body > .cls #id:hover::before { margin: 0 auto !important; width: calc(100% - 2px); }",
    "@media (max-width: 600px) { $var: 3px; @include m(1); &:hover { color: #fff; } }",
    "{\"key\": [1, 2.5e-3, true, null, \"s\\n\"], \"o\": {}}",
    "key: value # c",
    "list: [a, 'b', \"c\"] &anchor *ref !!str |",
    "[section]",
    "name = \"x\" # c",
    "SELECT a, COUNT(*) FROM t WHERE b = 'x' AND c IN (1, 2) GROUP BY a; -- c",
    "CREATE FUNCTION f() RETURNS int AS $$ SELECT 1 $$ LANGUAGE sql;",
    "package main; import \"fmt\"; func main() { fmt.Println(\"x\", 1) }",
    "fn main() -> Result<(), Box<dyn Error>> { let mut v: Vec<u8> = vec![1]; println!(\"{}\", "
    "v[0]); }",
    "public static void main(String[] args) throws Exception { System.out.println(\"x\"); }",
    "sub f { my ($x, @y) = @_; $x =~ s/a/b/g; return qw(a b); }",
    "local function f(a, ...) return a .. \"x\" end -- c",
    "all: build\n\t$(CC) -o $@ $^ $(CFLAGS)",
    "cmake_minimum_required(VERSION 3.20) set(X \"${Y}\" CACHE STRING \"d\")",
    "\\documentclass{article} \\begin{document} $x^2$ \\end{document} % c",
    "diff --git a/x b/x",
    "@@ -1,3 +1,4 @@",
    "+added line",
    "mov eax, [ebx+4] ; comment",
    "2024-01-01 12:00:00 ERROR [main] something failed: code=3",
    "",
    "   \t  ",
    "\xC3\xA9t\xC3\xA9 = \"\xE2\x82\xAC\"",
};

// Works out the requirements of each pattern, lets the regex engine find real matches in the
// sample lines, and checks at each match that the required bytes and words are there. A sample
// that a pattern does not match proves nothing about it, which is why the matches are counted too.
TEST(GrammarPatterns, EveryMatchHoldsTheBytesAndWordsItsPatternIsSaidToNeed) {
  std::size_t checked = 0, matches = 0, with_words = 0;
  for (const auto& scope : embedded_scopes()) {
    const auto text = embedded_grammar(scope);
    ASSERT_TRUE(text.has_value()) << scope;
    std::vector<std::string> patterns;
    // With exceptions turned off, a grammar that does not parse yields a discarded value, which is
    // neither array nor object and so adds no patterns.
    collect_patterns(nlohmann::ordered_json::parse(*text, nullptr, false), patterns);
    for (const auto& p : patterns) {
      const syntax::Requirements req = syntax::requirements(p);
      const syntax::ByteSet& needs = req.bytes;
      // A pattern that requires nothing cannot be skipped wrongly.
      if (needs.none() && req.words.empty()) continue;
      // Counted before compiling, so this figure includes patterns that the next step drops
      // because they do not compile.
      if (!req.words.empty()) ++with_words;
      auto re = syntax::Regex::compile(p);
      if (!re.ok()) continue;
      ++checked;
      syntax::Match m;
      for (const char* raw : kSample) {
        // The newline lets patterns that consume the end of a line match too.
        const std::string line = std::string(raw) + "\n";
        const syntax::ByteLastSeen seen(line);
        int from = 0;
        // Tries at most four matches per line. Each new search starts one byte after the last
        // match began, not where it ended, so overlapping matches are seen and an empty match
        // cannot stall the loop.
        for (int k = 0; k < 4 && from < static_cast<int>(line.size()); ++k) {
          auto found = re.value()->search(line, from, m);
          if (!found.ok() || !found.value()) break;
          ++matches;
          // Looks from the start of the match to the end of the line, not only inside the match,
          // so a byte that only a lookahead sees counts as present. What stays in the set is
          // required but absent.
          const syntax::ByteSet missing = needs & ~seen.present_from(m.start());
          EXPECT_TRUE(missing.none())
              << scope << " /" << p << "/ on \"" << raw << "\" at " << m.start();
          // Each entry is a group of alternatives: one word of the group is enough, but every
          // group must be met. With the groups {"if", "for"} and {"end"}, a line needs "end" and
          // either of the other two.
          for (const auto& need : req.words) {
            bool found_one = false;
            for (const auto& w : need) {
              found_one = found_one ||
                          line.find(w, static_cast<std::size_t>(m.start())) != std::string::npos;
            }
            EXPECT_TRUE(found_one) << scope << " /" << p << "/ on \"" << raw << "\" at "
                                   << m.start() << " lacks " << need.front();
          }
          from = m.start() + 1;
        }
      }
    }
  }
  // The check must have had something to check.
  EXPECT_GT(checked, 1000u);
  EXPECT_GT(matches, 1000u);
  EXPECT_GT(with_words, 1000u);
}

}  // namespace
}  // namespace brisklane::viewer
