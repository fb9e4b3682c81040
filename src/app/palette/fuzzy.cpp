/*
 * Matches a query against a label as a case-blind subsequence and scores the best placement it
 * finds. fuzzy_score folds both texts, drops labels that fail a linear test, builds tables of the
 * next hit for each later query character, then tries one greedy placement from each possible
 * start. The case helpers serve the folding and the word-start test, using utf8proc's data plus
 * the two range tables here.
 */
#include "app/palette/fuzzy.hpp"

#include "base/utf8.hpp"

#include <utf8proc.h>

#include <algorithm>
#include <utility>

namespace brisklane::app {

namespace {

struct Range {
  char32_t first;
  char32_t last;
};

// Characters with the Uppercase / Lowercase property outside the Lu / Ll
// categories (Roman numerals, circled letters, modifier letters ...).
constexpr Range kOtherUppercase[] = {
    {0x2160, 0x216F}, {0x24B6, 0x24CF}, {0x1F130, 0x1F149}, {0x1F150, 0x1F169}, {0x1F170, 0x1F189},
};
constexpr Range kOtherLowercase[] = {
    {0x00AA, 0x00AA},   {0x00BA, 0x00BA},   {0x02B0, 0x02B8},   {0x02C0, 0x02C1},
    {0x02E0, 0x02E4},   {0x0345, 0x0345},   {0x037A, 0x037A},   {0x10FC, 0x10FC},
    {0x1D2C, 0x1D6A},   {0x1D78, 0x1D78},   {0x1D9B, 0x1DBF},   {0x2071, 0x2071},
    {0x207F, 0x207F},   {0x2090, 0x209C},   {0x2170, 0x217F},   {0x24D0, 0x24E9},
    {0x2C7C, 0x2C7D},   {0xA69C, 0xA69D},   {0xA770, 0xA770},   {0xA7F2, 0xA7F4},
    {0xA7F8, 0xA7F9},   {0xAB5C, 0xAB5F},   {0xAB69, 0xAB69},   {0x10780, 0x10780},
    {0x10783, 0x10785}, {0x10787, 0x107B0}, {0x107B2, 0x107BA}, {0x1E030, 0x1E06D},
};

template <std::size_t N>
bool in_ranges(const Range (&ranges)[N], char32_t c) {
  return std::any_of(std::begin(ranges), std::end(ranges),
                     [c](const Range& r) { return r.first <= c && c <= r.last; });
}

bool is_separator(char32_t c) {
  switch (c) {
    case U' ':
    case U'-':
    case U'.':
    case U'/':
    case U':':
    case U'\\':
    case U'_':
      return true;
    default:
      return false;
  }
}

// For example, "gt" on "Go to Tab" takes positions 0 and 3, both word starts: 9 + 9, less 2 for
// the gap, gives 16. "go" gives 9 + 1 + 5 = 15.
constexpr std::int32_t kWordStartBonus = 9;
constexpr std::int32_t kCharBonus = 1;
constexpr std::int32_t kAdjacentBonus = 5;
constexpr std::uint32_t kMaxGapPenalty = 5;
constexpr std::uint32_t kMaxStartPenalty = 10;

}  // namespace

bool is_upper_case(char32_t c) {
  // Below U+00C0 only A to Z counts, which settles ASCII without a library call. Values past
  // U+10FFFF are turned away before the lookup.
  if (c < 0xC0) return c >= U'A' && c <= U'Z';
  if (c > 0x10FFFF) return false;
  return utf8proc_category(static_cast<utf8proc_int32_t>(c)) == UTF8PROC_CATEGORY_LU ||
         in_ranges(kOtherUppercase, c);
}

bool is_lower_case(char32_t c) {
  if (c < 0xAA) return c >= U'a' && c <= U'z';
  if (c > 0x10FFFF) return false;
  return utf8proc_category(static_cast<utf8proc_int32_t>(c)) == UTF8PROC_CATEGORY_LL ||
         in_ranges(kOtherLowercase, c);
}

char32_t simple_lower(char32_t c) {
  if (c > 0x10FFFF) return c;
  return static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(c)));
}

std::u32string full_lower(char32_t c) {
  // The one unconditional lower-case mapping longer than one character.
  if (c == 0x0130) return std::u32string{U'i', U'\u0307'};
  return std::u32string(1, simple_lower(c));
}

std::optional<FuzzyMatch> fuzzy_score(std::string_view query, std::string_view label) {
  // White space is dropped from the query, so "new tab" and "newtab" search alike.
  std::u32string q;
  for (char32_t c : base::decode_utf8(query)) {
    if (!base::is_unicode_space(c)) q += full_lower(c);
  }
  if (q.empty()) return FuzzyMatch{};

  const std::u32string l = base::decode_utf8(label);
  const std::size_t n = l.size();
  // The label is folded one character to one, so an index into h is also an index into l and the
  // returned positions fit the original label.
  std::u32string h(n, U'\0');
  std::vector<bool> word_start(n, false);
  for (std::size_t p = 0; p < n; ++p) {
    h[p] = simple_lower(l[p]);
    // Judged on the unfolded label, since capitals mark words: T in "newTab" is a start, S in
    // "HTTPServer" is not, as a capital precedes it.
    word_start[p] =
        p == 0 || is_separator(l[p - 1]) || (is_upper_case(l[p]) && is_lower_case(l[p - 1]));
  }

  // Most labels fail: a query that is no subsequence of the label matches
  // from no start.
  {
    std::size_t qi = 0;
    for (std::size_t p = 0; p < n && qi < q.size(); ++p) {
      if (h[p] == q[qi]) ++qi;
    }
    if (qi < q.size()) return std::nullopt;
  }

  // For each query character after the first, the next position at or after
  // p holding it, and the next such position that is a word start (n: none).
  // Each start then costs one step per query character, so a long label from
  // program output (a pane title) costs linear time, not quadratic.
  const std::size_t m = q.size();
  // Each row has n + 1 entries, the last holding n for none, so looking up prev + 1 stays in range
  // when prev is the label's last character. q is not empty here, so m - 1 does not wrap.
  const std::size_t stride = n + 1;
  std::vector<std::uint32_t> next_any((m - 1) * stride);
  std::vector<std::uint32_t> next_word((m - 1) * stride);
  for (std::size_t qi = 1; qi < m; ++qi) {
    std::uint32_t* any = next_any.data() + (qi - 1) * stride;
    std::uint32_t* word = next_word.data() + (qi - 1) * stride;
    any[n] = word[n] = static_cast<std::uint32_t>(n);
    // Filled from the end, as each entry falls back on the one to its right.
    for (std::size_t p = n; p-- > 0;) {
      const bool hit = h[p] == q[qi];
      any[p] = hit ? static_cast<std::uint32_t>(p) : any[p + 1];
      word[p] = hit && word_start[p] ? static_cast<std::uint32_t>(p) : word[p + 1];
    }
  }

  std::optional<FuzzyMatch> best;
  std::vector<std::uint32_t> positions;
  for (std::size_t s = 0; s < n; ++s) {
    if (h[s] != q[0]) continue;
    positions.assign(1, static_cast<std::uint32_t>(s));
    std::size_t prev = s;
    bool matched = true;
    for (std::size_t qi = 1; qi < m; ++qi) {
      const std::size_t j = next_any[(qi - 1) * stride + prev + 1];
      if (j >= n) {
        matched = false;
        break;
      }
      std::size_t taken = j;
      // An adjacent hit is taken at once; otherwise a later word start is preferred to a nearer
      // hit inside a word.
      if (j != prev + 1) {
        const std::size_t k = next_word[(qi - 1) * stride + j];
        if (k < n) taken = k;
      }
      positions.push_back(static_cast<std::uint32_t>(taken));
      prev = taken;
    }
    if (!matched) continue;

    std::int32_t score = 0;
    for (std::size_t i = 0; i < positions.size(); ++i) {
      score += word_start[positions[i]] ? kWordStartBonus : kCharBonus;
      if (i == 0) continue;
      const std::uint32_t gap = positions[i] - positions[i - 1] - 1;
      if (gap == 0) {
        score += kAdjacentBonus;
      } else {
        score -= static_cast<std::int32_t>(std::min(gap, kMaxGapPenalty));
      }
    }
    score -= static_cast<std::int32_t>(std::min<std::size_t>(s, kMaxStartPenalty));
    // Strictly greater, so the earliest start wins a tie.
    if (!best || score > best->score) best = FuzzyMatch{score, positions};
  }
  return best;
}

}  // namespace brisklane::app
