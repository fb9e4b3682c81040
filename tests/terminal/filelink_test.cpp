/*
 * Tests how file references are found in terminal text, from the smallest part upwards: the number
 * in a location, the test for a plausible path, the scan of a whole row, and the lookup by
 * character or by screen column. Most cases sit in tables that a small checker runs under the
 * Posix or the Windows path rules. Link spans count characters, not bytes, exclude their end and
 * cover the path without its location. A last test joins random fragments into rows and checks
 * rules that must hold for whatever is found.
 */
#include "terminal/filelink.hpp"

#include "terminal/url.hpp"

#include <gtest/gtest.h>

#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace brisklane::terminal {

// Readable failures.
void PrintTo(const FileLink& l, std::ostream* os) {
  *os << "{" << l.path << " line " << (l.line ? std::to_string(*l.line) : "-") << " col "
      << (l.column ? std::to_string(*l.column) : "-") << " [" << l.start << "," << l.end << ")}";
}

namespace {

constexpr auto kNone = std::nullopt;

// Builds an expected link. For "src/main.rs:12:5" the span is 0 to 11: the path has 11 characters
// and the location after it is left out.
FileLink link(std::string path, std::optional<std::uint32_t> line,
              std::optional<std::uint32_t> column, std::size_t start, std::size_t end) {
  return FileLink{std::move(path), line, column, start, end};
}

// The whole text must be ASCII digits with a value from 1 to 10000000. Leading zeros are fine, so
// "007" is 7. The 23-digit entry must be refused, not wrapped round to a small number.
TEST(ParseLocationNumber, Cases) {
  struct Case {
    std::string text;
    std::optional<std::uint32_t> want;
  };
  const Case cases[] = {
      {"1", 1u},     {"42", 42u},    {"007", 7u},         {"10000000", 10000000u},
      {"0", kNone},  {"000", kNone}, {"10000001", kNone}, {"99999999999999999999999", kNone},
      {"", kNone},   {"12a", kNone}, {"+1", kNone},       {"-1", kNone},
      {" 1", kNone}, {"1.5", kNone}, {"\xd9\xa1", kNone},  // ARABIC-INDIC DIGIT ONE
  };
  for (const auto& c : cases) EXPECT_EQ(parse_location_number(c.text), c.want) << c.text;
}

struct PathCase {
  std::string path;
  // True when a line number came with the path. That lets through names that would be too doubtful
  // alone, such as "README.md" or "src/main".
  bool located;
  bool want;
};

// style_name serves the failure text alone; style selects the rules.
void check_paths(const std::vector<PathCase>& cases, PathStyle style, const char* style_name) {
  for (const auto& c : cases) {
    EXPECT_EQ(looks_like_file_path(c.path, c.located, style), c.want)
        << style_name << " path=" << c.path << " located=" << c.located;
  }
}

// Rules that hold for both path styles.
const std::vector<PathCase> kCommonPaths = {
    {"README.md", false, false},  // a bare word with a dot: no separator
    {"README.md", true, true},
    {"docs/README.md", false, true},
    {"src/main.rs", true, true},
    {"example.com", true, false},  // a domain, even with a number after it
    {"example.COM", true, false},
    {"localhost.localhost", true, false},
    {"site/example.com", false, true},  // a separated path skips the domain list
    {"src/main", true, true},
    {"src/main", false, false},
    {"main", true, false},
    {"Makefile", true, false},
    {"src/", true, false},  // empty name
    {"a\\b.c", false, true},
    {"-rf", true, false},
    {"--output=dir/x.txt", false, false},
    {"a/b.c\x01", false, false},
    {"a/b\xc2\x9b.c", false, false},
    {"", true, false},
    {"a/b.toolongexten", false, false},  // extension over 10 characters
    {"a/b.toolongexten", true, true},    // located and separated
    {"a/b.tenchars10", false, true},
    {"a/b.1x", false, false},
    {"a/b.1x", true, true},
    {"a/b.c-d", false, false},
    {"x.1", true, false},
    {"foo.PY", true, true},
    {"foo.", true, false},
    {"dir/foo.", true, true},
    {".bashrc", true, true},
    {"src/a:b.rs", true, false},
    {"a/\xc3\xbc.rs", false, true},
};

// Without a location a path needs a separator and an extension that starts with a letter and has
// at most 10 letters or digits. With one, a separator and a non-empty name are enough, while a
// bare name still needs a usable extension that is not a domain ending. A backslash counts as a
// separator in both styles.
TEST(LooksLikeFilePath, CommonRules) {
  check_paths(kCommonPaths, PathStyle::Posix, "posix");
  check_paths(kCommonPaths, PathStyle::Windows, "windows");
}

TEST(LooksLikeFilePath, LengthLimit) {
  // The prefix "a/" and the suffix ".rs" take 5 characters, so the name is filled up to exactly
  // the limit. The limit itself is accepted and one more character is refused.
  const std::string at_limit = "a/" + std::string(kMaxLinkPathLength - 5, 'x') + ".rs";
  ASSERT_EQ(at_limit.size(), kMaxLinkPathLength);
  EXPECT_TRUE(looks_like_file_path(at_limit, false));
  EXPECT_FALSE(looks_like_file_path(at_limit + "x", false));
}

// A drive is one letter, a colon and a separator; a further colon spoils the path. Device names
// are matched without regard to case and up to the first dot, so "aux.tar.gz" is refused, and a
// line number does not rescue them. COM takes a single digit here: "COM10" and "COMX" are ordinary
// names.
TEST(LooksLikeFilePath, WindowsDrivesAndDeviceNames) {
  check_paths(
      {
          {"C:\\proj\\app.py", true, true},
          {"C:/proj/app.py", false, true},
          {"c:\\app.py", false, true},
          {"C:app.py", true, false},
          {"1:\\app.py", true, false},
          {"CC:\\app.py", true, false},
          {"C:\\a:b.py", true, false},
          {"NUL.txt", true, false},
          {"nul", true, false},
          {"logs/COM1.log", false, false},
          {"logs\\lpt9.txt", false, false},
          {"dir/aux.tar.gz", false, false},
          {"dir/PRN", true, false},
          {"dir/con.c", true, false},
          {"dir/COM10.txt", false, true},
          {"dir/COMX.txt", false, true},
          {"dir/console.c", false, true},
      },
      PathStyle::Windows, "windows");
}

// Device names and drive colons mean nothing on POSIX systems.
TEST(LooksLikeFilePath, PosixHasNoDevicesOrDrives) {
  // The drive paths fail here by the colon rule that also refuses "src/a:b.rs" in the common
  // table.
  check_paths(
      {
          {"logs/COM1.log", false, true},
          {"NUL.txt", true, true},
          {"dir/aux.tar.gz", false, true},
          {"dir/PRN", true, true},
          {"C:\\proj\\app.py", true, false},
          {"C:/proj/app.py", false, false},
      },
      PathStyle::Posix, "posix");
  // The suite expects to be built for a host with the Posix style.
  EXPECT_EQ(kHostPathStyle, PathStyle::Posix);
}

struct FindCase {
  const char* name;
  std::string text;  // UTF-8
  // Expected links from left to right; an empty list means that nothing may be found.
  std::vector<FileLink> want;
};

// Compares whole lists, so an extra link, a wrong order or a wrong span fails the case just as a
// missing link does.
void check_find(const std::vector<FindCase>& cases, PathStyle style) {
  for (const auto& c : cases) {
    EXPECT_EQ(find_file_links(std::string_view(c.text), style), c.want) << c.name;
  }
}

// Punctuation around a token is dropped before the location is read: in "error: main.rs:12: oops"
// the path starts at 7 and ends at 14, and the colon after 12 is ignored. A range keeps its first
// number. When the line or column is bad, the whole token is refused instead of falling back to
// the bare path, so "src/a.rs:3:0" gives no link.
TEST(FindFileLinks, CompilerLocations) {
  check_find(
      {
          {"line and column", "src/main.rs:12:5", {link("src/main.rs", 12, 5, 0, 11)}},
          {"line only", "error: main.rs:12: oops", {link("main.rs", 12, kNone, 7, 14)}},
          {"line 0 is no location", "main.rs:0", {}},
          {"line too large", "main.rs:10000001", {}},
          {"column 0 is no column", "src/a.rs:3:0", {}},
          {"range", "a.rs:10-20", {link("a.rs", 10, kNone, 0, 4)}},
          {"bad range", "a.rs:10-x", {}},
          {"gcc style with message",
           "src/x.c:7:3: error: expected ';'",
           {link("src/x.c", 7, 3, 0, 7)}},
          {"in brackets with comma", "[src/a.c:1:2],", {link("src/a.c", 1, 2, 1, 8)}},
          {"in parentheses", "(src/a.c:9)", {link("src/a.c", 9, kNone, 1, 8)}},
          {"closing parenthesis then punctuation",
           "see src/a.c:9).",
           {link("src/a.c", 9, kNone, 4, 11)}},
          {"domain with port", "example.com:80", {}},
          {"host with port in URL-less text", "connect localhost:8080 now", {}},
          {"colon first", ":12:5", {}},
          {"non-number after colon", "src/a.rs:12:x", {}},
          {"quoted path", "'src/a.c:4'", {link("src/a.c", 4, kNone, 1, 8)}},
          {"pipes and angle brackets split tokens",
           "<src/a.c>|src/b.c",
           {link("src/a.c", kNone, kNone, 1, 8), link("src/b.c", kNone, kNone, 10, 17)}},
      },
      PathStyle::Posix);
}

// Paths without a location have to pass the stricter form of the path test, so "README.md" and
// "/etc/hosts" give nothing. In the last case the accented letters count as one character each:
// the path spans 2 to 10, where byte offsets would be 3 to 12.
TEST(FindFileLinks, PlainPaths) {
  check_find(
      {
          {"bare name", "README.md", {}},
          {"separated", "see docs/README.md.", {link("docs/README.md", kNone, kNone, 4, 18)}},
          {"site path", "site/example.com", {link("site/example.com", kNone, kNone, 0, 16)}},
          {"absolute",
           "/etc/nginx/nginx.conf",
           {link("/etc/nginx/nginx.conf", kNone, kNone, 0, 21)}},
          {"no extension needs a location", "/etc/hosts", {}},
          {"option flags are no paths", "ls --color=auto -la", {}},
          {"option argument", "-o out/x.o", {link("out/x.o", kNone, kNone, 3, 10)}},
          {"words", "the quick brown fox.", {}},
          {"leading brackets dropped", "{[(src/a.c", {link("src/a.c", kNone, kNone, 3, 10)}},
          {"only brackets", "((( )))", {}},
          {"URL is never a file", "https://example.com/src/main.rs:12", {}},
          {"character positions",
           "\xc3\xa9 src/\xc3\xbc.rs:3",
           {link("src/\xc3\xbc.rs", 3, kNone, 2, 10)}},
      },
      PathStyle::Posix);
}

// A location in parentheses holds one or two numbers, and the text before it must pass as a
// located path: "foo(12)" fails because "foo" has no extension. When the parentheses hold no
// location, their content is scanned as a token of its own, which finds "src/a.rs" at 5 in
// "call(src/a.rs)".
TEST(FindFileLinks, ParenthesisLocations) {
  check_find(
      {
          {"line and column", "Program.cs(12,5): error CS1002", {link("Program.cs", 12, 5, 0, 10)}},
          {"line only", "Program.cs(12)", {link("Program.cs", 12, kNone, 0, 10)}},
          {"not a location", "foo(bar)", {}},
          {"bad path before location", "foo(12)", {}},
          {"three numbers", "a.cs(1,2,3)", {}},
          {"path inside parentheses", "call(src/a.rs)", {link("src/a.rs", kNone, kNone, 5, 13)}},
          {"range inside parentheses", "x(src/a.rs:3-4)", {link("src/a.rs", 3, kNone, 2, 10)}},
      },
      PathStyle::Posix);
}

// The quotes delimit the path, so it may contain a space, and the line number makes a bare name
// acceptable. The quoted part is then used up: "dir/app.py" inside "my dir/app.py" must not appear
// as a second link. Without the comma before "line", the quoted text is treated as an ordinary
// token and gets no line number. Links of both kinds come out merged in row order.
TEST(FindFileLinks, Tracebacks) {
  check_find(
      {
          {"python traceback",
           "  File \"/home/u/app.py\", line 42, in <module>",
           {link("/home/u/app.py", 42, kNone, 8, 22)}},
          {"path with a space; tokens inside are not repeated",
           "File \"my dir/app.py\", line 3",
           {link("my dir/app.py", 3, kNone, 6, 19)}},
          {"bare file name is located",
           "File \"app.py\", line 7",
           {link("app.py", 7, kNone, 6, 12)}},
          {"no line word", "File \"src/app.py\" line 7", {link("src/app.py", kNone, kNone, 6, 16)}},
          {"line 0", "File \"app.py\", line 0", {}},
          {"no closing quote", "File \"app.py, line 3", {}},
          {"two on one row",
           "File \"a.py\", line 1 File \"b.py\", line 2",
           {link("a.py", 1, kNone, 6, 10), link("b.py", 2, kNone, 26, 30)}},
          {"sorted with tokens",
           "src/x.c File \"b/y.py\", line 2",
           {link("src/x.c", kNone, kNone, 0, 7), link("b/y.py", 2, kNone, 14, 20)}},
      },
      PathStyle::Posix);
}

TEST(FindFileLinks, WindowsStyle) {
  check_find(
      {
          {"drive path with line",
           "C:\\proj\\app.py:7",
           {link("C:\\proj\\app.py", 7, kNone, 0, 14)}},
          {"drive path with line and column", "C:\\app.py:7:3", {link("C:\\app.py", 7, 3, 0, 9)}},
          {"device name with line", "NUL.txt:3", {}},
          {"device name in folder", "logs/COM1.log", {}},
          {"msbuild",
           "C:\\src\\Program.cs(12,5): error",
           {link("C:\\src\\Program.cs", 12, 5, 0, 17)}},
      },
      PathStyle::Windows);
  // Three of the same texts under the other rules turn out the opposite way.
  check_find(
      {
          {"device names are files here",
           "logs/COM1.log",
           {link("logs/COM1.log", kNone, kNone, 0, 13)}},
          {"NUL.txt with a line", "NUL.txt:3", {link("NUL.txt", 3, kNone, 0, 7)}},
          {"no drive paths here", "C:\\proj\\app.py:7", {}},
      },
      PathStyle::Posix);
}

// The URL covers characters 11 to 37 and contains "src/main.rs:12", which would be a file link on
// its own. Index 7 is the last character of the first path and index 46 is the length of the row,
// so both ends of the half-open spans are probed.
TEST(FileLinkAt, UrlWinsAndSpansCoverThePathOnly) {
  const std::u32string row = U"src/a.rs:3 https://h.io/src/main.rs:12 b/c.txt";
  EXPECT_EQ(file_link_at(row, 0), link("src/a.rs", 3, kNone, 0, 8));
  EXPECT_EQ(file_link_at(row, 7), link("src/a.rs", 3, kNone, 0, 8));
  EXPECT_EQ(file_link_at(row, 8), std::nullopt);   // the ":3" is not part of the link
  EXPECT_EQ(file_link_at(row, 20), std::nullopt);  // inside the URL
  EXPECT_EQ(file_link_at(row, 40), link("b/c.txt", kNone, kNone, 39, 46));
  EXPECT_EQ(file_link_at(row, 46), std::nullopt);
}

// Two kinds of position meet here. first_column and end_column count screen columns, while the
// FileLink inside counts characters. The second link is at columns 17 to 24 but at characters 16
// to 22, because the wide character before it and the one that begins it each take an extra
// column.
TEST(LinkAtColumn, WideCharactersAndColumns) {
  // "中 https://a.b/x" then "中/a.rs:1": the wide character takes two columns.
  std::vector<RowGlyph> row;
  // Running column of the next glyph; it gets ahead of the character index by one at each wide
  // character.
  std::uint32_t col = 0;
  for (char32_t c : std::u32string(U"\u4e2d https://a.b/x \u4e2d/a.rs:1")) {
    const std::uint8_t w = c == U'\u4e2d' ? 2 : 1;
    row.push_back(RowGlyph{c, col, w});
    col += w;
  }
  // URL: columns 3 .. 3+13.
  const auto url = link_at_column(row, 5);
  ASSERT_TRUE(url.has_value());
  EXPECT_EQ(url->first_column, 3u);
  EXPECT_EQ(url->end_column, 16u);
  EXPECT_EQ(std::get<std::string>(url->link), "https://a.b/x");

  // File link "中/a.rs": columns 17 .. 24; the second half of 中 finds it too.
  for (std::uint32_t c : {17u, 18u, 23u}) {
    const auto file = link_at_column(row, c);
    ASSERT_TRUE(file.has_value()) << c;
    EXPECT_EQ(file->first_column, 17u);
    EXPECT_EQ(file->end_column, 24u);
    EXPECT_EQ(std::get<FileLink>(file->link), link("\xe4\xb8\xad/a.rs", 1, kNone, 16, 22));
  }
  EXPECT_EQ(link_at_column(row, 1), std::nullopt);   // the first 中 alone
  EXPECT_EQ(link_at_column(row, 24), std::nullopt);  // ":1"
  // A column past the end and an empty row must give no link rather than an access out of range.
  EXPECT_EQ(link_at_column(row, 500), std::nullopt);
  EXPECT_EQ(link_at_column({}, 0), std::nullopt);
}

}  // namespace
}  // namespace brisklane::terminal

namespace brisklane::terminal {
namespace {

// Rows assembled at random from the pieces the finders look for: whatever
// they find must be a well-formed span of the row that passes the path test.
TEST(LinkFinders, InvariantsOnArbitraryRows) {
  // Single characters and broken parts mostly join into rubbish, including control characters,
  // numbers that are too large and quotes that never close. The longer pieces are nearly whole
  // references, which gives the checks below real links to work on.
  const std::u32string pieces[] = {
      U"/",       U"\\",  U":",       U"1",         U"42",   U"0",           U"(",
      U")",       U",",   U".",       U"-",         U"rs",   U"src",         U"com",
      U" ",       U"\"",  U"File \"", U"\", line ", U"[",    U"]",           U"{",
      U"'",       U"\t",  U"\x1b",    U"\u4e2d",    U"C:",   U"NUL",         U"https://",
      U"http://", U"x",   U"?",       U"\u00a0",    U"#",    U"99999999999", U" src/a.rs",
      U" b.py",   U":12", U":3:4",    U"(7,2)",     U":5-9", U"dir/x.txt"};
  // The seed fixes the engine's sequence, but the standard leaves open how the distributions map
  // it. Rows can differ between standard libraries, so the totals at the end are checked against
  // lower bounds, not exact values.
  std::mt19937 rng(12345);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
  // Counts pieces, not characters; 0 gives an empty row, which the finders must accept.
  std::uniform_int_distribution<int> length(0, 40);
  std::size_t found_urls = 0, found_links = 0, found_located = 0;
  for (int round = 0; round < 4000; ++round) {
    std::u32string row;
    for (int n = length(rng); n > 0; --n) row += pieces[pick(rng)];
    // Even rounds use the Posix rules and odd rounds the Windows rules, 2000 rows for each.
    const PathStyle style = round % 2 ? PathStyle::Windows : PathStyle::Posix;

    const auto urls = find_urls(std::u32string_view(row));
    for (std::size_t k = 0; k < urls.size(); ++k) {
      const auto& u = urls[k];
      // These two stop the test on failure because the substr below throws when the start lies
      // beyond the row.
      ASSERT_LT(u.start, u.end);
      ASSERT_LE(u.end, row.size());
      // The text has to be the row's own characters re-encoded, with nothing trimmed or added
      // outside the span.
      EXPECT_EQ(u.text,
                link_chars::encode(std::u32string_view(row).substr(u.start, u.end - u.start)));
      // Two URLs may touch but not overlap.
      if (k > 0) {
        EXPECT_LE(urls[k - 1].end, u.start);
      }
    }

    const auto links = find_file_links(std::u32string_view(row), style);
    found_urls += urls.size();
    found_links += links.size();
    // Adds one for each link that has a line number.
    for (const auto& l : links) found_located += l.line.has_value();
    for (std::size_t k = 0; k < links.size(); ++k) {
      const auto& l = links[k];
      ASSERT_LT(l.start, l.end);
      ASSERT_LE(l.end, row.size());
      const auto span = std::u32string_view(row).substr(l.start, l.end - l.start);
      EXPECT_EQ(l.path, link_chars::encode(span));
      // The finder must not accept more than the path test does, given the same style and the same
      // knowledge of a location.
      EXPECT_TRUE(looks_like_file_path(span, l.line.has_value(), style)) << l.path;
      // A column without a line has no meaning.
      if (l.column) {
        EXPECT_TRUE(l.line.has_value());
      }
      // Order and separation are checked together: starts do not go backwards, and a link ends
      // before or where the next begins.
      if (k > 0) {
        EXPECT_LE(links[k - 1].start, l.start);
        EXPECT_LE(links[k - 1].end, l.start) << "overlapping references";
      }
    }
    // Runs one step past the last character to include the end position. Wherever a file link is
    // reported, no URL may cover that character.
    for (std::size_t i = 0; i <= row.size(); ++i) {
      if (file_link_at(row, i, style)) {
        EXPECT_FALSE(url_at(row, i).has_value());
      }
    }
  }
  // The pieces do make links; the checks above are not vacuous.
  EXPECT_GT(found_urls, 100u);
  EXPECT_GT(found_links, 100u);
  EXPECT_GT(found_located, 50u);
}

}  // namespace
}  // namespace brisklane::terminal
