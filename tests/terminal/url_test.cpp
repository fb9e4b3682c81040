/*
 * Checks finding web addresses in text and, as a separate question, deciding whether an address
 * may be opened. find_urls returns matches as half-open ranges counted in characters, for UTF-32
 * and UTF-8 input alike, and url_at looks up the match around one index. is_url_char settles which
 * characters may occur in an address. is_openable_url judges a complete string and searches for
 * nothing, so a leading blank already fails it.
 */
#include "terminal/url.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brisklane::terminal {
namespace {

struct FindCase {
  const char* name;
  std::u32string text;
  std::vector<UrlMatch> want;
};

TEST(FindUrls, Cases) {
  const FindCase cases[] = {
      {"plain", U"https://example.com", {{"https://example.com", 0, 19}}},
      {"full stop after it is prose",
       U"See https://example.com.",
       {{"https://example.com", 4, 23}}},
      {"trailing punctuation run", U"http://a.com/x?!.;:*,", {{"http://a.com/x", 0, 14}}},
      {"balanced parentheses are kept",
       U"https://en.wiki.org/wiki/Foo_(bar)",
       {{"https://en.wiki.org/wiki/Foo_(bar)", 0, 34}}},
      {"inside parentheses", U"(see https://a.com/x)", {{"https://a.com/x", 5, 20}}},
      {"inside parentheses after a full stop",
       U"(https://a.com/(x)).",
       {{"https://a.com/(x)", 1, 18}}},
      {"brackets", U"[https://a.com/x]", {{"https://a.com/x", 1, 16}}},
      {"balanced brackets kept", U"https://a.com/[x]", {{"https://a.com/[x]", 0, 17}}},
      {"unbalanced opening parenthesis stays", U"https://a.com/(x", {{"https://a.com/(x", 0, 16}}},
      {"upper-case scheme", U"HTTPS://EXAMPLE.COM/A", {{"HTTPS://EXAMPLE.COM/A", 0, 21}}},
      {"glued to a letter", U"xhttps://example.com", {}},
      {"glued to a digit", U"1http://example.com", {}},
      {"glued to a non-ASCII letter", U"\u00e9http://example.com", {}},
      {"after punctuation", U"=http://a.b", {{"http://a.b", 1, 11}}},
      {"scheme alone", U"https://", {}},
      {"scheme and punctuation only", U"https://.", {}},
      {"other schemes", U"ftp://a.com file:///etc/passwd mailto:x@y", {}},
      {"ends at quotes and angle brackets",
       U"<https://a.com/x> \"http://b.org\"",
       {{"https://a.com/x", 1, 16}, {"http://b.org", 19, 31}}},
      {"ends at white space and controls",
       U"http://a.b\u00a0x http://c.d\x07y",
       {{"http://a.b", 0, 10}, {"http://c.d", 13, 23}}},
      {"positions are characters, not bytes",
       U"\u00e9\u4e2d https://a.com/\u00fc",
       {{"https://a.com/\u00fc", 3, 18}}},
      {"scheme inside a URL does not start another",
       U"https://a.com/?u=https://b.com",
       {{"https://a.com/?u=https://b.com", 0, 30}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(find_urls(std::u32string_view(c.text)), c.want) << c.name;
  }
}

TEST(FindUrls, LengthLimit) {
  const std::u32string prefix = U"https://a.com/";
  const std::u32string at_limit = prefix + std::u32string(kMaxUrlLength - prefix.size(), U'x');
  const auto found = find_urls(std::u32string_view(at_limit));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].end, kMaxUrlLength);
  // One character too many gives no match at all, not a shortened URL that would lead elsewhere.
  EXPECT_TRUE(find_urls(std::u32string_view(at_limit + U"x")).empty());
  // Trailing punctuation does not count against the limit.
  EXPECT_EQ(find_urls(std::u32string_view(at_limit + U".")).size(), 1u);
}

TEST(FindUrls, Utf8InputGivesCharacterPositions) {
  const auto found = find_urls(std::string_view("\xc3\xa9 https://a.com/\xc3\xbc."));
  ASSERT_EQ(found.size(), 1u);
  // The accented letter is two bytes but one character, so the URL starts at 2, not at byte 3. It
  // is 15 characters long without the full stop, hence 17.
  EXPECT_EQ(found[0], (UrlMatch{"https://a.com/\xc3\xbc", 2, 17}));
}

TEST(UrlAt, FindsTheUrlContainingTheIndex) {
  // The first URL covers 2 to 14 and the second starts at 18. An index past the end of the text
  // gives nothing.
  const std::u32string text = U"a https://x.y/z b http://q.r";
  EXPECT_EQ(url_at(text, 0), std::nullopt);
  EXPECT_EQ(url_at(text, 2)->text, "https://x.y/z");
  EXPECT_EQ(url_at(text, 14)->text, "https://x.y/z");
  EXPECT_EQ(url_at(text, 15), std::nullopt);  // end is exclusive
  EXPECT_EQ(url_at(text, 20)->text, "http://q.r");
  EXPECT_EQ(url_at(text, 100), std::nullopt);
}

TEST(IsUrlChar, ExcludedCharacters) {
  // Iterating a string object leaves out the terminating null, which a loop over the bare literal
  // would also visit.
  for (char32_t c : std::u32string(U"\"'<>\\^`{|} \t\n\r\u00a0\u2003\u3000\x01\x7f\u0085\u009b")) {
    EXPECT_FALSE(is_url_char(c)) << "U+" << std::hex << static_cast<unsigned>(c);
  }
  // Brackets and punctuation are allowed characters here; dropping them from the end of a match is
  // a matter for find_urls.
  for (char32_t c : std::u32string(U"aZ09-._~:/?#[]@!$&()*+,;=%\u00e9\u4e2d\U0001F600")) {
    EXPECT_TRUE(is_url_char(c)) << "U+" << std::hex << static_cast<unsigned>(c);
  }
}

TEST(IsOpenableUrl, OnlyPlainWebAddresses) {
  struct Case {
    std::string text;
    bool want;
  };
  // After the scheme there must be a host that does not begin with a dash, so a path, query or
  // fragment directly after the slashes fails. A user part before the host is accepted. The last
  // case is not valid UTF-8.
  const Case cases[] = {
      {"https://example.com", true},
      {"http://example.com/path?q=1#frag", true},
      {"HTTPS://Example.COM", true},
      {"https://user@host/x", true},
      {"https://example.com/caf\xc3\xa9", true},
      {"https://a.com#frag", true},
      {"https://-evil.example", false},
      {"https:///etc/passwd", false},
      {"https://?q", false},
      {"https://#x", false},
      {"https://", false},
      {"http:/a.com", false},
      {"ftp://example.com", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {" https://a.com", false},
      {"https://a.com/ b", false},
      {"https://a.com/\x01", false},
      {"https://a.com/\"onclick", false},
      {"https://a.com/\xff", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_openable_url(c.text), c.want) << c.text;

  const std::string prefix = "https://a.com/";
  const std::string at_limit = prefix + std::string(kMaxUrlLength - prefix.size(), 'x');
  EXPECT_TRUE(is_openable_url(at_limit));
  EXPECT_FALSE(is_openable_url(at_limit + "x"));
  // The limit counts bytes: 1024 two-byte characters reach it.
  std::string wide = prefix;
  while (wide.size() + 2 <= kMaxUrlLength) wide += "\xc3\xa9";
  EXPECT_TRUE(is_openable_url(wide));
  // The loop stopped with at most one byte to spare, so another two-byte character must exceed the
  // limit.
  EXPECT_FALSE(is_openable_url(wide + "\xc3\xa9"));
}

}  // namespace
}  // namespace brisklane::terminal
