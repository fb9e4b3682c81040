#include "base/utf8.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brisklane::base {
namespace {

constexpr char32_t R = kReplacementCharacter;

struct Case {
  const char* what;
  std::string bytes;
  std::u32string decoded;  // with U+FFFD for each maximal ill-formed subpart
};

std::vector<Case> cases() {
  using namespace std::string_literals;
  return {
      {"empty", "", U""},
      {"ascii with NUL", "a\0b"s, U"a\0b"s},
      {"two bytes", "\xC3\xA9", U"\u00E9"},
      {"three bytes", "\xE2\x82\xAC", U"\u20AC"},
      {"four bytes", "\xF0\x9F\x98\x80", U"\U0001F600"},
      {"highest scalar", "\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
      {"last before surrogates", "\xED\x9F\xBF", U"\uD7FF"},
      {"first after surrogates", "\xEE\x80\x80", U"\uE000"},
      {"smallest of each length", "\xC2\x80\xE0\xA0\x80\xF0\x90\x80\x80",
       U"\u0080\u0800\U00010000"},
      // Overlong forms: the lead byte refuses (C0, C1) or the second byte is
      // out of its range, so each byte is its own subpart.
      {"overlong slash C0", "\xC0\xAF", {R, R}},
      {"overlong C1", "\xC1\xBF", {R, R}},
      {"overlong three bytes", "\xE0\x80\xAF", {R, R, R}},
      {"overlong four bytes", "\xF0\x80\x80\xAF", {R, R, R, R}},
      {"overlong largest three-byte", "\xE0\x9F\xBF", {R, R, R}},
      // Surrogates encoded directly.
      {"high surrogate", "\xED\xA0\x80", {R, R, R}},
      {"low surrogate", "\xED\xBF\xBF", {R, R, R}},
      {"surrogate pair as CESU", "\xED\xA0\xBD\xED\xB8\x80", {R, R, R, R, R, R}},
      // Beyond U+10FFFF.
      {"U+110000", "\xF4\x90\x80\x80", {R, R, R, R}},
      {"F5 lead", "\xF5\x80\x80\x80", {R, R, R, R}},
      {"FF byte",
       "a\xFF"
       "b",
       {U'a', R, U'b'}},
      {"FE byte", "\xFE", {R}},
      // Stray continuation bytes: one replacement each.
      {"lone continuation", "\x80", {R}},
      {"two continuations", "\x80\xBF", {R, R}},
      // Maximal subparts: a good start cut short is one replacement, and the
      // byte that broke it starts again.
      {"three cut after two",
       "\xE2\x82"
       "A",
       {R, U'A'}},
      {"four cut after three",
       "\xF0\x9F\x98"
       "A",
       {R, U'A'}},
      {"four cut after one",
       "\xF0"
       "A",
       {R, U'A'}},
      {"cut then a new lead", "\xE2\x82\xE2\x82\xAC", {R, U'\u20AC'}},
      {"cut at the end", "a\xF0\x9F\x98", {U'a', R}},
      {"lead then continuation too many", "\xC3\xA9\xA9", {U'\u00E9', R}},
      {"Unicode's own example",
       "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
       {U'a', R, R, R, U'b', R, U'c', R, R, U'd'}},
  };
}

TEST(Utf8, DecodeValidateAndRepairAgree) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(decode_utf8(c.bytes), c.decoded);
    const bool valid = c.decoded.find(R) == std::u32string::npos;
    EXPECT_EQ(is_valid_utf8(c.bytes), valid);
    // Repair is decode then encode; valid text comes back byte for byte.
    const std::string repaired = to_valid_utf8(c.bytes);
    EXPECT_EQ(repaired, encode_utf8(c.decoded));
    EXPECT_TRUE(is_valid_utf8(repaired));
    if (valid) {
      EXPECT_EQ(repaired, c.bytes);
    }
  }
}

TEST(Utf8, StepsCoverEveryByteOnce) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.what);
    std::size_t steps = 0;
    for (std::size_t i = 0; i < c.bytes.size(); ++steps) {
      const Utf8Char ch = decode_utf8_at(c.bytes, i);
      ASSERT_GE(ch.length, 1u);
      ASSERT_LE(i + ch.length, c.bytes.size());
      EXPECT_EQ(ch.valid, ch.code_point != R || c.bytes.compare(i, 3, "\xEF\xBF\xBD") == 0);
      i += ch.length;
    }
    EXPECT_EQ(steps, c.decoded.size());
  }
}

// Each well-formed character cut at every byte: the cut start is one
// replacement, never valid, and never reaches past the cut.
TEST(Utf8, TruncatedAtEveryCut) {
  for (const std::string whole :
       {"\xC3\xA9", "\xE2\x82\xAC", "\xED\x9F\xBF", "\xF0\x9F\x98\x80", "\xF4\x8F\xBF\xBF"}) {
    ASSERT_TRUE(is_valid_utf8(whole));
    for (std::size_t cut = 1; cut < whole.size(); ++cut) {
      SCOPED_TRACE(testing::Message() << "length " << whole.size() << " cut at " << cut);
      const std::string head = whole.substr(0, cut);
      EXPECT_FALSE(is_valid_utf8(head));
      EXPECT_EQ(decode_utf8(head), std::u32string(1, R));
      EXPECT_EQ(decode_utf8(head + "x"), (std::u32string{R, U'x'}));
      // The tail alone is continuation bytes: one replacement each.
      EXPECT_EQ(decode_utf8(whole.substr(cut)), std::u32string(whole.size() - cut, R));
    }
  }
}

TEST(Utf8, EncodeEveryLengthAndRefuseNonScalars) {
  struct {
    char32_t cp;
    std::string bytes;
  } const table[] = {
      {U'A', "A"},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
      {0xD800, "\xEF\xBF\xBD"},
      {0xDFFF, "\xEF\xBF\xBD"},
      {0x110000, "\xEF\xBF\xBD"},
      {0xFFFFFFFF, "\xEF\xBF\xBD"},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(static_cast<std::uint32_t>(row.cp));
    EXPECT_EQ(encode_utf8(row.cp), row.bytes);
    if (is_scalar_value(row.cp)) {
      EXPECT_EQ(decode_utf8(row.bytes), std::u32string(1, row.cp));
    }
  }
  // Every scalar value round-trips.
  for (char32_t c = 0; c <= 0x10FFFF; c += (c < 0x20000 ? 1 : 97)) {
    if (!is_scalar_value(c)) continue;
    const std::string b = encode_utf8(c);
    const Utf8Char d = decode_utf8_at(b, 0);
    ASSERT_TRUE(d.valid) << static_cast<std::uint32_t>(c);
    ASSERT_EQ(d.code_point, c);
    ASSERT_EQ(d.length, b.size());
  }
}

TEST(Utf8, LongAsciiRunsAroundFaults) {
  // The validator reads plain ASCII eight bytes at a time: a fault at any
  // offset of a long run must still be seen.
  for (std::size_t at = 0; at < 40; ++at) {
    std::string s(40, 'x');
    s[at] = '\x80';
    EXPECT_FALSE(is_valid_utf8(s)) << at;
    std::string fixed = s;
    fixed.replace(at, 1, "\xEF\xBF\xBD");
    EXPECT_EQ(to_valid_utf8(s), fixed) << at;
  }
}

TEST(Utf8, TrimUnicodeSpace) {
  struct Row {
    const char* what;
    std::string text;
    std::string start;  // after trimming the start
    std::string end;    // after trimming the end
  };
  const Row rows[] = {
      {"empty", "", "", ""},
      {"only spaces", " \t\n\v\f\r", "", ""},
      {"ascii", "  a b\t", "a b\t", "  a b"},
      {"nel and nbsp", "\xC2\x85\xC2\xA0x\xC2\xA0", "x\xC2\xA0", "\xC2\x85\xC2\xA0x"},
      {"U+2000 and U+200A are space", "\xE2\x80\x80x\xE2\x80\x8A", "x\xE2\x80\x8A",
       "\xE2\x80\x80x"},
      {"U+200B is not", "\xE2\x80\x8Bx\xE2\x80\x8B", "\xE2\x80\x8Bx\xE2\x80\x8B",
       "\xE2\x80\x8Bx\xE2\x80\x8B"},
      {"ogham, separators, ideographic", "\xE1\x9A\x80\xE2\x80\xA8x\xE2\x80\xA9\xE3\x80\x80",
       "x\xE2\x80\xA9\xE3\x80\x80", "\xE1\x9A\x80\xE2\x80\xA8x"},
      {"a space inside stays", "a\u202F\u205Fb", "a\u202F\u205Fb", "a\u202F\u205Fb"},
      // Ill-formed bytes are not space, and a truncated space never takes
      // the character after it along.
      {"truncated U+2000 before a letter", "\xE2\x80q ", "\xE2\x80q ", "\xE2\x80q"},
      {"truncated U+2000 before a space", " \xE2\x80 ", "\xE2\x80 ", " \xE2\x80"},
      {"lone continuation bytes", "\x80 \xA0", "\x80 \xA0", "\x80 \xA0"},
      {"space bytes after a stray lead", "\xF0\xC2\xA0", "\xF0\xC2\xA0", "\xF0"},
      {"four-byte letter at the end", " \xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", " \xF0\x9F\x98\x80"},
      {"encoded surrogate", "\xED\xA0\x80 ", "\xED\xA0\x80 ", "\xED\xA0\x80"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(trim_unicode_space_start(r.text), r.start) << r.what;
    EXPECT_EQ(trim_unicode_space_end(r.text), r.end) << r.what;
    EXPECT_EQ(trim_unicode_space(r.text), trim_unicode_space_end(r.start)) << r.what;
    EXPECT_EQ(trim_unicode_space(r.text), trim_unicode_space_start(r.end)) << r.what;
  }
}

}  // namespace
}  // namespace brisklane::base
