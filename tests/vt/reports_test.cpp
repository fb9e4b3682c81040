// Replies, OSC handling and mode state.

#include <gtest/gtest.h>

#include "vt_test_util.hpp"

namespace brisklane::vt {
namespace {

using test::make;
using test::Recorder;

// An empty `reply` asserts that the terminal stays silent. Both strings are built from literals,
// so a zero byte inside one would cut it short.
struct ReplyCase {
  // Becomes the suffix of the gtest case name, so it must be unique in the table and hold letters,
  // digits and underscores only.
  const char* name;
  std::string input;
  std::string reply;
};

class Replies : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(Replies, Answer) {
  Recorder rec;
  // The pixel replies are worked out from this size. 24 rows of 18 and 80 columns of 9 give the
  // 432;720 of text_area_pixels, height before width.
  rec.size = TextAreaSize{80, 24, 9, 18};
  auto t = make(80, 24, 100, &rec);
  t.advance(GetParam().input);
  // The recorder gathers every reply of the input into one string, so a case with two queries
  // expects both answers joined, in the order asked.
  EXPECT_EQ(rec.written, GetParam().reply);
}

const ReplyCase kReplies[] = {
    {"da1", "\x1b[c", "\x1b[?62;22c"},
    {"da1_zero", "\x1b[0c", "\x1b[?62;22c"},
    {"da2", "\x1b[>c", "\x1b[>1;10;0c"},
    {"dsr_ok", "\x1b[5n", "\x1b[0n"},
    {"cpr", "\x1b[3;7H\x1b[6n", "\x1b[3;7R"},
    {"cpr_pending_wrap_reports_last_column", "\x1b[1;79Hab\x1b[6n", "\x1b[1;80R"},
    {"cpr_origin_relative", "\x1b[5;10r\x1b[?6h\x1b[2;3H\x1b[6n", "\x1b[2;3R"},
    {"decxcpr", "\x1b[2;2H\x1b[?6n", "\x1b[?2;2;1R"},
    {"text_area_pixels", "\x1b[14t", "\x1b[4;432;720t"},
    {"cell_pixels", "\x1b[16t", "\x1b[6;18;9t"},
    {"text_area_cells", "\x1b[18t", "\x1b[8;24;80t"},
    {"title_report_never_answered", "\x1b]2;rm -rf ~\x07\x1b[21t\x1b[20t", ""},
    {"decrqm_set", "\x1b[?2004h\x1b[?2004$p", "\x1b[?2004;1$y"},
    {"decrqm_reset", "\x1b[?1$p", "\x1b[?1;2$y"},
    {"decrqm_unknown", "\x1b[?4242$p", "\x1b[?4242;0$y"},
    {"decrqm_ansi_irm", "\x1b[4h\x1b[4$p", "\x1b[4;1$y"},
    {"decrqm_sync_output", "\x1b[?2026h\x1b[?2026$p", "\x1b[?2026;1$y"},
    {"kitty_query_default", "\x1b[?u", "\x1b[?0u"},
    {"kitty_push_query", "\x1b[>5u\x1b[?u", "\x1b[?5u"},
    {"kitty_push_pop", "\x1b[>1u\x1b[>3u\x1b[<u\x1b[?u", "\x1b[?1u"},
    {"kitty_pop_too_many", "\x1b[>1u\x1b[<9u\x1b[?u", "\x1b[?0u"},
    {"kitty_set_or_andnot", "\x1b[>1u\x1b[=8;2u\x1b[?u\x1b[=1;3u\x1b[?u", "\x1b[?9u\x1b[?8u"},
    {"kitty_flags_masked", "\x1b[>255u\x1b[?u", "\x1b[?31u"},
    {"osc4_query_palette", "\x1b]4;1;?\x07", "\x1b]4;1;rgb:cdcd/3131/3131\x07"},
    {"osc4_query_st_terminator", "\x1b]4;1;?\x1b\\", "\x1b]4;1;rgb:cdcd/3131/3131\x1b\\"},
    {"osc4_set_then_query", "\x1b]4;1;#102030\x07\x1b]4;1;?\x07",
     "\x1b]4;1;rgb:1010/2020/3030\x07"},
    {"osc4_reset", "\x1b]4;1;rgb:ff/00/00\x07\x1b]104;1\x07\x1b]4;1;?\x07",
     "\x1b]4;1;rgb:cdcd/3131/3131\x07"},
    {"osc4_unknown_colour_not_answered", "\x1b]4;2;?\x07", ""},
    {"osc11_query", "\x1b]11;?\x07", "\x1b]11;rgb:1e1e/1e1e/2e2e\x07"},
    {"osc11_set_reset", "\x1b]11;rgb:ffff/8080/0000\x07\x1b]11;?\x07\x1b]111\x07\x1b]11;?\x07",
     "\x1b]11;rgb:ffff/8080/0000\x07\x1b]11;rgb:1e1e/1e1e/2e2e\x07"},
    {"osc52_read_refused", "\x1b]52;c;?\x07", ""},
    {"decrqss_sgr", "\x1b[1;31m\x1bP$qm\x1b\\", "\x1bP1$r0;1;38:5:1m\x1b\\"},
    {"decrqss_stbm", "\x1b[2;5r\x1bP$qr\x1b\\", "\x1bP1$r2;5r\x1b\\"},
    {"decrqss_unknown", "\x1bP$qx\x1b\\", "\x1bP0$r\x1b\\"},
};
INSTANTIATE_TEST_SUITE_P(Reports, Replies, ::testing::ValuesIn(kReplies),
                         [](const auto& i) { return std::string(i.param.name); });

// The core names whoever its owner says it is; it knows no product itself.
TEST(Reports, VersionReportNamesTheConfiguredProgram) {
  struct {
    const char* name;
    const char* version;
    const char* reply;
  } const table[] = {
      {"Lane", "1.2.3", "\x1bP>|Lane 1.2.3\x1b\\"},
      {"Lane", "", "\x1bP>|Lane\x1b\\"},
      {"", "", "\x1bP>|\x1b\\"},
  };
  // With no version the separating space goes too, and with neither name nor version the reply is
  // still sent, with an empty body.
  for (const auto& row : table) {
    // A new recorder for each row, because `written` accumulates and would carry the previous
    // reply into this comparison.
    Recorder rec;
    TerminalConfig config;
    config.program_name = row.name;
    config.program_version = row.version;
    Terminal t(config, &rec);
    t.advance("\x1b[>q");
    EXPECT_EQ(rec.written, row.reply) << row.name << " " << row.version;
  }
}

TEST(Reports, KittyStacksArePerScreen) {
  Recorder rec;
  auto t = make(20, 5, 10, &rec);
  // Pushes 1 on the main screen, then switches to the alternate one, whose own stack is still
  // empty and so reads 0.
  t.advance("\x1b[>1u\x1b[?1049h");
  EXPECT_EQ(t.modes().kitty_flags, 0);
  t.advance("\x1b[>8u");
  EXPECT_EQ(t.modes().kitty_flags, 8);
  // Going back must show the main screen's 1 again, neither the 8 pushed on the alternate screen
  // nor 0.
  t.advance("\x1b[?1049l");
  EXPECT_EQ(t.modes().kitty_flags, 1);
}

TEST(Osc, Titles) {
  Recorder rec;
  auto t = make(20, 5, 10, &rec);
  // OSC 0 and OSC 2 both set the title. The control characters U+0001 and U+009B (bytes c2 9b) are
  // removed from inside the text, which leaves "two". The last, empty title counts as a reset and
  // not as a title of its own.
  t.advance("\x1b]0;one\x07\x1b]2;t\x01w\xc2\x9bo\x1b\\\x1b]2;\x07");
  EXPECT_EQ(rec.titles, (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(rec.title_resets, 1);
  // Exactly 4 KiB is a title; one byte more is dropped whole.
  t.advance("\x1b]2;" + std::string(4096, 'a') + "\x07");
  t.advance("\x1b]2;" + std::string(4097, 'b') + "\x07");
  // Two titles from before plus the 4096-byte one. The longer one must add nothing, not even a
  // cut-off version.
  ASSERT_EQ(rec.titles.size(), 3u);
  EXPECT_EQ(rec.titles.back(), std::string(4096, 'a'));
  // Title stack push and pop.
  t.advance("\x1b]2;saved\x07\x1b[22;0t\x1b]2;vim\x07\x1b[23;0t");
  // Popping reports the restored title to the listener again, so the recorder and the terminal's
  // own title must agree.
  EXPECT_EQ(rec.titles.back(), "saved");
  EXPECT_EQ(t.title(), "saved");
}

TEST(Osc, ClipboardWrites) {
  Recorder rec;
  auto t = make(20, 5, 10, &rec);
  t.advance("\x1b]52;c;aGVsbG8gd29ybGQ=\x07");    // "hello world"
  t.advance("\x1b]52;p;bGluZTEKbGluZTI=\x1b\\");  // "line1\nline2"
  t.advance("\x1b]52;c;not base64!\x07");
  // The invalid base64 produces no write at all, not even an empty one. ASSERT, because the next
  // lines index both entries.
  ASSERT_EQ(rec.clipboard.size(), 2u);
  EXPECT_EQ(rec.clipboard[0], std::make_pair(ClipboardKind::Clipboard, std::string("hello world")));
  EXPECT_EQ(rec.clipboard[1], std::make_pair(ClipboardKind::Primary, std::string("line1\nline2")));
  // 1 MiB of data is accepted; more is dropped, not cut short.
  const std::string mib(1u << 20, 'A');
  // The limit counts encoded characters: 1048576 of them decode to 786432 bytes.
  t.advance("\x1b]52;c;" + mib + "\x07");
  EXPECT_EQ(rec.clipboard.size(), 3u);
  // Four more characters keep the length a multiple of 4, so the base64 is still valid and only
  // its size can be the reason for the drop.
  t.advance("\x1b]52;c;" + mib + "AAAA\x07");
  EXPECT_EQ(rec.clipboard.size(), 3u);
  // The parser must have left the dropped string at its terminator, or this text would be
  // swallowed with it. Nothing has printed before, so it starts at column 0 of row 0.
  t.advance("after");
  EXPECT_EQ(test::row_text(t.line(0)), "after");
}

TEST(Osc, UnknownNumbersAreForwarded) {
  Recorder rec;
  auto t = make(20, 5, 10, &rec);
  t.advance("\x1b]7;file://host/tmp\x07\x1b]133;A\x1b\\\x1b]7501;?\x07\x1b]633;E;ls\x07");
  // What is forwarded is the number and the payload without introducer or terminator, the same
  // whether BEL or ST ended it.
  EXPECT_EQ(rec.oscs,
            (std::vector<std::string>{"7;file://host/tmp", "133;A", "7501;?", "633;E;ls"}));
}

TEST(Osc, HyperlinksOnCells) {
  auto t = make(20, 3);
  // Columns: a is 0, "link" is 1 to 4, b is 5 and z is 6. The last link is left open.
  t.advance("a\x1b]8;id=p1;https://x.test/\x1b\\link\x1b]8;;\x1b\\b\x1b]8;;file:///y\x07z");
  // The reference stays bound to the row, so the `w` written further down shows up through it at
  // column 7.
  const Row& r = t.line(0);
  EXPECT_EQ(r.extra(0), nullptr);
  ASSERT_NE(r.extra(1), nullptr);
  EXPECT_EQ(r.extra(1)->link->uri, "https://x.test/");
  EXPECT_EQ(r.extra(1)->link->id, "p1");
  // First and last letter of the run must have the same link, compared directly and not by its
  // address text.
  EXPECT_EQ(r.extra(4)->link, r.extra(1)->link);
  EXPECT_EQ(r.extra(5), nullptr);
  ASSERT_NE(r.extra(6), nullptr);
  EXPECT_FALSE(r.extra(6)->link->id.empty());  // made up
  // Two links without ids get different made-up ids.
  t.advance("\x1b]8;;file:///y\x07w");
  // Both links have the same address, so equal addresses alone must not join them into one.
  EXPECT_NE(r.extra(7)->link->id, r.extra(6)->link->id);
}

TEST(Modes, SetAndReset) {
  auto t = make(20, 5);
  t.advance(
      "\x1b[?1h\x1b=\x1b[?2004h\x1b[?1000h\x1b[?1002h\x1b[?1006h\x1b[?1004h\x1b[?1007h"
      "\x1b[?25l\x1b[?2026h");
  // A reference, not a copy: the checks after each later advance() read the current state through
  // it.
  const Modes& m = t.modes();
  EXPECT_TRUE(m.app_cursor);
  EXPECT_TRUE(m.app_keypad);
  EXPECT_TRUE(m.bracketed_paste);
  // 1000 and 1002 share one field, and 1002 was set after 1000.
  EXPECT_EQ(m.mouse, MouseMode::Drag);
  EXPECT_TRUE(m.mouse_motion());
  EXPECT_TRUE(m.sgr_mouse());
  EXPECT_TRUE(m.focus_reporting);
  EXPECT_TRUE(m.alternate_scroll);
  EXPECT_FALSE(m.cursor_visible);
  EXPECT_TRUE(m.synchronized_output);
  t.advance("\x1b[?1l\x1b>\x1b[?1002l\x1b[?1006l\x1b[?25h");
  EXPECT_FALSE(m.app_cursor);
  EXPECT_FALSE(m.app_keypad);
  // Resetting 1002 turns mouse reporting off altogether. It does not fall back to 1000, although
  // that was set and never reset.
  EXPECT_EQ(m.mouse, MouseMode::None);
  EXPECT_FALSE(m.sgr_mouse());
  EXPECT_TRUE(m.cursor_visible);
  // Several modes in one sequence.
  t.advance("\x1b[?1003;1015h");
  EXPECT_EQ(m.mouse, MouseMode::Motion);
  EXPECT_EQ(m.mouse_encoding, MouseEncoding::Urxvt);
}

TEST(Modes, CursorStyle) {
  auto t = make(20, 5);
  // The flag is true for a blinking cursor. Odd numbers blink and even ones are steady, except 0,
  // which is the blinking block.
  const std::pair<const char*, CursorStyle> cases[] = {
      {"\x1b[0 q", {CursorShape::Block, true}},     {"\x1b[2 q", {CursorShape::Block, false}},
      {"\x1b[3 q", {CursorShape::Underline, true}}, {"\x1b[4 q", {CursorShape::Underline, false}},
      {"\x1b[5 q", {CursorShape::Beam, true}},      {"\x1b[6 q", {CursorShape::Beam, false}},
  };
  for (const auto& [seq, style] : cases) {
    t.advance(seq);
    EXPECT_EQ(t.cursor_style(), style) << seq;
  }
  t.advance("\x1b[7 q");  // out of range: unchanged
  // Relies on the table ending with the steady beam, which is the style that must survive.
  EXPECT_EQ(t.cursor_style(), (CursorStyle{CursorShape::Beam, false}));
}

TEST(Sgr, Attributes) {
  auto t = make(40, 2);
  // Each letter A to H lands in columns 0 to 7 and shows the attributes set just before it.
  t.advance(
      "\x1b[1;2;3;4;5;7;8;9;53mA\x1b[0m"
      "\x1b[4:3;58;2;10;20;30mB\x1b[24;59m"
      "\x1b[38;5;196;48;2;1;2;3mC\x1b[39;49m"
      "\x1b[38:2::4:5:6mD\x1b[38:2:7:8:9mE\x1b[91;102mF\x1b[21mG\x1b[4:0mH");
  const Row& r = t.line(0);
  const Cell& a = r[0];
  EXPECT_TRUE(a.bold() && a.dim() && a.italic() && a.blink() && a.inverse() && a.hidden() &&
              a.strike() && a.overline());
  EXPECT_EQ(a.underline(), UnderlineStyle::Single);
  EXPECT_EQ(r[1].underline(), UnderlineStyle::Curly);
  ASSERT_NE(r.extra(1), nullptr);
  EXPECT_EQ(r.extra(1)->underline_color, Color::rgb(10, 20, 30));
  EXPECT_EQ(r[2].fg(), Color::indexed(196));
  EXPECT_EQ(r[2].bg(), Color::rgb(1, 2, 3));
  // 24 and 59 ended B's underline and its colour, so C needs no side-table entry.
  EXPECT_EQ(r.extra(2), nullptr);
  // D's colour has an empty colour-space field after the 2 and E's leaves the field out. Both
  // forms must give the same kind of RGB value.
  EXPECT_EQ(r[3].fg(), Color::rgb(4, 5, 6));
  EXPECT_EQ(r[4].fg(), Color::rgb(7, 8, 9));
  // Bright colours are palette entries 8 and up: 91 is 8 + 1 and 102 is 8 + 2.
  EXPECT_EQ(r[5].fg(), Color::indexed(9));
  EXPECT_EQ(r[5].bg(), Color::indexed(10));
  EXPECT_EQ(r[6].underline(), UnderlineStyle::Double);
  EXPECT_EQ(r[7].underline(), UnderlineStyle::None);
  // Erased cells take the background colour only.
  t.advance("\x1b[2;1H\x1b[1;44m\x1b[K");
  EXPECT_EQ(t.line(1)[5].bg(), Color::indexed(4));
  EXPECT_FALSE(t.line(1)[5].bold());
}

TEST(Bell, Rings) {
  Recorder rec;
  auto t = make(20, 5, 10, &rec);
  // Two BEL bytes but one ring, since the second only ends the OSC string. The literal is split
  // because \x07 followed by b would be read as one longer hex escape.
  t.advance(
      "a\x07"
      "b\x1b]0;x\x07");
  EXPECT_EQ(rec.bells, 1);
}

}  // namespace
}  // namespace brisklane::vt
