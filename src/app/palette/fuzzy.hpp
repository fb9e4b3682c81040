#pragma once
// The palette's fuzzy matcher and the few Unicode helpers it and the key map
// share. Characters are Unicode scalar values; positions count characters.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brisklane::app {

struct FuzzyMatch {
  std::int32_t score = 0;
  std::vector<std::uint32_t> positions;  // character indices into the label
  friend bool operator==(const FuzzyMatch&, const FuzzyMatch&) = default;
};

// Scores `query` against `label`: every non-white-space query character must
// appear in the label in order (case-insensitively). Word starts and adjacent
// characters score higher, gaps and a late first character lower. A query of
// white space only matches with score 0 and no positions.
std::optional<FuzzyMatch> fuzzy_score(std::string_view query, std::string_view label);

bool is_upper_case(char32_t c);  // 'A'-'Z', or from U+00C0 the Uppercase property
bool is_lower_case(char32_t c);  // 'a'-'z', or from U+00AA the Lowercase property

// The full lower-case mapping (U+0130 becomes two characters).
std::u32string full_lower(char32_t c);
// The first character of the lower-case mapping, or `c` itself.
char32_t simple_lower(char32_t c);

}  // namespace brisklane::app
