/*
 * Tests the path from raw terminal output to typed reports. The scanner cuts OSC payloads out of a
 * byte stream that may be split anywhere, and the parsers then read a payload as a folder, a
 * prompt mark or a status report, which classify_osc_payload combines into one answer. Table tests
 * fix the accepted and refused forms of each reader. The last test drives scanner, classifier and
 * status list together with random input and checks size limits and control characters on whatever
 * is accepted.
 */
#include "terminal/reports.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace brisklane::terminal {
namespace {

// The caller's scanner is used, so an unfinished sequence carries over from chunk to chunk and
// from call to call. Each payload is copied into a string because the callback only receives a
// view.
std::vector<std::string> scan_all(OscScanner& scanner, const std::vector<std::string>& chunks) {
  std::vector<std::string> payloads;
  for (const auto& chunk : chunks) {
    scanner.scan(chunk, [&](std::string_view p) { payloads.emplace_back(p); });
  }
  return payloads;
}

// Starts from a new scanner, so no state from an earlier case can leak into this one.
std::vector<std::string> scan_all(const std::vector<std::string>& chunks) {
  OscScanner scanner;
  return scan_all(scanner, chunks);
}

TEST(OscScanner, FindsPayloadsAcrossChunksAndTerminators) {
  using V = std::vector<std::string>;
  struct Case {
    const char* name;
    V chunks;
    V payloads;
  };
  // An ESC inside a payload is only decided by the byte after it: a backslash ends the payload, ]
  // drops it and starts a new one, and anything else drops it. In "ESC ESC abandons" the second
  // ESC has already dropped the payload, so the backslash that follows ends nothing.
  const Case cases[] = {
      {"BEL ends", {"x\x1b]7;a\x07y"}, {"7;a"}},
      {"ST ends", {"\x1b]133;A\x1b\\"}, {"133;A"}},
      {"split over reads", {"\x1b", "]13", "3;B", "\x1b", "\\"}, {"133;B"}},
      {"CAN abandons", {"\x1b]7;a\x18\x1b]7;b\x07"}, {"7;b"}},
      {"SUB abandons", {"\x1b]7;a\x1a\x07"}, {}},
      {"ESC other abandons", {"\x1b]7;a\x1b[0m\x07"}, {}},
      {"ESC ESC abandons", {"\x1b]7;a\x1b\x1b\\"}, {}},
      {"ESC ] restarts", {"\x1b]7;a\x1b]7;b\x07"}, {"7;b"}},
      {"repeated ESC before ]", {"\x1b\x1b\x1b]9;9;/x\x07"}, {"9;9;/x"}},
      {"other controls are payload",
       {"\x1b]7;a\x01\x0a\x7f\x07"},
       {std::string("7;a\x01\x0a\x7f")}},
      {"CSI is not OSC", {"\x1b[31m\x07\x1b]8;;\x07"}, {"8;;"}},
      {"empty payload", {"\x1b]\x07"}, {""}},
  };
  for (const auto& c : cases) EXPECT_EQ(scan_all(c.chunks), c.payloads) << c.name;
}

// Output is searched for ESC ] many bytes at a time: an OSC anywhere in a
// long coloured run, cut anywhere, is found once, and a lone ESC or ] is not
// one.
TEST(OscScanner, FindsAnOscAnywhereInLongColouredOutput) {
  std::string coloured;
  // Each repeat ends in a lone ESC, and the next one begins with ESC [, so the text holds many
  // near misses but no ESC ] pair of its own.
  for (int i = 0; i < 6; ++i) coloured += "\x1b[1;38;5;10mA]\x1b";
  const std::string osc = "\x1b]133;A\x07";
  for (std::size_t at = 0; at <= coloured.size(); ++at) {
    const std::string bytes = coloured.substr(0, at) + osc + coloured.substr(at);
    EXPECT_EQ(scan_all({bytes}), std::vector<std::string>{"133;A"}) << "at " << at;
    // Steps of seven are enough because the insertion point moves by one byte at a time. Over all
    // positions, the cut still falls at every offset inside the eight-byte OSC.
    for (std::size_t cut = 1; cut < bytes.size(); cut += 7)
      EXPECT_EQ(scan_all({bytes.substr(0, cut), bytes.substr(cut)}),
                std::vector<std::string>{"133;A"})
          << "at " << at << ", cut at " << cut;
  }
}

TEST(OscScanner, DispatchesUpTo4096BytesOnly) {
  const std::string fits(kOscPayloadLimit, 'p');
  EXPECT_EQ(scan_all({"\x1b]" + fits + "\x07"}), std::vector<std::string>{fits});
  OscScanner scanner;
  // The byte over the limit arrives in a second chunk, so the length must be counted across reads.
  // An oversized payload is dropped whole and not cut to fit, and its terminator still returns the
  // scanner to Ground.
  EXPECT_TRUE(scan_all(scanner, {"\x1b]" + fits, "p\x1b\\"}).empty());
  EXPECT_EQ(scanner.state(), OscScanState::Ground);
  // The next sequence is read normally after an overflow.
  EXPECT_EQ(scan_all(scanner, {"\x1b]133;A\x07"}), std::vector<std::string>{"133;A"});
}

TEST(ParseCwdReport, AcceptsOnlyLocalAbsoluteFolders) {
  struct Case {
    std::string payload;
    std::optional<std::string> folder;
  };
  // Escapes are decoded once, so a%2541b becomes a%41b and not aAb. Malformed ones such as %4 or
  // %zz stay as literal text. Control characters and invalid UTF-8 are refused after decoding,
  // which is why %00 and %FF fail although the escapes themselves are well formed. The host may be
  // empty, localhost or the machine's own name, in any letter case. The 9;9 form trims spaces and
  // one pair of quotes before it requires a leading slash.
  const Case cases[] = {
      {"7;file:///home/x", "/home/x"},
      {"7;file://localhost/home/x", "/home/x"},
      {"7;file://LocalHost/home/x", "/home/x"},
      {"7;file://box/home/x", "/home/x"},
      {"7;file://BOX/home/x", "/home/x"},
      {"7;file://elsewhere/home/x", std::nullopt},
      {"7;file://host", std::nullopt},
      {"7;file:///", "/"},
      {"7;file:///home/a%20b", "/home/a b"},
      {"7;file:///tmp/a%2541b", "/tmp/a%41b"},
      {"7;file:///tmp/%C3%A9", "/tmp/\u00e9"},
      {"7;file:///tmp/%c3%a9", "/tmp/\u00e9"},
      {"7;file:///tmp/100%", "/tmp/100%"},
      {"7;file:///tmp/%4", "/tmp/%4"},
      {"7;file:///tmp/%zz", "/tmp/%zz"},
      {"7;file:///tmp/%+A", std::nullopt},  // a line feed
      {"7;file:///tmp/a%00b", std::nullopt},
      {"7;file:///tmp/a%1Bb", std::nullopt},
      {"7;file:///tmp/%FF", std::nullopt},
      {"7;file:///c/work", "/c/work"},
      {"7;file://box/C:/Users/a%20b", "/C:/Users/a b"},
      {"7;file:relative", std::nullopt},
      {"7;http:///home/x", std::nullopt},
      {"9;9;/home/x", "/home/x"},
      {"9;9;  \"/home/my dir\"  ", "/home/my dir"},
      {"9;9;\"\"", std::nullopt},
      {"9;9;   ", std::nullopt},
      {"9;9;", std::nullopt},
      {"9;9;D:\\", std::nullopt},
      {"9;9;\"D:\\\"", std::nullopt},
      {"9;9;relative/dir", std::nullopt},
      {"9;9;\"/a", std::nullopt},
      {"9;9;/a\tb", std::nullopt},
      {"9;4;1;50", std::nullopt},
      {"133;A", std::nullopt},
      {"7;file:///tmp/\xff", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_cwd_report(c.payload, "box"), c.folder) << c.payload;
  }
  // With no known host name, a report that names a host other than localhost can't be matched and
  // is refused.
  EXPECT_FALSE(parse_cwd_report("7;file://box/home/x", ""));
  std::string longest = "9;9;/";
  // The text is a valid absolute path apart from its length, one byte over the limit, so only the
  // size check can refuse it.
  longest.resize(kOscPayloadLimit + 1, 'a');
  EXPECT_FALSE(parse_cwd_report(longest, "box"));
}

TEST(NormalizeReportedFolder, RewritesWindowsForms) {
  struct Case {
    const char* in;
    const char* out;
  };
  // A first component of exactly one letter is taken as a drive, so /c/work becomes C:\work while
  // /home/x stays as it is. Repeated slashes after the drive collapse, and /c gains the trailing
  // backslash of a root. C:x names no rooted folder and passes through unchanged.
  const Case cases[] = {
      {"/C:/Users/a b", "C:\\Users\\a b"},
      {"C:/x/y", "C:\\x\\y"},
      {"/c/work", "C:\\work"},
      {"/c", "C:\\"},
      {"/d//x", "D:\\x"},
      {"/home/x", "/home/x"},
      {"C:x", "C:x"},
      {"//server/share", "//server/share"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(normalize_reported_folder(c.in), c.out) << c.in;
}

TEST(ParsePromptMark, ReadsMarksAndPromptLinks) {
  struct Case {
    std::string payload;
    std::optional<PromptMark> mark;
  };
  // Bad numbers are treated differently by kind. An exit code that is missing, malformed or
  // outside int still gives CommandFinished, only without a code, because the command did end. A
  // prompt link with a bad number is refused altogether, though an empty number is allowed. Link
  // numbers use the full unsigned 64-bit range, so 18446744073709551615 is read and one more is
  // not. The E mark is accepted under 633 only, and a raw semicolon ends its text, so one inside
  // the command arrives as \x3b.
  const Case cases[] = {
      {"133;A", PromptStart{}},
      {"633;A;x", PromptStart{}},
      {"133;B", InputStart{}},
      {"633;C;anything;here", CommandExecuted{}},
      {"133;C", CommandExecuted{}},
      {"133;D;1", CommandFinished{1}},
      {"133;D; -42 ;x", CommandFinished{-42}},
      {"133;D;+7", CommandFinished{7}},
      {"133;D;2147483647", CommandFinished{2147483647}},
      {"133;D;-2147483648", CommandFinished{-2147483647 - 1}},
      {"133;D;2147483648", CommandFinished{}},
      {"133;D", CommandFinished{}},
      {"133;D;", CommandFinished{}},
      {"133;D;x", CommandFinished{}},
      {"133;D;-", CommandFinished{}},
      {"633;E;echo\\x20hi", CommandLine{"echo hi"}},
      {"633;E;a\\x3bb;nonce", CommandLine{"a;b"}},
      {"633;E;", CommandLine{""}},
      {"633;E", std::nullopt},
      {"633;E;x\\x4", std::nullopt},
      {"133;E;echo", std::nullopt},
      {"133;F", std::nullopt},
      {"133;AB", std::nullopt},
      {"133;", std::nullopt},
      {"133", std::nullopt},
      {"1330;A", std::nullopt},
      {"8;;brisklane-prompt:12", PromptLink{12}},
      {"8;id=7;brisklane-prompt:", PromptLink{}},
      {"8;;brisklane-prompt:+5", PromptLink{5}},
      {"8;;brisklane-prompt:18446744073709551615", PromptLink{18446744073709551615ull}},
      {"8;;brisklane-prompt:18446744073709551616", std::nullopt},
      {"8;;brisklane-prompt:-1", std::nullopt},
      {"8;;brisklane-prompt:+", std::nullopt},
      {"8;;brisklane-prompt:1a", std::nullopt},
      {"8;;https://example.org", std::nullopt},
      {"8;;", std::nullopt},
      {"8;brisklane-prompt:1", std::nullopt},
      {"133;A\xff", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_prompt_mark(c.payload), c.mark) << c.payload;
}

TEST(UnescapeMarkText, DecodesEscapesAndDropsControls) {
  struct Case {
    std::string in;
    std::optional<std::string> out;
  };
  // Escapes are decoded before controls are dropped, so \x07 disappears just like a raw BEL. Only
  // the ESC byte of a sequence goes, leaving "[2J" as plain text. A backslash that starts no known
  // escape is kept, but a broken \x makes the whole text invalid. Bytes that don't form UTF-8
  // become the replacement character.
  const Case cases[] = {
      {"echo\\x20hi", "echo hi"},
      {"a\\\\b", "a\\b"},
      {"a\\", "a\\"},
      {"a\\nb", "a\\nb"},
      {"\\xC3\\xa9", "\u00e9"},
      {"\\x+A", ""},  // a line feed, removed
      {"ring\\x07bell\x1b[2J", "ringbell[2J"},
      {"c1\xc2\x9bx", "c1x"},
      {"bad\\xff", "bad\ufffd"},
      {"x\\x4", std::nullopt},
      {"x\\x", std::nullopt},
      {"x\\xZZ", std::nullopt},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(unescape_mark_text(c.in), c.out) << c.in;

  std::string many;
  for (int i = 0; i < 1200; ++i) many += "\u00e9";
  const auto cut = unescape_mark_text(many);
  ASSERT_TRUE(cut);
  // Each é takes two bytes, so this size shows that the cap counts characters and not bytes.
  EXPECT_EQ(cut->size(), 2 * kMaxCommandTextChars);
}

TEST(ClassifyOscPayload, TriesFolderThenMarkThenStatus) {
  EXPECT_EQ(classify_osc_payload("7;file:///tmp", ""), OscReport(FolderReport{"/tmp"}));
  EXPECT_EQ(classify_osc_payload("133;D;3", ""), OscReport(PromptMark(CommandFinished{3})));
  EXPECT_EQ(classify_osc_payload("7501;?", ""), OscReport(StatusReport(StatusQuery{})));
  // A folder report from another host gives no report at all; it isn't passed on as some other
  // kind.
  EXPECT_FALSE(classify_osc_payload("7;file://far/tmp", "near"));
  EXPECT_FALSE(classify_osc_payload("0;window title", ""));
  EXPECT_FALSE(classify_osc_payload("52;c;aGk=", ""));
}

// Random output built from the pieces reports are made of: no input may crash a
// reader, and whatever is accepted keeps its bounds.
TEST(OscReaders, HoldTheirBoundsOnArbitraryOutput) {
  static const char* const kPieces[] = {"\x1b",
                                        "]",
                                        "\x07",
                                        "\x1b\\",
                                        "7;file://",
                                        "localhost",
                                        "/",
                                        "%",
                                        "%4",
                                        "%41",
                                        "%+A",
                                        "%00",
                                        "%C3",
                                        "%A9",
                                        "9;9;",
                                        "\"",
                                        " ",
                                        "133;",
                                        "633;",
                                        "A",
                                        "D",
                                        "E",
                                        ";",
                                        "8;",
                                        "brisklane-prompt:",
                                        "+",
                                        "-",
                                        "18446744073709551616",
                                        "7501;",
                                        "state=",
                                        "working",
                                        "blocked",
                                        "clear",
                                        ":",
                                        "id=",
                                        "a/b",
                                        "title=",
                                        "msg=",
                                        "QUJD",
                                        "=",
                                        "\\x",
                                        "\\",
                                        "\xc3",
                                        "\xa9",
                                        "\xff",
                                        "\x18",
                                        "\x9b",
                                        "\xe2\x80\x8b",
                                        "x",
                                        "0123456789"};
  // Random pieces seldom form a valid prefix by themselves. Starting from one of these takes the
  // rest of the chunk into the readers' inner parsing.
  static const char* const kHeads[] = {"7;file://localhost/",
                                       "7;file:///",
                                       "9;9;/",
                                       "133;D;",
                                       "633;E;",
                                       "8;;brisklane-prompt:",
                                       "7501;state=working:title=",
                                       "7501;state=blocked:id=",
                                       "7501;state=done:msg=",
                                       "133;A"};
  static const char* const kEnds[] = {"\x07", "\x1b\\"};
  // The fixed seed gives the same generator output on each run, so a failure can be repeated with
  // the same standard library. The distributions' results may differ between libraries.
  std::mt19937 rng(7501);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(kPieces) - 1);
  std::uniform_int_distribution<std::size_t> head(0, std::size(kHeads) - 1);
  std::uniform_int_distribution<int> count(0, 12);
  std::uniform_int_distribution<int> coin(0, 1);
  // One scanner serves all rounds, so a chunk without a terminator leaves a sequence open for the
  // next chunk to continue, drop or overflow.
  OscScanner scanner;
  std::size_t accepted = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string chunk;
    if (coin(rng)) chunk += std::string("\x1b]") + kHeads[head(rng)];
    for (int n = count(rng); n > 0; --n) chunk += kPieces[pick(rng)];
    // The coin is tossed twice, first for whether the chunk gets a terminator and then for which
    // one.
    if (coin(rng)) chunk += kEnds[coin(rng)];
    scanner.scan(chunk, [&](std::string_view payload) {
      // A failed ASSERT returns from this callback only, and the remaining rounds still run.
      ASSERT_LE(payload.size(), kOscPayloadLimit);
      const auto report = classify_osc_payload(payload, "box");
      if (!report) return;
      ++accepted;
      if (const auto* folder = std::get_if<FolderReport>(&*report)) {
        ASSERT_FALSE(folder->path.empty());
        EXPECT_EQ(folder->path.front(), '/');
        for (const char c : folder->path) {
          // Without the cast, bytes of 0x80 and above would be negative where char is signed, and
          // valid UTF-8 would be mistaken for control characters.
          EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7f);
        }
      } else if (const auto* mark = std::get_if<PromptMark>(&*report)) {
        if (const auto* line = std::get_if<CommandLine>(mark)) {
          // A UTF-8 character takes at most four bytes, which turns the limit in characters into
          // one in bytes.
          EXPECT_LE(line->text.size(), 4 * kMaxCommandTextChars);
          for (const char c : line->text) {
            EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7f);
          }
        }
      } else if (const auto* status = std::get_if<StatusReport>(&*report)) {
        // The list starts empty for each report, so the sizes checked below come from this report
        // alone.
        std::vector<AgentStatus> list;
        apply_agent_status(list, *status);
        for (const auto& s : list) {
          EXPECT_LE(s.id.size(), kMaxStatusIdBytes);
          EXPECT_LE(s.title.value_or("").size(), kStatusTitleBytes);
          EXPECT_LE(s.message.value_or("").size(), kStatusMessageBytes);
        }
      }
    });
  }
  // Guards against an empty success: if nearly everything were refused, the checks above would
  // hardly run and the test would still pass.
  EXPECT_GT(accepted, 1000u);
}

}  // namespace
}  // namespace brisklane::terminal
