#include "viewer/syntax/required_bytes.hpp"

#include <gtest/gtest.h>

#include <string>

namespace brisklane::viewer::syntax {
namespace {

std::string bytes_of(const ByteSet& set) {
  std::string out;
  for (unsigned char b : byte_list(set)) out.push_back(static_cast<char>(b));
  return out;
}

TEST(RequiredBytes, ReadsWhatEveryMatchMustContain) {
  struct Case {
    const char* pattern;
    const char* needs;  // in byte order; empty for no claim
  };
  const Case cases[] = {
      {"template", "aelmpt"},
      {"\\bint\\b", "int"},
      // Optional parts and repeats that may be absent claim nothing.
      {"a?b", "b"},
      {"ab*c+", "ac"},
      {"a{0,3}b{2}c{,4}d{1,}", "bd"},
      {"a++b*+c", "ac"},
      {"a+?b", "b"},  // a lazy mark is read as a maybe
      // A lower bound above the upper one repeats between the two, lazily.
      {"a{1,0}b", "b"},
      {"a{2,1}b", "ab"},
      {"(?:xy)?z", "z"},
      // Alternatives: only what all of them need.
      {"foo|bar", ""},
      {"(?:food|good)!", "!do"},
      {"a(?:b|)c", "ac"},
      // Look-ahead reads at or after the match; look-behind may read before it.
      {"(?=abc)x", "abcx"},
      {"(?!abc)x", "x"},
      {"(?<=abc)x", "x"},
      {"(?<!q)x", "x"},
      // Classes, escapes, groups.
      {"[abc]d", "d"},
      {"[]x]y", "y"},
      {"[[:alpha:]\\]]z", "z"},
      {"\\.\\(\\ ", " (."},
      {"\\t\\n", "\t\n"},
      {"\\x41B\\u00e9C\\p{Alpha}D", "BCD"},
      {"(a)\\1b\\k<n>\\g<1>c", "abc"},
      {"(?<n>ab)(?#note)z", "abz"},
      {"(?m:.a)", "a"},
      {"\xC3\xA9x", "x\xA9\xC3"},
      {"\xC3\xA9?x", "x"},
      // What changes the meaning of a literal, or is not followed: no claim.
      {"(?i)abc", ""},
      {"(?i:a)b", ""},
      {"(?x) a b", ""},
      {"(?(1)a|b)c", ""},
      {"(?~ab)c", ""},
      {"\\qz", ""},
      {"a(", ""},
      {"a)", ""},
      {"*a", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(bytes_of(requirements(c.pattern).bytes), c.needs) << c.pattern;
  }
}

std::string words_of(const std::vector<WordNeed>& needs) {
  std::string out;
  for (const auto& need : needs) {
    if (!out.empty()) out += " & ";
    for (std::size_t k = 0; k < need.size(); ++k) out += (k ? "|" : "") + need[k];
  }
  return out;
}

TEST(RequiredBytes, ReadsTheWordsEveryMatchMustContainOneOf) {
  struct Case {
    const char* pattern;
    const char* words;  // needs joined by " & ", the words of one need by "|"
  };
  const Case cases[] = {
      {"template", "template"},
      {"\\b(?:if|else|while)\\b", "else|if|while"},
      {"(?<!\\w)(?:co_return|co_await)(?!\\w)\\s*\\(", "co_await|co_return"},
      // Runs of literals around other parts, groups and escapes.
      {"(struct)\\s+(\\w+)", "struct"},
      {"ab\\.cd[xy]ef", "ab.cd & ef"},
      {"(?:ab)(?:cd)", "abcd"},
      {"(?:ab)+c", "ab"},
      {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
      // Alternatives: one need of each, joined; none when one has none.
      {"(?:\\s+|/\\*.*?\\*/)*\\b(?:new|delete)\\b|operator\\b", "delete|new|operator"},
      {"(?:\\s+foo|bar\\d)x", "bar|foo"},
      {"(?:foo|\\w+)x", ""},
      {"(?:foo|)x", ""},
      // A look-ahead's words count, but do not join the run beside it.
      {"(?=ab)cd", "ab & cd"},
      // Optional or backward parts, and single bytes, make no word.
      {"(?:abc)?d", ""},
      {"ab*c", ""},
      {"a{1,0}bc", "bc"},
      {"(?<=abc)de", "de"},
      {"(?!abc)de", "de"},
      {"x(?i:abc)", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(words_of(requirements(c.pattern).words), c.words) << c.pattern;
  }
}

TEST(RequiredBytes, LastSeenTellsWhatRemainsFromAPosition) {
  ByteLastSeen seen("abca\n");
  EXPECT_EQ(bytes_of(seen.present_from(0)), "\nabc");
  EXPECT_EQ(bytes_of(seen.present_from(2)), "\nac");
  EXPECT_TRUE(seen.seen_from('a', 3));
  EXPECT_FALSE(seen.seen_from('b', 2));
  EXPECT_EQ(bytes_of(seen.present_from(5)), "");
}

}  // namespace
}  // namespace brisklane::viewer::syntax
