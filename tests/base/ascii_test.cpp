/*
 * Checks that lowering case, comparing without case and trimming act on ASCII alone and leave
 * UTF-8 bytes as they are.
 */
#include "base/ascii.hpp"

#include <gtest/gtest.h>

#include <string>

namespace brisklane::base {
namespace {

TEST(Ascii, LowerFoldsOnlyAsciiLetters) {
  // The signs @, [, ` and { stand directly beside the letter ranges, so a bound that is off by one
  // would show here.
  EXPECT_EQ(ascii_lower("Hello, WORLD 09 @[`{"), "hello, world 09 @[`{");
  // UTF-8 stays as it is: "ÀÉ" and the bytes of U+0130 are not folded.
  EXPECT_EQ(ascii_lower("\xC3\x80\xC3\x89X\xC4\xB0"), "\xC3\x80\xC3\x89x\xC4\xB0");
  EXPECT_EQ(ascii_lower('Q'), 'q');
  EXPECT_EQ(ascii_lower('\xC3'), '\xC3');
  EXPECT_EQ(ascii_lower(U'Z'), U'z');
  EXPECT_EQ(ascii_lower(U'\u00C0'), U'\u00C0');
}

TEST(Ascii, EqualsIgnoringAsciiCase) {
  struct Row {
    std::string a, b;
    bool equal;
  };
  // "[" and "{" differ by 0x20, just as "A" and "a" do, so blindly setting that bit would wrongly
  // make them equal.
  const Row rows[] = {
      {"", "", true},
      {"LocalHost", "localhost", true},
      {"bash.EXE", "BASH.exe", true},
      {"bash", "bash ", false},
      {"a", "", false},
      {"\xC3\x89", "\xC3\xA9", false},
      {"[", "{", false},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(ascii_iequals(r.a, r.b), r.equal) << r.a << " / " << r.b;
    EXPECT_EQ(ascii_iequals(r.b, r.a), r.equal) << r.b << " / " << r.a;
  }
}

TEST(Ascii, TrimTakesOnlyAsciiSpace) {
  EXPECT_EQ(trim_ascii_space(" \t\n\v\f\rinfo\r\n"), "info");
  EXPECT_EQ(trim_ascii_space(" \t "), "");
  EXPECT_EQ(trim_ascii_space(""), "");
  // No-break space and NEL are not ASCII space.
  EXPECT_EQ(trim_ascii_space("\xC2\xA0x\xC2\x85 "), "\xC2\xA0x\xC2\x85");
  EXPECT_EQ(trim_ascii_space("a b"), "a b");
}

}  // namespace
}  // namespace brisklane::base
