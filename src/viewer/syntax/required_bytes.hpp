#pragma once
// Bytes (and words) that every match of a pattern must read at or after where
// the match starts, found from the pattern's text alone. A rule's patterns are searched
// together, and Oniguruma prepares every member at every search; a member
// that needs a byte the rest of the line lacks can be left out beforehand.

#include <bitset>
#include <string>
#include <string_view>
#include <vector>

namespace brisklane::viewer::syntax {

using ByteSet = std::bitset<256>;

// Words of which every match must contain at least one, at or after where
// it starts: a run of literal characters, or one word of each alternative
// (keyword lists). Sorted, each of two bytes or more.
using WordNeed = std::vector<std::string>;

struct Requirements {
  // The bytes each match needs: literal characters outside classes,
  // optional parts, negative and backward look-arounds; the common part of
  // alternatives.
  ByteSet bytes;
  std::vector<WordNeed> words;
};
// Both read in one pass under the same rules. Empty (no claim) where the
// reading is unsure: case-folding or extended options, subexpression calls,
// conditionals, escapes it does not know, or a pattern it cannot parse.
Requirements requirements(std::string_view pattern);
// The bytes of a set, in order.
std::vector<unsigned char> byte_list(const ByteSet& set);

// The bytes that occur in `text` from `from` on.
class ByteLastSeen {
 public:
  explicit ByteLastSeen(std::string_view text);
  ByteSet present_from(int from) const;
  bool seen_from(unsigned char byte, int from) const { return last_[byte] >= from; }

 private:
  int last_[256];
};

}  // namespace brisklane::viewer::syntax
