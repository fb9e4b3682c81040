/*
 * Tests the palette's fuzzy matcher and the UTF-8 and case functions under it. Fixed cases give
 * exact scores and positions, and a plain second matcher is compared with fuzzy_score on random
 * text. A matched character earns 9 at a word start and 1 elsewhere; one adjacent to the match
 * before it earns 5 more, and otherwise the gap is taken off, up to 5. The start position is taken
 * off as well, up to 10.
 */
#include "app/palette/fuzzy.hpp"

#include "base/utf8.hpp"

#include <gtest/gtest.h>

#include <random>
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
  // In the first case N at 5 and T at 9 earn 9 each, less 3 for the gap and 5 for the start: 10.
  // In "Next Tab" the t at 8 is passed over for the word start at 10, so the gap is 4 and the
  // score 9.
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
  // Characters must occur in query order and each label character serves once: "nt" has no n after
  // its t, and "Tab" has no second b.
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
  // The bytes E3 80 80 are U+3000, the ideographic space, so white space beyond ASCII counts as
  // blank too.
  for (const char* q : {"", "   ", "\t\xE3\x80\x80"}) {
    auto m = fuzzy_score(q, "Tab: New Tab");
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->score, 0);
    EXPECT_TRUE(m->positions.empty());
  }
}

TEST(FuzzyScore, InvalidUtf8IsScoredNotTrusted) {
  // Each bad byte takes up one position, which puts the a at 2.
  auto m = fuzzy_score("a",
                       "\xFF\xFE"
                       "a");
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(m->positions, (std::vector<std::uint32_t>{2}));
  EXPECT_FALSE(fuzzy_score("\xC3", "abc").has_value());
}

TEST(Utf8, RoundTripsAndReplacesBadBytes) {
  const std::string text = "a\xC3\xA9\xE2\x80\x94\xF0\x9F\x98\x80";
  EXPECT_EQ(base::decode_utf8(text), (std::u32string{U'a', U'\u00E9', U'\u2014', U'\U0001F600'}));
  EXPECT_EQ(base::encode_utf8(base::decode_utf8(text)), text);
  // C3 opens a two-byte sequence, but "(" can't continue it. Only C3 is replaced, and "(" is kept
  // as a character of its own.
  EXPECT_EQ(base::decode_utf8("\xC3("), (std::u32string{U'\uFFFD', U'('}));
  // These bytes would spell U+D800. They are replaced one by one, which gives three characters and
  // not one.
  EXPECT_EQ(base::decode_utf8("\xED\xA0\x80"), std::u32string(3, U'\uFFFD'));  // a surrogate
}

TEST(CaseProperties, FollowUnicodeAboveAscii) {
  EXPECT_TRUE(is_upper_case(U'Q'));
  EXPECT_FALSE(is_upper_case(U'q'));
  EXPECT_TRUE(is_upper_case(U'\u00C9'));  // É
  // This numeral and the ordinal below are not in the letter categories Lu and Ll; they count
  // through Unicode's wider Uppercase and Lowercase properties.
  EXPECT_TRUE(is_upper_case(U'\u2160'));  // Roman numeral one
  EXPECT_TRUE(is_lower_case(U'\u00E9'));
  EXPECT_TRUE(is_lower_case(U'\u00AA'));  // feminine ordinal
  EXPECT_FALSE(is_lower_case(U'1'));
  EXPECT_EQ(simple_lower(U'\u00C9'), U'\u00E9');
  EXPECT_EQ(full_lower(U'\u0130'), (std::u32string{U'i', U'\u0307'}));
  EXPECT_EQ(simple_lower(U'\u0130'), U'i');
}

// The matcher as plainly written: every start scans forward from scratch.
std::optional<FuzzyMatch> reference_score(std::string_view query, std::string_view label) {
  std::u32string q;
  for (char32_t c : base::decode_utf8(query)) {
    // The query is lowered in full, which can turn one character into two. The label uses
    // simple_lower, one for one, so that an index into it stays a valid position for highlighting.
    if (!base::is_unicode_space(c)) q += full_lower(c);
  }
  // Also guards q[0] below.
  if (q.empty()) return FuzzyMatch{};
  const std::u32string l = base::decode_utf8(label);
  const std::size_t n = l.size();
  auto sep = [](char32_t c) {
    return std::u32string_view(U" -./:\\_").find(c) != std::u32string_view::npos;
  };
  auto word = [&](std::size_t p) {
    // The test for 0 must come first, because the other two read l[p - 1].
    return p == 0 || sep(l[p - 1]) || (is_upper_case(l[p]) && is_lower_case(l[p - 1]));
  };
  auto h = [&](std::size_t p) { return simple_lower(l[p]); };
  std::optional<FuzzyMatch> best;
  for (std::size_t s = 0; s < n; ++s) {
    if (h(s) != q[0]) continue;
    std::vector<std::uint32_t> pos = {static_cast<std::uint32_t>(s)};
    std::size_t prev = s;
    bool ok = true;
    for (std::size_t i = 1; i < q.size() && ok; ++i) {
      std::size_t j = prev + 1;
      while (j < n && h(j) != q[i]) ++j;
      if (j >= n) {
        ok = false;
        break;
      }
      std::size_t taken = j;
      // The nearest hit j is kept if it is adjacent. Otherwise the first word start holding the
      // same letter wins, however far off, and j is only the fallback.
      if (j != prev + 1) {
        for (std::size_t k = prev + 1; k < n; ++k) {
          if (h(k) == q[i] && word(k)) {
            taken = k;
            break;
          }
        }
      }
      pos.push_back(static_cast<std::uint32_t>(taken));
      prev = taken;
    }
    // No earlier choice is tried again. For "abc" in "axbc b" the b at 5 is taken over the one at
    // 2, no c follows, and this start is dropped.
    if (!ok) continue;
    int score = 0;
    for (std::size_t i = 0; i < pos.size(); ++i) {
      score += word(pos[i]) ? 9 : 1;
      if (i > 0) {
        const int gap = static_cast<int>(pos[i] - pos[i - 1]) - 1;
        score += gap == 0 ? 5 : -std::min(gap, 5);
      }
    }
    score -= static_cast<int>(std::min<std::size_t>(s, 10));
    // Only a higher score replaces the best, so the earliest start wins a tie.
    if (!best || score > best->score) best = FuzzyMatch{score, pos};
  }
  return best;
}

TEST(FuzzyScore, AgreesWithThePlainFormOnRandomText) {
  // The fixed seed gives the same texts on every run. The small alphabet, with both cases and
  // several separators, makes matches, word starts and ties frequent; either text may be empty.
  std::mt19937 rng(20261216);
  const std::string alphabet = "abAB -_:/cC";
  auto random_text = [&](std::size_t max_len) {
    std::string t;
    const std::size_t len = rng() % (max_len + 1);
    for (std::size_t i = 0; i < len; ++i) t += alphabet[rng() % alphabet.size()];
    return t;
  };
  for (int i = 0; i < 20000; ++i) {
    const std::string label = random_text(24);
    const std::string query = random_text(4);
    EXPECT_EQ(fuzzy_score(query, label), reference_score(query, label))
        << "query '" << query << "' label '" << label << "'";
  }
}

}  // namespace
}  // namespace brisklane::app
