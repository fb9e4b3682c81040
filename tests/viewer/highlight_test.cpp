/*
 * Checks how a document's text becomes coloured spans, each a byte range with a theme slot and
 * bold and italic flags. One test asks the theme alone which row a scope name gets; the language
 * tests highlight a small document and probe single bytes of the result. The others cover the
 * cases where highlighting gives nothing at all, agreement between threads, and agreement between
 * the tokenizer's two ways of searching. The syntax follows from the path, so the file names
 * passed in matter even though no such files exist.
 */
#include "viewer/highlight.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "viewer/syntax/tokenizer.hpp"
#include "viewer/syntax_set.hpp"

namespace brisklane::viewer {
namespace {

ViewerDocument doc(const char* path, std::string_view text) {
  return document_from_text(path, text);
}

// The span covering byte `at` of line `line`, or a span with slot 255.
HighlightSpan span_at(const Highlighting& h, std::size_t line, std::size_t at) {
  for (const auto& s : h.at(line)) {
    // Spans are half open: the byte at end belongs to the next span or to none.
    if (s.start <= at && at < s.end) return s;
  }
  // No check expects slot 255, so a byte without a span fails the comparison.
  return {0, 0, 255, false, false};
}

// The offset counts bytes in the line as displayed, after tabs have become spaces.
struct SlotCheck {
  std::size_t line, at;
  int slot;
  bool bold, italic;
};

// Highlights once and then probes each position, so the checks share one result and a failure
// names the path, line and byte.
void expect_slots(const char* path, std::string_view text, const std::vector<SlotCheck>& checks) {
  auto h = highlight_document(doc(path, text));
  ASSERT_TRUE(h.has_value()) << path;
  for (const auto& c : checks) {
    HighlightSpan s = span_at(*h, c.line, c.at);
    EXPECT_EQ(s.slot, c.slot) << path << " line " << c.line << " byte " << c.at;
    EXPECT_EQ(s.bold, c.bold) << path << " line " << c.line << " byte " << c.at;
    EXPECT_EQ(s.italic, c.italic) << path << " line " << c.line << " byte " << c.at;
  }
}

TEST(ViewerTheme, HasTheEighteenRowsAndTheLongestSelectorWins) {
  const ViewerTheme& t = viewer_theme();
  ASSERT_EQ(t.rows().size(), 18u);
  EXPECT_EQ(t.rows()[0].selectors,
            (std::vector<std::string>{"comment", "punctuation.definition.comment"}));
  struct Case {
    const char* scope;
    int slot;  // -1: no row matches
    bool bold, italic;
  };
  // A selector matches when it equals the scope or a prefix of it that ends at a dot. Among
  // several matches the longest decides: "keyword.operator.assignment.js" gets slot 5, while
  // "keyword.control.js" gets the 4 of a shorter selector.
  const Case cases[] = {
      {"comment.line.double-slash.js", 1, false, true},
      {"punctuation.definition.comment.c", 1, false, true},
      {"keyword.operator.assignment.js", 5, false, false},  // longer than "keyword"
      {"keyword.control.js", 4, false, false},
      {"storage.type.function.arrow.js", 4, false, false},
      {"variable.other.constant.js", 3, false, false},
      {"variable.parameter.js", 9, false, false},
      {"entity.name.function.js", 6, false, false},
      {"markup.heading.1.markdown", 6, true, false},
      {"markup.italic.markdown", 0, false, true},
      {"invalid.illegal.toml", 8, false, false},
      {"keywordish", -1, false, false},  // a prefix must end at a dot
      {"variable.other.readwrite.js", -1, false, false},
  };
  for (const auto& c : cases) {
    auto m = t.match(c.scope);
    // Slot 0 is a real answer, as markup.italic shows, so the table marks "no row" with -1 and the
    // theme returns an empty optional.
    if (c.slot < 0) {
      EXPECT_FALSE(m.has_value()) << c.scope;
      continue;
    }
    ASSERT_TRUE(m.has_value()) << c.scope;
    EXPECT_EQ(m->slot, c.slot) << c.scope;
    EXPECT_EQ(m->bold, c.bold) << c.scope;
    EXPECT_EQ(m->italic, c.italic) << c.scope;
  }
}

// The offsets point at const (0), f (6), = (8), the parameter a (11), => (14), foo (17), the
// inside of the string (25) and the semicolon (28).
TEST(HighlightDocument, JavaScriptInnermostMatchingScopeDecides) {
  // f is entity.name.function inside variable.other.constant: the inner one wins.
  expect_slots("x.js", "const f = (a) => foo(a, \"s\");\n",
               {{0, 0, 4, false, false},
                {0, 6, 6, false, false},
                {0, 8, 5, false, false},
                {0, 11, 9, false, false},
                {0, 14, 4, false, false},
                {0, 17, 6, false, false},
                {0, 25, 2, false, false},
                {0, 28, 0, false, false}});
}

TEST(HighlightDocument, CCommentsStringsAndWhitespace) {
  const std::string c =
      "/* one\n"
      "   two\n"
      "   three\n"
      "*/ int x;\n"
      "\t// note\n"
      "    \n"
      "\n"
      "const char* s = \"h\xC3\xA9llo\";\n";
  auto h = highlight_document(doc("f.c", c));
  ASSERT_TRUE(h.has_value());
  ASSERT_EQ(h->size(), 8u);
  // A block comment keeps its colour on all four lines it covers.
  for (std::size_t line = 0; line < 3; ++line) {
    // Without this check a line with no spans would pass the loop below unseen.
    ASSERT_FALSE((*h)[line].empty());
    for (const auto& s : (*h)[line]) EXPECT_TRUE(s.slot == 1 && s.italic) << "line " << line;
  }
  // The last line of the comment holds code as well: byte 0 is still in the comment, and byte 3
  // begins "int".
  EXPECT_EQ(span_at(*h, 3, 0).slot, 1);
  EXPECT_EQ(span_at(*h, 3, 3).slot, 4);
  // The tab becomes four columns: the comment starts at byte 4.
  ASSERT_FALSE((*h)[4].empty());
  EXPECT_EQ((*h)[4].front().start, 4u);
  EXPECT_EQ((*h)[4].front().slot, 1);
  EXPECT_TRUE((*h)[4].front().italic);
  EXPECT_TRUE((*h)[5].empty());  // only spaces
  EXPECT_TRUE((*h)[6].empty());  // blank
  // Offsets are bytes: the string holds a two-byte letter.
  const auto& line = (*h)[7];
  // The opening quote is byte 16. The quotes, four plain letters and one two-byte letter make 8
  // bytes, so the string ends at 24; counting characters would give 23.
  std::size_t string_start = 16, string_end = 24;
  std::vector<HighlightSpan> in_string;
  for (const auto& s : line) {
    // The string may be split into several spans, for instance at its quotes, so they are gathered
    // and only the outer edges are compared.
    if (s.start >= string_start && s.end <= string_end) in_string.push_back(s);
  }
  ASSERT_FALSE(in_string.empty());
  EXPECT_EQ(in_string.front().start, string_start);
  EXPECT_EQ(in_string.back().end, string_end);
  for (const auto& s : in_string) EXPECT_EQ(s.slot, 2);
  // Spans are in order and do not overlap, though gaps between them are allowed.
  for (std::size_t i = 1; i < line.size(); ++i) EXPECT_LE(line[i - 1].end, line[i].start);
}

TEST(HighlightDocument, MarkdownTomlAndYaml) {
  // Bold and italic text has slot 0 with only the style flag set, while a heading has both a
  // colour and bold.
  expect_slots("notes.md", "# Title here\nSome **bold** and *it* text.\n",
               {{0, 0, 6, true, false},
                {0, 5, 6, true, false},
                {1, 8, 0, true, false},
                {1, 19, 0, false, true}});
  expect_slots("Cargo.toml", "[server]\nname = \"x\" # c\nport = 80\n",
               {{0, 2, 7, false, false},
                {1, 0, 3, false, false},
                {1, 5, 5, false, false},
                {1, 8, 2, false, false},
                {1, 13, 1, false, true},
                {2, 7, 3, false, false}});
  expect_slots("ci.yaml", "key: value\nlist:\n  - true\ntext: |\n  some\n  more\nafter: 1\n",
               {{0, 0, 8, false, false},
                {2, 4, 3, false, false},
                {3, 6, 4, false, false},
                {4, 2, 2, false, false},
                {5, 2, 2, false, false},
                {6, 0, 8, false, false},
                {6, 7, 3, false, false}});
}

TEST(HighlightDocument, NothingForPlainTextOrUnknownSyntax) {
  EXPECT_FALSE(highlight_document(doc("notes.txt", "int x;\n")).has_value());
  EXPECT_FALSE(highlight_document(doc("noext", "int x;\n")).has_value());
}

TEST(HighlightDocument, LimitsOfSizeAndLines) {
  ViewerDocument d = doc("x.toml", "a = 1\n");
  // The byte limit is judged by this field, so setting it by hand tests the edge without a huge
  // text. The limit itself still passes.
  d.size = kHighlightMaxBytes;
  EXPECT_TRUE(highlight_document(d).has_value());
  d.size = kHighlightMaxBytes + 1;
  EXPECT_FALSE(highlight_document(d).has_value());

  // N line breaks make N empty lines, exactly the number allowed.
  ViewerDocument many = doc("x.toml", std::string(kHighlightMaxLines, '\n'));
  ASSERT_EQ(many.lines.size(), kHighlightMaxLines);
  auto h = highlight_document(many);
  ASSERT_TRUE(h.has_value());
  EXPECT_EQ(h->size(), kHighlightMaxLines);
  // Both lists grow together so that they stay the same length; the document is then one line over
  // the limit.
  many.lines.emplace_back();
  many.display_lines.emplace_back();
  EXPECT_FALSE(highlight_document(many).has_value());
}

TEST(HighlightDocument, ALineThatHitsTheSearchLimitsLeavesTheDocumentPlain) {
  // The loader returns this one grammar whatever scope is asked for. On a run of a's before "!",
  // the three a* can share out the run in a huge number of ways, and each fails because [^a!]
  // accepts neither character.
  syntax::Registry registry([](std::string_view) -> std::optional<std::string> {
    return R"({"scopeName": "source.slow", "patterns": [{"match": "a*a*a*[^a!]", "name": "x"}]})";
  });
  const syntax::Grammar* g = registry.grammar("source.slow");
  ASSERT_NE(g, nullptr);
  std::string text;
  // 1,999 letters and the "!" make 2,000 columns, the longest line shown uncut. An added ellipsis
  // would give [^a!] something to match.
  for (int i = 0; i < 50; ++i) text += std::string(1999, 'a') + "!\n";
  // The grammar is passed in directly, since no shipped syntax is wanted here. The result is
  // nothing at all, not a partly coloured document.
  EXPECT_FALSE(highlight_document(doc("x.slow", text), *g).has_value());
}

TEST(HighlightDocument, ThreadsColouringTheSameDocumentsAgree) {
  std::string cpp, js, md;
  for (int i = 0; i < 40; ++i) {
    cpp += "template <class T> struct S" + std::to_string(i) + " { /* c */ T v = 0x" +
           std::to_string(i) + "; std::string s = \"q\"; };\n";
    js +=
        "export const f" + std::to_string(i) + " = async (a, b) => { return `t${a}` + b; }; // c\n";
    md += "## Part " + std::to_string(i) + "\n\n> quote *it*\n\n```js\nlet x = 1;\n```\n";
  }
  const std::vector<ViewerDocument> docs = {doc("a.cpp", cpp), doc("b.js", js), doc("c.md", md)};
  // Results computed on one thread first serve as the reference for the others.
  std::vector<Highlighting> expected;
  for (const auto& d : docs) {
    auto h = highlight_document(d);
    ASSERT_TRUE(h.has_value());
    expected.push_back(*h);
  }
  // Sized before the threads start, so the outer vector never moves; each thread appends only to
  // its own entry and needs no lock.
  std::vector<std::vector<std::optional<Highlighting>>> got(8);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    // t is captured by value because the loop goes on changing it. Each thread starts at a
    // different document, thread 1 taking 1, 2, 0, so different grammars are in use at the same
    // moment.
    threads.emplace_back([&, t] {
      for (std::size_t k = 0; k < docs.size(); ++k)
        got[t].push_back(highlight_document(docs[(k + t) % docs.size()]));
    });
  }
  // The results may be read only after every thread has been joined.
  for (auto& th : threads) th.join();
  for (int t = 0; t < 8; ++t) {
    for (std::size_t k = 0; k < docs.size(); ++k) {
      ASSERT_TRUE(got[t][k].has_value());
      // Uses the same rotation as the threads, so result k of thread t meets the document it was
      // made from.
      EXPECT_EQ(*got[t][k], expected[(k + t) % docs.size()]) << "thread " << t << " document " << k;
    }
  }
}

// Short lines search a rule's patterns together and long ones pattern by
// pattern; real grammars (with injections, back-references and \G) must give
// the same tokens either way.
TEST(HighlightDocument, JointAndSingleSearchesGiveTheSameTokens) {
  const std::vector<std::pair<const char*, std::string>> sources = {
      {"source.cpp",
       "#include <vector>\n#define MAX(a, b) ((a) > (b) ? (a) : (b))\n"
       "template <class T> struct S : Base<T> { /* c */ T v = 0x1f; };\n"
       "static_assert(sizeof(int) == 4, \"int\");\nauto s = R\"x(raw )\" text)x\";\n"
       "int main() { for (auto& e : v) { if (e) return f(e, 'c'); } } // done\n"},
      {"source.js",
       "export const f = async (a, b) => { return `t${a + `n${b}`}` + b; };\n"
       "const re = /a[b/]c/gi; class K extends B { #p = 1; get x() { return this.#p; } }\n"},
      {"text.html.markdown",
       "# Title *it*\n\n> quote `code`\n\n```cpp\nint x = 1;\n```\n\n- item [link](http://x)\n"},
      {"text.html.basic",
       "<!DOCTYPE html>\n<html><head><style>a { color: red; }</style>\n"
       "<script>let x = '<b>';</script></head><body class=\"c\">&amp; text</body></html>\n"},
      {"source.shell",
       "#!/bin/sh\ncat <<EOF\n$HOME ${x:-y}\nEOF\nfor f in *.c; do echo \"$f\" | sed 's/a/b/'; "
       "done\n"},
  };
  for (const auto& [scope, text] : sources) {
    const syntax::Grammar* g = syntax_set().registry().grammar(scope);
    ASSERT_NE(g, nullptr) << scope;
    syntax::Tokenizer joint(*g);
    // The 0 makes this tokenizer search pattern by pattern. Both objects live for the whole text
    // because they carry open rules, such as a heredoc or a fenced block, from line to line.
    syntax::Tokenizer single(*g, 0);
    std::vector<syntax::Token> a, b;
    std::size_t line = 0;
    for (std::size_t at = 0; at < text.size(); ++line) {
      // Each source must end in a newline. Otherwise nl would be npos, at would wrap to 0 and the
      // loop would never end.
      const std::size_t nl = text.find('\n', at);
      const std::string_view l(text.data() + at, nl - at);
      at = nl + 1;
      ASSERT_TRUE(joint.tokenize_line(l, a).ok());
      ASSERT_TRUE(single.tokenize_line(l, b).ok());
      // Must hold before the loop below, which uses one index for both lists.
      ASSERT_EQ(a.size(), b.size()) << scope << " line " << line;
      for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].start, b[i].start) << scope << " line " << line;
        EXPECT_EQ(a[i].end, b[i].end) << scope << " line " << line;
        // Compares the scope names, not the pointers, as the two tokenizers need not share the
        // objects behind them.
        EXPECT_EQ(a[i].scopes->names(), b[i].scopes->names()) << scope << " line " << line;
      }
    }
  }
}

}  // namespace
}  // namespace brisklane::viewer
