// The parser on its own: bytes in, handler calls out. Text runs are merged
// into one call before comparing, since where a run is cut depends on the
// reads and is no part of what the parser means.

#include "vt/parser.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/utf8.hpp"

namespace brisklane::vt {
namespace {

// Writes a sequence back in the order its parts arrive after the introducer: prefix, parameters,
// intermediates, final. ESC [ ? 1049 h becomes "?1049h". An empty parameter comes out as 0, so the
// table expects "0;5;0m" for ESC [ ; 5 ; m.
std::string describe(const Sequence& s) {
  std::string out;
  // A zero prefix means there was none; appending it anyway would put a NUL into the text and no
  // comparison would match.
  if (s.prefix) out += s.prefix;
  for (int i = 0; i < s.params.size(); ++i) {
    // The separator belongs to the parameter after it: is_sub(i) says whether a colon came before
    // parameter i. The first has none, so 38:2:1 and 38;2;1 stay distinct.
    if (i) out += s.params.is_sub(i) ? ':' : ';';
    out += std::to_string(s.params.raw(i));
  }
  for (int i = 0; i < s.intermediate_count; ++i) out += s.intermediates[i];
  out += s.final;
  return out;
}

// Turns handler calls into one list of strings that can be compared with ==. Text is held in text_
// until some other call arrives, and each of those flushes first, so the list keeps the true order
// of text and sequences while cuts inside a text run leave no trace.
class Recorder : public ParserHandler {
 public:
  std::vector<std::string> calls;

  void print_ascii(std::string_view text) override { text_.append(text); }
  // Goes back to UTF-8 so that both print calls fill the same buffer, and a run that mixes ASCII
  // and wider characters is recorded as one text entry.
  void print(std::u32string_view text) override { text_ += base::encode_utf8(text); }
  void execute(uint8_t control) override {
    flush();
    char b[16];
    std::snprintf(b, sizeof b, "exec %02X", control);
    calls.emplace_back(b);
  }
  void esc_dispatch(const Sequence& seq) override {
    flush();
    calls.push_back("esc " + describe(seq));
  }
  void csi_dispatch(const Sequence& seq) override {
    flush();
    calls.push_back("csi " + describe(seq));
  }
  void osc_dispatch(std::string_view payload, bool bel) override {
    flush();
    calls.push_back("osc " + std::string(payload) + (bel ? " BEL" : " ST"));
  }
  void dcs_dispatch(const Sequence& header, std::string_view data) override {
    flush();
    calls.push_back("dcs " + describe(header) + " " + std::string(data));
  }
  // Text at the very end of the input has no later call to flush it, so the list must be taken
  // through here and not read from calls directly.
  std::vector<std::string> done() {
    flush();
    return calls;
  }

 private:
  // With nothing pending no entry is made; otherwise two controls in a row would have an empty
  // "text " between them.
  void flush() {
    if (!text_.empty()) calls.push_back("text " + text_);
    text_.clear();
  }
  std::string text_;
};

// One parser takes all the writes in turn, so a sequence or character begun in one write can be
// finished by the next. Each run starts from a fresh parser, so cases can't affect each other.
std::vector<std::string> run(const std::vector<std::string>& writes) {
  Parser p;
  Recorder r;
  for (const std::string& w : writes) p.feed(r, w);
  return r.done();
}

// One input and the calls it must give. The bytes are built from C string literals, which end at
// the first NUL, so a case that needs a NUL byte would have to give the length explicitly.
struct Case {
  const char* name;
  std::string bytes;
  std::vector<std::string> calls;
};

const std::string kEsc = "\x1b";
// UTF-8 for U+FFFD, the replacement character that stands in for malformed input.
const std::string kFffd = "\xEF\xBF\xBD";

// Many literals are split in two because a hex escape swallows every hex digit after it: "\xA9"
// followed by "b" in the same literal would be read as one escape that is too large. Keep the
// split when adding a case whose next character is 0-9, a-f or A-F.
std::vector<Case> cases() {
  return {
      {"ascii", "hello", {"text hello"}},
      {"two-byte", "a\xC3\xA9z", {"text a\xC3\xA9z"}},
      {"three-byte", "\xE2\x82\xAC", {"text \xE2\x82\xAC"}},
      {"four-byte", "x\xF0\x9F\x98\x80y", {"text x\xF0\x9F\x98\x80y"}},
      {"mixed widths and scripts",
       "\xCE\xB1"
       "b\xE4\xB8\xAD"
       "c\xF0\x9F\x9A\x80"
       "d\xC3\xA9",
       {"text \xCE\xB1"
        "b\xE4\xB8\xAD"
        "c\xF0\x9F\x9A\x80"
        "d\xC3\xA9"}},
      {"overlong, surrogate and too large are one replacement each",
       "\xE0\x80\xAF"
       "a\xED\xA0\x80"
       "b\xF4\x90\x80\x80"
       "c\xF0\x80\x80\xAF",
       {"text " + kFffd + "a" + kFffd + "b" + kFffd + "c" + kFffd}},
      {"bytes that never start a character",
       "\xC0\xC1\xF5\xFF"
       "a",
       {"text " + kFffd + kFffd + kFffd + kFffd + "a"}},
      {"cut by ascii",
       "\xE2\x82"
       "a",
       {"text " + kFffd + "a"}},
      {"cut by a control", "\xF0\x9F\x0A", {"text " + kFffd, "exec 0A"}},
      {"cut by ESC", "\xC3" + kEsc + "[m", {"text " + kFffd, "csi m"}},
      {"stray continuation",
       "\x80"
       "a",
       {"text " + kFffd + "a"}},
      {"C1 as UTF-8 is a control",
       "a\xC2\x85"
       "b",
       {"text a", "exec 85", "text b"}},
      {"C1 as UTF-8 inside longer text",
       "abc\xC2\x84"
       "defg",
       {"text abc", "exec 84", "text defg"}},
      {"CSI as UTF-8",
       "\xC2\x9B"
       "2J",
       {"csi 2J"}},
      {"CSI with params", kEsc + "[1;22;333H", {"csi 1;22;333H"}},
      {"CSI sub-parameters", kEsc + "[38:2:1:2:3m", {"csi 38:2:1:2:3m"}},
      {"CSI private", kEsc + "[?1049h", {"csi ?1049h"}},
      {"CSI intermediate", kEsc + "[2 q", {"csi 2 q"}},
      {"CSI value saturates", kEsc + "[99999999m", {"csi 65535m"}},
      {"CSI empty parameters", kEsc + "[;5;m" + kEsc + "[m", {"csi 0;5;0m", "csi m"}},
      {"CSI sub-parameters after parameters",
       kEsc + "[1;58:2::9:8:7;4:3m",
       {"csi 1;58:2:0:9:8:7;4:3m"}},
      {"CSI keeps 32 parameters",
       kEsc +
           "[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20;21;22;23;24;25;26;27;28;29;30;31;"
           "32;33;34m",
       {"csi 1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20;21;22;23;24;25;26;27;28;29;30;31;"
        "32m"}},
      {"CSI two intermediates", kEsc + "[1$ p", {"csi 1$ p"}},
      {"CSI three intermediates are dropped",
       kEsc + "[1$!\"p"
              "a",
       {"text a"}},
      {"CSI parameter after an intermediate is ignored",
       kEsc + "[1$2p"
              "a",
       {"text a"}},
      {"CSI private marker inside parameters is ignored",
       kEsc + "[1?2h"
              "a",
       {"text a"}},
      {"DEL and 8-bit bytes inside CSI are skipped",
       kEsc + "[1\x7F;\xC3"
              "2m",
       {"csi 1;2m"}},
      {"C0 inside CSI is executed", kEsc + "[1\x08;2\x0DH", {"exec 08", "exec 0D", "csi 1;2H"}},
      {"CAN aborts CSI",
       kEsc + "[12\x18"
              "A",
       {"text A"}},
      {"SUB aborts CSI",
       kEsc + "[12\x1A"
              "A",
       {"text A"}},
      {"ESC restarts CSI", kEsc + "[12" + kEsc + "[3m", {"csi 3m"}},
      {"ESC final", kEsc + "7" + kEsc + "(0", {"esc 7", "esc (0"}},
      {"OSC BEL", kEsc + "]0;title\x07", {"osc 0;title BEL"}},
      {"OSC ST", kEsc + "]2;t\xC3\xADtulo" + kEsc + "\\", {"osc 2;t\xC3\xADtulo ST"}},
      {"OSC C1 ST as UTF-8",
       kEsc + "]1;x\xC2\x9C"
              "a",
       {"osc 1;x ST", "text a"}},
      {"CAN aborts OSC",
       kEsc + "]0;abc\x18"
              "z",
       {"text z"}},
      {"SUB aborts OSC",
       kEsc + "]0;abc\x1A"
              "z",
       {"text z"}},
      {"ESC abandons OSC", kEsc + "]0;abc" + kEsc + "[1m", {"csi 1m"}},
      {"controls are no OSC payload",
       kEsc + "]0;a\x01"
              "b\x07",
       {"osc 0;ab BEL"}},
      {"DCS", kEsc + "P1$qm" + kEsc + "\\", {"dcs 1$q m"}},
      {"CAN aborts DCS data",
       kEsc + "P$qm\x18"
              "k",
       {"text k"}},
      {"CAN aborts DCS header",
       kEsc + "P1;2\x18"
              "k",
       {"text k"}},
      {"SUB aborts DCS header",
       kEsc + "P1;2\x1A"
              "k",
       {"text k"}},
      {"ESC abandons DCS", kEsc + "P$qm" + kEsc + "[2J", {"csi 2J"}},
      {"APC dropped", kEsc + "_Gdata" + kEsc + "\\ok", {"text ok"}},
      {"CAN aborts APC", kEsc + "_Gda\x18ok", {"text ok"}},
  };
}

TEST(Parser, WholeInputGivesTheExpectedCalls) {
  for (const Case& c : cases()) {
    // A non-fatal check, so one failing case doesn't hide the ones after it; the name tells which
    // it was.
    EXPECT_EQ(run({c.bytes}), c.calls) << c.name;
  }
}

// Output arrives in arbitrary reads: every cut of every case, and one byte
// at a time, gives the calls of the whole.
TEST(Parser, EveryCutGivesTheSameCalls) {
  for (const Case& c : cases()) {
    // Starts at 1 and stops before the size, so neither half is empty. The three bytes of the
    // "three-byte" case are cut after 1 and after 2, both inside the character.
    for (std::size_t cut = 1; cut < c.bytes.size(); ++cut) {
      EXPECT_EQ(run({c.bytes.substr(0, cut), c.bytes.substr(cut)}), c.calls)
          << c.name << ", cut at " << cut;
    }
    std::vector<std::string> bytes;
    // The (1, b) form builds a string of one character b, whatever its value.
    for (char b : c.bytes) bytes.emplace_back(1, b);
    EXPECT_EQ(run(bytes), c.calls) << c.name << ", byte by byte";
  }
}

// Long printable runs are measured many bytes at a time: a byte at either
// edge of the printable range, at any place in the run, must end the run
// exactly where the byte-wise reading ends it.
TEST(Parser, LongRunsEndWhereTheByteWiseReadingEndsThem) {
  // Long enough that bytes before and after the odd one can be measured in bulk, with the odd one
  // landing at varying offsets.
  const std::string run_of_40(40, 'x');
  // 1F and 7F lie just outside the printable range, space and ~ are its two ends; the rest are a
  // stray continuation byte, a byte that is never valid UTF-8, a whole two-byte character and a
  // sequence.
  for (const std::string& odd :
       {std::string("\x1F"), std::string(" "), std::string("~"), std::string("\x7F"),
        std::string("\x80"), std::string("\xFF"), std::string("\xC3\xA9"), kEsc + "[m"}) {
    // The bound is inclusive, giving 41 places: before the first x, between any two, and after the
    // last.
    for (std::size_t at = 0; at <= run_of_40.size(); ++at) {
      const std::string bytes = run_of_40.substr(0, at) + odd + run_of_40.substr(at);
      std::vector<std::string> one_by_one;
      for (char b : bytes) one_by_one.emplace_back(1, b);
      // The byte-wise run is the reference here, so no expected list is written out. The cast to
      // uint8_t keeps 0x80 from printing as a negative number where char is signed.
      EXPECT_EQ(run({bytes}), run(one_by_one)) << "byte " << int(uint8_t(odd[0])) << " at " << at;
    }
  }
}

// An OSC beyond the bound is dropped whole whatever ends it, the parser
// holds no more than the bound while it runs and lets the memory go after,
// and the next sequence is read as usual.
TEST(Parser, OversizedStringsAreBoundedAndDropped) {
  const std::string huge(Parser::kMaxOscBytes * 4, 'x');
  for (const std::string& end :
       {std::string("\x07"), kEsc + "\\", std::string("\x18"), std::string("\x1A"), kEsc + "[m"}) {
    Parser p;
    Recorder r;
    p.feed(r, kEsc + "]52;c;");
    // Fed in 64 KiB pieces, so the bound has to hold across many feeds and not just within one;
    // substr shortens the last piece if needed.
    for (std::size_t at = 0; at < huge.size(); at += 65536) p.feed(r, huge.substr(at, 65536));
    // The buffer may grow by doubling past the bound, never with the input.
    EXPECT_LE(p.held_bytes(), Parser::kMaxOscBytes * 2);
    p.feed(r, end);
    EXPECT_LE(p.held_bytes(), 64u * 1024) << "memory kept after the string ended";
    // A short OSC straight after shows that the dropping ended with the oversized string and that
    // the parser is back in its ground state.
    p.feed(r, kEsc +
                  "]0;ok\x07"
                  "after");
    std::vector<std::string> calls = r.done();
    // ESC [ m abandons the string but is a sequence in its own right, so it is still dispatched.
    // The other four endings are used up by the string and leave no call.
    if (end == kEsc + "[m") {
      EXPECT_EQ(calls, (std::vector<std::string>{"csi m", "osc 0;ok BEL", "text after"}));
    } else {
      EXPECT_EQ(calls, (std::vector<std::string>{"osc 0;ok BEL", "text after"}));
    }
  }
  // The same for a DCS, whose bound is smaller.
  Parser p;
  Recorder r;
  // Here header, oversized data and terminator all come in a single feed, so the bound must also
  // hold inside one call. The short DCS that follows is the one call expected.
  p.feed(r, kEsc + "Pq" + std::string(Parser::kMaxDcsBytes * 4, '#') + kEsc + "\\");
  p.feed(r, kEsc + "P$qm" + kEsc + "\\");
  EXPECT_EQ(r.done(), (std::vector<std::string>{"dcs $q m"}));
}

}  // namespace
}  // namespace brisklane::vt
