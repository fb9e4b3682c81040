#include "viewer/syntax/required_bytes.hpp"

#include <cctype>
#include <cstddef>

namespace brisklane::viewer::syntax {
namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
bool is_alpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A recursive reading of the pattern. Every doubt ends it with no claim:
// a byte wrongly claimed would hide a match.
class Reader {
 public:
  explicit Reader(std::string_view s) : s_(s) {}

  ByteSet read() {
    ByteSet r = alternatives();
    if (failed_ || i_ != s_.size()) return {};
    return r;
  }

 private:
  static constexpr int kMaxDepth = 200;

  std::string_view s_;
  std::size_t i_ = 0;
  int depth_ = 0;
  bool failed_ = false;

  bool more() const { return !failed_ && i_ < s_.size(); }
  char at(std::size_t k = 0) const { return i_ + k < s_.size() ? s_[i_ + k] : '\0'; }
  ByteSet fail() {
    failed_ = true;
    return {};
  }

  ByteSet alternatives() {
    ByteSet common = sequence();
    while (more() && at() == '|') {
      ++i_;
      common &= sequence();
    }
    return common;
  }

  ByteSet sequence() {
    ByteSet all;
    while (more() && at() != '|' && at() != ')') {
      ByteSet one = atom();
      if (failed_) return {};
      if (!repeated_maybe_never()) all |= one;
    }
    return all;
  }

  // Length of a {n,m} interval starting here, 0 when the brace is literal.
  std::size_t interval_length(std::size_t from, bool& may_be_zero) const {
    std::size_t j = from + 1;
    std::size_t low_digits = 0, high_digits = 0;
    bool low_zero = true, high_zero = true;
    while (j < s_.size() && is_digit(s_[j])) {
      if (s_[j] != '0') low_zero = false;
      ++j;
      ++low_digits;
    }
    bool comma = j < s_.size() && s_[j] == ',';
    if (comma) {
      ++j;
      while (j < s_.size() && is_digit(s_[j])) {
        if (s_[j] != '0') high_zero = false;
        ++j;
        ++high_digits;
      }
    }
    if (j >= s_.size() || s_[j] != '}' || low_digits + high_digits == 0) return 0;
    // A lower bound above the upper one repeats from the upper bound
    // (lazily), so either bound at zero lets the atom be absent.
    may_be_zero = low_digits == 0 || low_zero || (high_digits > 0 && high_zero);
    return j + 1 - from;
  }

  // Consumes the quantifiers after an atom; true when any of them may let
  // the atom occur zero times (a lazy mark, read as a '?', counts too).
  bool repeated_maybe_never() {
    bool never = false;
    while (more()) {
      const char c = at();
      if (c == '?' || c == '*') {
        never = true;
        ++i_;
      } else if (c == '+') {
        ++i_;
      } else if (c == '{') {
        bool zero = false;
        const std::size_t n = interval_length(i_, zero);
        if (n == 0) break;
        never = never || zero;
        i_ += n;
      } else {
        break;
      }
    }
    return never;
  }

  ByteSet atom() {
    const auto c = static_cast<unsigned char>(at());
    switch (c) {
      case '(':
        return group();
      case '[':
        skip_class();
        return {};
      case '\\':
        return escape();
      case '.':
      case '^':
      case '$':
        ++i_;
        return {};
      case '*':
      case '+':
      case '?':
        return fail();
      case '{': {
        bool zero = false;
        if (interval_length(i_, zero) != 0) return fail();
        break;
      }
      default:
        break;
    }
    ByteSet one;
    if (c < 0x80) {
      one.set(c);
      ++i_;
      return one;
    }
    // A whole UTF-8 character is one atom: a quantifier after it applies to
    // all its bytes.
    std::size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
    if (n == 0 || i_ + n > s_.size()) return fail();
    for (std::size_t k = 0; k < n; ++k) one.set(static_cast<unsigned char>(s_[i_ + k]));
    i_ += n;
    return one;
  }

  ByteSet group() {
    ++i_;  // '('
    bool counts = true;
    if (at() == '?') {
      ++i_;
      const char kind = at();
      if (kind == ':' || kind == '>' || kind == '=') {
        ++i_;
      } else if (kind == '!') {
        ++i_;
        counts = false;
      } else if (kind == '<' && (at(1) == '=' || at(1) == '!')) {
        i_ += 2;
        counts = false;  // behind the match: may lie before the search start
      } else if (kind == '<' || kind == '\'') {
        const char close = kind == '<' ? '>' : '\'';
        ++i_;
        while (more() && at() != close) {
          if (!is_alpha(at()) && !is_digit(at()) && at() != '_') return fail();
          ++i_;
        }
        if (!more()) return fail();
        ++i_;
      } else if (kind == '#') {
        while (more() && at() != ')') ++i_;
        if (!more()) return fail();
        ++i_;
        return {};
      } else {
        // Options: case folding and extended form change what a literal is.
        while (more() && (is_alpha(at()) || at() == '-')) {
          if (at() == 'i' || at() == 'x') return fail();
          ++i_;
        }
        if (!more()) return fail();
        if (at() == ')') {
          ++i_;
          return {};
        }
        if (at() != ':') return fail();
        ++i_;
      }
    }
    if (++depth_ > kMaxDepth) return fail();
    ByteSet inner = alternatives();
    --depth_;
    if (failed_ || at() != ')') return fail();
    ++i_;
    return counts ? inner : ByteSet{};
  }

  void skip_class() {
    ++i_;  // '['
    if (at() == '^') ++i_;
    if (at() == ']') ++i_;  // a leading ']' is literal
    while (more()) {
      const char c = at();
      if (c == '\\') {
        i_ += 2;
      } else if (c == '[') {
        if (++depth_ > kMaxDepth) {
          fail();
          return;
        }
        skip_class();
        --depth_;
      } else if (c == ']') {
        ++i_;
        return;
      } else {
        ++i_;
      }
    }
    fail();
  }

  void skip_braced() {
    if (at() != '{') return;
    while (more() && at() != '}') ++i_;
    if (!more()) {
      fail();
      return;
    }
    ++i_;
  }

  ByteSet escape() {
    ++i_;  // '\\'
    if (i_ >= s_.size()) return fail();
    const char c = at();
    ++i_;
    if (is_digit(c)) {
      // A back-reference or an octal code: no claim either way.
      while (more() && is_digit(at())) ++i_;
      return {};
    }
    ByteSet one;
    switch (c) {
      case 't':
        one.set('\t');
        return one;
      case 'n':
        one.set('\n');
        return one;
      case 'r':
        one.set('\r');
        return one;
      case 'f':
        one.set('\f');
        return one;
      case 'v':
        one.set('\v');
        return one;
      case 'x':
        if (at() == '{') {
          skip_braced();
        } else {
          for (int k = 0; k < 2 && more() && std::isxdigit(static_cast<unsigned char>(at())); ++k)
            ++i_;
        }
        return {};
      case 'u':
        for (int k = 0; k < 4 && more() && std::isxdigit(static_cast<unsigned char>(at())); ++k)
          ++i_;
        return {};
      case 'p':
      case 'P':
        if (at() != '{') return fail();
        skip_braced();
        return {};
      case 'k':
      case 'g': {
        // A back-reference or a call by name: no claim.
        const char open = at();
        if (open != '<' && open != '\'') return fail();
        const char close = open == '<' ? '>' : '\'';
        while (more() && at() != close) ++i_;
        if (!more()) return fail();
        ++i_;
        return {};
      }
      case 'w':
      case 'W':
      case 'd':
      case 'D':
      case 's':
      case 'S':
      case 'h':
      case 'H':
      case 'b':
      case 'B':
      case 'A':
      case 'z':
      case 'Z':
      case 'G':
      case 'R':
      case 'N':
      case 'O':
      case 'X':
      case 'K':
      case 'y':
      case 'Y':
        return {};
      default:
        break;
    }
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x80 || is_alpha(c)) return fail();
    one.set(u);  // escaped punctuation or space stands for itself
    return one;
  }
};

}  // namespace

ByteSet required_bytes(std::string_view pattern) {
  return Reader(pattern).read();
}

std::vector<unsigned char> byte_list(const ByteSet& set) {
  std::vector<unsigned char> out;
  for (std::size_t b = 0; b < set.size(); ++b) {
    if (set.test(b)) out.push_back(static_cast<unsigned char>(b));
  }
  return out;
}

ByteLastSeen::ByteLastSeen(std::string_view text) {
  for (int& l : last_) l = -1;
  for (std::size_t i = 0; i < text.size(); ++i)
    last_[static_cast<unsigned char>(text[i])] = static_cast<int>(i);
}

ByteSet ByteLastSeen::present_from(int from) const {
  ByteSet out;
  for (std::size_t b = 0; b < 256; ++b) {
    if (last_[b] >= from) out.set(b);
  }
  return out;
}

}  // namespace brisklane::viewer::syntax
