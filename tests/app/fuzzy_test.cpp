#include "app/fuzzy.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brisklane::app {
namespace {

struct Case {
  const char* query;
  const char* label;
  int score;
  std::vector<std::uint32_t> positions;
};

TEST(FuzzyScore, ScoresAndPositions) {
  const std::vector<Case> cases = {
      {"nt", "Tab: New Tab", 10, {5, 9}},
      {"nt", "Tab: Next Tab", 9, {5, 10}},
      {"newtab", "Tab: New Tab", 36, {5, 6, 7, 9, 10, 11}},
      {"split", "Pane: Split Right", 27, {6, 7, 8, 9, 10}},
      // The start at 0 (17) beats the start at 5 (14).
      {"gcc", "Git: Git Control Center (Dashboard)", 17, {0, 9, 17}},
      // Case folds both ways; white space in the query is ignored.
      {"NT", "Tab: New Tab", 10, {5, 9}},
      {"new tab", "Tab: New Tab", 36, {5, 6, 7, 9, 10, 11}},
      {" n\tT ", "Tab: New Tab", 10, {5, 9}},
      {"nT", "tab: new tab", 10, {5, 9}},
      // A lower-to-upper change is a word start.
      {"b", "fooBar", 6, {3}},
      // Adjacent characters after a word start: 9 + (1 + 5) + (1 + 5).
      {"tab", "Tab", 21, {0, 1, 2}},
      // Gaps cost at most 5; a late start at most 10.
      {"ab", "a-------------b", 9 + 9 - 5, {0, 14}},
      {"z", "abcdefghijklmnopz", 1 - 10, {16}},
      // Positions count characters, not bytes.
      {"x",
       "\xC3\x9C"
       "ber: X",
       9 - 6,
       {6}},
      // The label's U+0130 folds to 'i' one for one.
      {"i", "\xC4\xB0stanbul", 9, {0}},
  };
  for (const Case& c : cases) {
    auto m = fuzzy_score(c.query, c.label);
    ASSERT_TRUE(m.has_value()) << c.query << " / " << c.label;
    EXPECT_EQ(m->score, c.score) << c.query << " / " << c.label;
    EXPECT_EQ(m->positions, c.positions) << c.query << " / " << c.label;
  }
}

TEST(FuzzyScore, PrefersAWordStartOverTheNearestLetter) {
  // "ob" in "o-xbar_bar" takes the word-start b at 7 over the nearer b at 3.
  auto m = fuzzy_score("ob", "o-xbar_bar");
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(m->positions, (std::vector<std::uint32_t>{0, 7}));
  // An adjacent letter is always taken, word start or not.
  m = fuzzy_score("ob", "obar_bar");
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(m->positions, (std::vector<std::uint32_t>{0, 1}));
}

TEST(FuzzyScore, NoMatch) {
  for (auto [q, l] : std::vector<std::pair<const char*, const char*>>{
           {"x", "Tab: New Tab"},
           {"tn", "nt"},
           {"tabb", "Tab"},
           {"a", ""},
           // The query's U+0130 lowers to "i" plus a combining dot the label lacks.
           {"\xC4\xB0", "istanbul"}}) {
    EXPECT_FALSE(fuzzy_score(q, l).has_value()) << q << " / " << l;
  }
}

TEST(FuzzyScore, BlankQueryMatchesEverythingWithNoPositions) {
  for (const char* q : {"", "   ", "\t\xE3\x80\x80"}) {
    auto m = fuzzy_score(q, "Tab: New Tab");
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->score, 0);
    EXPECT_TRUE(m->positions.empty());
  }
}

TEST(FuzzyScore, InvalidUtf8IsScoredNotTrusted) {
  auto m = fuzzy_score("a",
                       "\xFF\xFE"
                       "a");
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(m->positions, (std::vector<std::uint32_t>{2}));
  EXPECT_FALSE(fuzzy_score("\xC3", "abc").has_value());
}

TEST(Utf8, RoundTripsAndReplacesBadBytes) {
  const std::string text = "a\xC3\xA9\xE2\x80\x94\xF0\x9F\x98\x80";
  EXPECT_EQ(decode_utf8(text), (std::u32string{U'a', U'\u00E9', U'\u2014', U'\U0001F600'}));
  EXPECT_EQ(encode_utf8(decode_utf8(text)), text);
  EXPECT_EQ(decode_utf8("\xC3("), (std::u32string{U'\uFFFD', U'('}));
  EXPECT_EQ(decode_utf8("\xED\xA0\x80"), std::u32string(3, U'\uFFFD'));  // a surrogate
}

TEST(CaseProperties, FollowUnicodeAboveAscii) {
  EXPECT_TRUE(is_upper_case(U'Q'));
  EXPECT_FALSE(is_upper_case(U'q'));
  EXPECT_TRUE(is_upper_case(U'\u00C9'));  // É
  EXPECT_TRUE(is_upper_case(U'\u2160'));  // Roman numeral one
  EXPECT_TRUE(is_lower_case(U'\u00E9'));
  EXPECT_TRUE(is_lower_case(U'\u00AA'));  // feminine ordinal
  EXPECT_FALSE(is_lower_case(U'1'));
  EXPECT_EQ(simple_lower(U'\u00C9'), U'\u00E9');
  EXPECT_EQ(full_lower(U'\u0130'), (std::u32string{U'i', U'\u0307'}));
  EXPECT_EQ(simple_lower(U'\u0130'), U'i');
}

}  // namespace
}  // namespace brisklane::app
