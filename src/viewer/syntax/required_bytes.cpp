#include "viewer/syntax/required_bytes.hpp"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <optional>
#include <string>

namespace brisklane::viewer::syntax {
namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
bool is_alpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A word list longer than this, or a word longer, is not worth checking.
constexpr std::size_t kWordsMax = 64;
constexpr std::size_t kWordLengthMax = 64;

// What a part of a pattern requires; `literal` when it matches exactly that
// text and nothing else.
struct Req {
  ByteSet bytes;
  std::vector<WordNeed> words;
  std::optional<std::string> literal;
};

void add_word_need(std::vector<WordNeed>& to, WordNeed need) {
  if (need.empty() || need.size() > kWordsMax) return;
  for (const auto& w : need) {
    if (w.empty() || w.size() > kWordLengthMax) return;  // an empty word is always there
  }
  std::sort(need.begin(), need.end());
  need.erase(std::unique(need.begin(), need.end()), need.end());
  if (need.size() == 1 && need[0].size() < 2) return;  // a single byte: the byte set has it
  if (std::find(to.begin(), to.end(), need) == to.end()) to.push_back(std::move(need));
}

// A recursive reading of the pattern. Every doubt ends it with no claim:
// a byte wrongly claimed would hide a match.
class Reader {
 public:
  explicit Reader(std::string_view s) : s_(s) {}

  Requirements read() {
    Req r = alternatives();
    if (failed_ || i_ != s_.size()) return {};
    if (r.literal) add_word_need(r.words, {*r.literal});
    return {r.bytes, std::move(r.words)};
  }

 private:
  static constexpr int kMaxDepth = 200;

  std::string_view s_;
  std::size_t i_ = 0;
  int depth_ = 0;
  bool failed_ = false;

  bool more() const { return !failed_ && i_ < s_.size(); }
  char at(std::size_t k = 0) const { return i_ + k < s_.size() ? s_[i_ + k] : '\0'; }
  Req fail() {
    failed_ = true;
    return {};
  }

  // One of the alternatives matches: only the bytes all of them need, and
  // a word list joining one word need (or the literal) of each.
  Req alternatives() {
    Req first = sequence();
    if (!more() || at() != '|') return first;
    Req all;
    all.bytes = first.bytes;
    WordNeed joined;
    bool each_has_words = true;
    const auto join = [&](const Req& r) {
      if (r.literal && !r.literal->empty()) {
        joined.push_back(*r.literal);
      } else if (!r.words.empty()) {
        joined.insert(joined.end(), r.words.front().begin(), r.words.front().end());
      } else {
        each_has_words = false;
      }
    };
    join(first);
    while (more() && at() == '|') {
      ++i_;
      Req next = sequence();
      all.bytes &= next.bytes;
      join(next);
    }
    if (each_has_words) add_word_need(all.words, std::move(joined));
    return all;
  }

  // All parts match one after another: consecutive literal atoms make a
  // word the match must contain.
  Req sequence() {
    Req all;
    std::string run;
    bool only_literals = true;
    const auto flush = [&] {
      add_word_need(all.words, {run});
      run.clear();
    };
    while (more() && at() != '|' && at() != ')') {
      Req one = atom();
      if (failed_) return {};
      const std::size_t before = i_;
      const bool never = repeated_maybe_never();
      const bool repeated = i_ != before;
      if (!never) {
        all.bytes |= one.bytes;
        for (auto& w : one.words) add_word_need(all.words, std::move(w));
      }
      if (one.literal && !repeated) {
        run += *one.literal;
      } else {
        if (one.literal && !never) add_word_need(all.words, {*one.literal});
        only_literals = false;
        flush();
      }
    }
    if (only_literals) {
      all.literal = run;
    } else {
      flush();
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

  static Req literal_byte(unsigned char c) {
    Req r;
    r.bytes.set(c);
    r.literal = std::string(1, static_cast<char>(c));
    return r;
  }

  Req atom() {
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
    if (c < 0x80) {
      ++i_;
      return literal_byte(c);
    }
    // A whole UTF-8 character is one atom: a quantifier after it applies to
    // all its bytes.
    std::size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
    if (n == 0 || i_ + n > s_.size()) return fail();
    Req one;
    for (std::size_t k = 0; k < n; ++k) one.bytes.set(static_cast<unsigned char>(s_[i_ + k]));
    one.literal = std::string(s_.substr(i_, n));
    i_ += n;
    return one;
  }

  Req group() {
    ++i_;  // '('
    bool counts = true;
    bool ahead = false;  // matches nothing itself: its literal joins no run
    if (at() == '?') {
      ++i_;
      const char kind = at();
      if (kind == ':' || kind == '>') {
        ++i_;
      } else if (kind == '=') {
        ++i_;
        ahead = true;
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
    Req inner = alternatives();
    --depth_;
    if (failed_ || at() != ')') return fail();
    ++i_;
    if (!counts) return {};
    if (ahead && inner.literal) {
      add_word_need(inner.words, {*inner.literal});
      inner.literal.reset();
    }
    return inner;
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

  Req escape() {
    ++i_;  // '\\'
    if (i_ >= s_.size()) return fail();
    const char c = at();
    ++i_;
    if (is_digit(c)) {
      // A back-reference or an octal code: no claim either way.
      while (more() && is_digit(at())) ++i_;
      return {};
    }
    switch (c) {
      case 't':
        return literal_byte('\t');
      case 'n':
        return literal_byte('\n');
      case 'r':
        return literal_byte('\r');
      case 'f':
        return literal_byte('\f');
      case 'v':
        return literal_byte('\v');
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
    return literal_byte(u);  // escaped punctuation or space stands for itself
  }
};

}  // namespace

Requirements requirements(std::string_view pattern) {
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
