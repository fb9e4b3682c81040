// Control sequences and the screen they must leave, as tables.

#include <gtest/gtest.h>

#include "vt_test_util.hpp"

namespace brisklane::vt {
namespace {

using test::make;
using test::screen;

// One row of a table: the bytes fed to a fresh terminal of cols by rows cells, and the text and
// cursor they must leave behind. Rows are written as positional initialisers, so a change in
// member order would silently shift values between rows, cols and the cursor fields.
struct Case {
  // Doubles as the last part of the gtest test name, so it must be unique within its table and
  // hold just letters, digits and underscores.
  const char* name;
  int cols;
  int rows;
  // Built from a string literal, which ends at the first NUL byte. An input that needs an embedded
  // NUL cannot be written this way, because the rest would be cut off.
  std::string input;
  // One string per screen row, top to bottom. Vector equality compares the length too, so blank
  // rows must be listed as "". The dump strips trailing spaces, so an erased row end and one
  // filled with spaces look the same.
  std::vector<std::string> expected;
  // Counted from zero, while the sequences count from one: CSI 2;4H goes to row 1, column 3, and
  // the X printed there leaves the cursor in column 4.
  int cursor_row;
  // Never reaches cols. After a character fills the last column the cursor stays on it, so "abcde"
  // on 5 columns expects 4.
  int cursor_col;
};

// gtest finds this by argument-dependent lookup, so it must stay in the same namespace as Case.
// Without it a failure report would dump the bytes of the struct instead of the name.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

// Holds no state: each case builds its own terminal, so cases cannot affect one another. Every
// table below is attached with its own prefix, which lets two tables use the same case name.
class ScreenTable : public ::testing::TestWithParam<Case> {};

TEST_P(ScreenTable, LeavesScreenAndCursor) {
  const Case& c = GetParam();
  auto t = make(c.cols, c.rows);
  t.advance(c.input);
  // EXPECT rather than ASSERT, so a wrong screen still lets the cursor checks run and report.
  EXPECT_EQ(screen(t), c.expected) << c.name;
  EXPECT_EQ(t.cursor().point.line, c.cursor_row) << c.name;
  EXPECT_EQ(t.cursor().point.column, c.cursor_col) << c.name;
}

// A macro, because adjacent string literals are joined at compile time and a constant could not
// be. Hex escapes swallow every hex digit that follows, so text after one starts a new literal
// where needed: "\x1bc" would be read as a single escape, while ESC "c" is ESC followed by c.
#define ESC "\x1b"
#define CSI "\x1b["

// Positions past an edge are clamped, not ignored: on 10 by 3, CSI 9999;9999H lands on row 2,
// column 9. In cnl_cpl, "ab" and CSI 2E lead to row 2, column 0, x moves to column 1, CSI F goes
// back to row 1, column 0, and y ends at column 1. In c0_inside_csi_executes the line feed runs at
// once and moves to row 1, then the unfinished CSI 2 B still completes and stops at row 2. CAN
// instead drops the sequence, so the C after it is printed.
const Case kCursorMotion[] = {
    {"cup_home",
     10,
     3,
     "abc" CSI "H"
     "X",
     {"Xbc", "", ""},
     0,
     1},
    {"cup_row_col", 10, 3, CSI "2;4HX", {"", "   X", ""}, 1, 4},
    {"cup_zero_is_one", 10, 3, CSI "0;0HX", {"X", "", ""}, 0, 1},
    {"cup_clamps_9999", 10, 3, CSI "9999;9999HX", {"", "", "         X"}, 2, 9},
    {"cup_clamps_10000", 10, 3, CSI "10000;10000H", {"", "", ""}, 2, 9},
    {"cup_clamps_16383", 10, 3, CSI "16383;16383H", {"", "", ""}, 2, 9},
    {"cup_clamps_32767", 10, 3, CSI "32767;32767H", {"", "", ""}, 2, 9},
    {"cup_overflow_saturates", 10, 3, CSI "99999999999999999999;2H", {"", "", ""}, 2, 1},
    {"cuu_stops_at_top", 10, 3, CSI "3;3H" CSI "9999A", {"", "", ""}, 0, 2},
    {"cud_stops_at_bottom", 10, 3, CSI "32767B", {"", "", ""}, 2, 0},
    {"cuf_stops_at_right", 10, 3, CSI "65535C", {"", "", ""}, 0, 9},
    {"cub_stops_at_left", 10, 3, "abc" CSI "9D", {"abc", "", ""}, 0, 0},
    {"cnl_cpl",
     10,
     4,
     "ab" CSI "2E"
     "x" CSI "F"
     "y",
     {"ab", "y", "x", ""},
     1,
     1},
    {"cha_hpa",
     10,
     2,
     CSI "5G"
         "a" CSI "2`"
         "b",
     {" b  a", ""},
     0,
     2},
    {"vpa_keeps_column",
     10,
     3,
     CSI "1;4H" CSI "3d"
         "z",
     {"", "", "   z"},
     2,
     4},
    {"hpr_vpr",
     10,
     3,
     CSI "2a" CSI "1e"
         "q",
     {"", "  q", ""},
     1,
     3},
    {"bs_at_left_edge", 10, 2, "\b\bx", {"x", ""}, 0, 1},
    {"cr_lf", 10, 3, "ab\r\ncd", {"ab", "cd", ""}, 1, 2},
    {"lf_keeps_column", 10, 3, "ab\ncd", {"ab", "  cd", ""}, 1, 4},
    {"vt_ff_are_lf",
     10,
     3,
     "a\x0b"
     "b\x0c"
     "c",
     {"a", " b", "  c"},
     2,
     3},
    {"lnm_makes_lf_newline",
     10,
     3,
     CSI "20h"
         "ab\ncd",
     {"ab", "cd", ""},
     1,
     2},
    {"ind_ri_nel",
     10,
     3,
     "a" ESC "D"
     "b" ESC "E"
     "c" ESC "M"
     "d",
     {"a", " d", "c"},
     1,
     2},
    {"ri_at_top_scrolls_down",
     10,
     3,
     "a\r\nb" CSI "H" ESC "M"
     "z",
     {"z", "a", "b"},
     0,
     1},
    {"c0_inside_csi_executes",
     10,
     3,
     CSI "2\nB"
         "x",
     {"", "", "x"},
     2,
     1},
    {"can_aborts_csi",
     10,
     2,
     CSI "5\x18"
         "Cx",
     {"Cx", ""},
     0,
     2},
    {"c1_csi_as_utf8",
     10,
     2,
     "\xc2\x9b"
     "3Cx",
     {"   x", ""},
     0,
     4},
};
// The lambda turns each name into the test's suffix. The default suffix is the index in the array,
// which would change for later cases whenever a row is inserted.
INSTANTIATE_TEST_SUITE_P(CursorMotion, ScreenTable, ::testing::ValuesIn(kCursorMotion),
                         [](const auto& i) { return std::string(i.param.name); });

// Filling the last column only marks a wrap as pending; the next printable character carries it
// out. On 5 columns "abcde" stays at column 4, and f then goes to row 1. CR, BS and CUF cancel the
// mark, tab and SGR keep it. BS still moves one column: from 4 to 3, so X replaces d. A wide
// character needs two columns and is not split: after "abcd" one column is left, so it moves whole
// to the next row and the cursor ends at column 2.
const Case kWrap[] = {
    {"pending_wrap_at_last_column", 5, 3, "abcde", {"abcde", "", ""}, 0, 4},
    {"wrap_on_next_char", 5, 3, "abcdef", {"abcde", "f", ""}, 1, 1},
    {"cr_cancels_pending_wrap", 5, 3, "abcde\rX", {"Xbcde", "", ""}, 0, 1},
    {"bs_from_pending_wrap", 5, 3, "abcde\bX", {"abcXe", "", ""}, 0, 4},
    {"cuf_cancels_pending_wrap",
     5,
     3,
     "abcde" CSI "C"
     "X",
     {"abcdX", "", ""},
     0,
     4},
    {"no_autowrap_overwrites_last",
     5,
     3,
     CSI "?7l"
         "abcdefg",
     {"abcdg", "", ""},
     0,
     4},
    {"wrap_at_bottom_scrolls", 3, 2, "abcdefg", {"def", "g"}, 1, 1},
    {"wide_char_wraps_whole", 5, 2, "abcd\xe4\xb8\xad", {"abcd", "\xe4\xb8\xad"}, 1, 2},
    {"wide_char_fills_last_two",
     5,
     2,
     "abc\xe4\xb8\xad"
     "x",
     {"abc\xe4\xb8\xad", "x"},
     1,
     1},
    {"wide_no_autowrap_last_column",
     5,
     2,
     CSI "?7l"
         "abcd\xe4\xb8\xad",
     {"abc\xe4\xb8\xad", ""},
     0,
     4},
    {"overwrite_wide_first_half",
     6,
     1,
     "\xe4\xb8\xad"
     "\rx",
     {"x"},
     0,
     1},
    {"overwrite_wide_second_half", 6, 1, "a\xe4\xb8\xad" CSI "3Gx", {"a x"}, 0, 3},
    {"combining_joins_base", 6, 1, "e\xcc\x81x", {"e\xcc\x81x"}, 0, 2},
    {"combining_last_column_no_autowrap",
     3,
     1,
     CSI "?7l"
         "abcde\xcc\x81",
     {"abe\xcc\x81"},
     0,
     2},
    {"tab_keeps_pending_wrap", 3, 2, "abc\tx", {"abc", "x"}, 1, 1},
    {"sgr_keeps_pending_wrap", 3, 2, "abc" CSI "1mx", {"abc", "x"}, 1, 1},
    {"combining_at_pending_wrap", 3, 2, "abc\xcc\x81", {"abc\xcc\x81", ""}, 0, 2},
    {"combining_at_line_start_dropped",
     5,
     1,
     "\xcc\x81"
     "a",
     {"a"},
     0,
     1},
    {"invalid_utf8_replaced",
     8,
     1,
     "a\xff"
     "b\xe4\xb8"
     "c",
     {"a\xef\xbf\xbd"
      "b\xef\xbf\xbd"
      "c"},
     0,
     5},
    {"overlong_utf8_replaced",
     8,
     1,
     "\xc0\xaf"
     "\xe0\x80\xaf",
     {"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
     0,
     3},
    {"surrogate_replaced", 8, 1, "\xed\xa0\x80", {"\xef\xbf\xbd"}, 0, 1},
};
INSTANTIATE_TEST_SUITE_P(Wrap, ScreenTable, ::testing::ValuesIn(kWrap),
                         [](const auto& i) { return std::string(i.param.name); });

// Erasing blanks cells in place, while inserting and deleting shift the rest of the row. With
// "abcdef" and the cursor at column 1, CSI 3X gives "a   ef", CSI 2@ gives "a  bcd" with e and f
// pushed off, and CSI 2P gives "adef". Touching one half of a wide character blanks both halves.
// In rep_huge_bounded the count must be cut: 1 + 32767 characters are a multiple of 4 and would
// leave both rows full, not "aaaa" and "a".
const Case kErase[] = {
    {"el0", 6, 1, "abcdef" CSI "3G" CSI "K", {"ab"}, 0, 2},
    {"el1", 6, 1, "abcdef" CSI "3G" CSI "1K", {"   def"}, 0, 2},
    {"el2", 6, 1, "abcdef" CSI "3G" CSI "2K", {""}, 0, 2},
    {"ed0",
     4,
     3,
     "aaaa"
     "bbbb"
     "cc" CSI "2;2H" CSI "J",
     {"aaaa", "b", ""},
     1,
     1},
    {"ed1", 4, 3, "aaaabbbbcccc" CSI "2;2H" CSI "1J", {"", "  bb", "cccc"}, 1, 1},
    {"ed2_keeps_cursor", 4, 3, "aaaabbbbcc" CSI "2J", {"", "", ""}, 2, 2},
    {"ech", 6, 1, "abcdef" CSI "2G" CSI "3X", {"a   ef"}, 0, 1},
    {"ech_clamps_at_edge", 6, 1, "abcdef" CSI "5G" CSI "32767X", {"abcd"}, 0, 4},
    {"ech_splits_wide",
     6,
     1,
     "\xe4\xb8\xad\xe6\x96\x87" CSI "2G" CSI "X",
     {"  \xe6\x96\x87"},
     0,
     1},
    {"ich", 6, 1, "abcdef" CSI "2G" CSI "2@", {"a  bcd"}, 0, 1},
    {"ich_huge", 6, 1, "abcdef" CSI "2G" CSI "65535@", {"a"}, 0, 1},
    {"dch", 6, 1, "abcdef" CSI "2G" CSI "2P", {"adef"}, 0, 1},
    {"dch_huge", 6, 1, "abcdef" CSI "2G" CSI "9999P", {"a"}, 0, 1},
    {"irm_inserts",
     6,
     1,
     "abcd" CSI "G" CSI "4h"
     "XY",
     {"XYabcd"},
     0,
     2},
    {"irm_pushes_off_edge",
     4,
     1,
     "abcd" CSI "G" CSI "4h"
     "X",
     {"Xabc"},
     0,
     1},
    {"il", 4, 4, "a\r\nb\r\nc\r\nd" CSI "2H" CSI "L", {"a", "", "b", "c"}, 1, 0},
    {"il_huge", 4, 4, "a\r\nb\r\nc\r\nd" CSI "2H" CSI "16383L", {"a", "", "", ""}, 1, 0},
    {"dl", 4, 4, "a\r\nb\r\nc\r\nd" CSI "2H" CSI "M", {"a", "c", "d", ""}, 1, 0},
    {"dl_huge", 4, 4, "a\r\nb\r\nc\r\nd" CSI "2H" CSI "10000M", {"a", "", "", ""}, 1, 0},
    {"rep", 8, 1, "ab" CSI "3b", {"abbbb"}, 0, 5},
    {"rep_huge_bounded", 4, 2, "a" CSI "32767b", {"aaaa", "a"}, 1, 1},
    {"decaln", 3, 2, "xy" ESC "#8", {"EEE", "EEE"}, 0, 0},
    {"ich_at_wide_start_keeps_it",
     6,
     1,
     "\xe4\xb8\xad"
     "ab" CSI "G" CSI "2@",
     {"  \xe4\xb8\xad"
      "ab"},
     0,
     0},
    {"ich_on_wide_second_half_blanks_it",
     6,
     1,
     "\xe4\xb8\xad"
     "ab" CSI "2G" CSI "@",
     {"   ab"},
     0,
     1},
    {"dch_on_wide_second_half_blanks_it",
     6,
     1,
     "\xe4\xb8\xad"
     "abc" CSI "2G" CSI "P",
     {" abc"},
     0,
     1},
};
INSTANTIATE_TEST_SUITE_P(Erase, ScreenTable, ::testing::ValuesIn(kErase),
                         [](const auto& i) { return std::string(i.param.name); });

// Only rows inside the region scroll. In lf_at_region_bottom, CSI 2;3r covers rows 1 and 2 and the
// cursor sits on row 2, so the line feed drops "2", lifts "3" and leaves a blank row for x, while
// "1" and "4" stay. A valid region homes the cursor; an invalid one leaves it, so c lands after
// "ab". In origin mode rows count from the region's top: 1;1 is row 1 and 9;1 stops at row 2. CSI
// s sets side margins only after ?69h; otherwise it saves the cursor.
const Case kRegions[] = {
    {"lf_at_region_bottom",
     4,
     4,
     "1\r\n2\r\n3\r\n4" CSI "2;3r" CSI "3H\nx",
     {"1", "3", "x", "4"},
     2,
     1},
    {"ri_at_region_top",
     4,
     4,
     "1\r\n2\r\n3\r\n4" CSI "2;3r" CSI "2H" ESC "M"
     "x",
     {"1", "x", "2", "4"},
     1,
     1},
    {"lf_below_region_stops_at_bottom", 4, 4, CSI "1;2r" CSI "4H\n\nx", {"", "", "", "x"}, 3, 1},
    {"decstbm_homes_cursor", 4, 4, "ab" CSI "2;3r", {"ab", "", "", ""}, 0, 0},
    {"decstbm_invalid_ignored",
     4,
     4,
     "ab" CSI "3;2r"
     "c",
     {"abc", "", "", ""},
     0,
     3},
    {"decstbm_bottom_clamped",
     4,
     3,
     "1\r\n2\r\n3" CSI "2;9999r" CSI "3H\nx",
     {"1", "3", "x"},
     2,
     1},
    {"su_in_region", 4, 4, "1\r\n2\r\n3\r\n4" CSI "2;3r" CSI "S", {"1", "3", "", "4"}, 0, 0},
    {"sd_in_region", 4, 4, "1\r\n2\r\n3\r\n4" CSI "2;3r" CSI "T", {"1", "", "2", "4"}, 0, 0},
    {"su_huge", 4, 3, "1\r\n2\r\n3" CSI "32767S", {"", "", ""}, 2, 1},
    {"il_outside_region_ignored",
     4,
     4,
     "1\r\n2\r\n3\r\n4" CSI "2;3r" CSI "4H" CSI "L",
     {"1", "2", "3", "4"},
     3,
     0},
    {"origin_mode_cup", 4, 4, CSI "2;3r" CSI "?6h" CSI "1;1Hx", {"", "x", "", ""}, 1, 1},
    {"origin_mode_clamps_to_region",
     4,
     4,
     CSI "2;3r" CSI "?6h" CSI "9;1Hx",
     {"", "", "x", ""},
     2,
     1},
    {"origin_mode_cpr_cuu_stops",
     4,
     4,
     CSI "2;3r" CSI "?6h" CSI "9A"
         "x",
     {"", "x", "", ""},
     1,
     1},
    {"decslrm_wraps_at_right_margin",
     6,
     3,
     CSI "?69h" CSI "2;4s" CSI "1;2H"
         "abcd",
     {" abc", " d", ""},
     1,
     2},
    {"decslrm_ignored_without_declrmm", 6, 2, "xy" CSI "2;4s" CSI "uz", {"xyz", ""}, 0, 3},
    {"decslrm_scroll_inside_margins",
     4,
     3,
     "abcd\r\nefgh\r\nijkl" CSI "?69h" CSI "2;3s" CSI "3;2H\n",
     {"afgd", "ejkh", "i  l"},
     2,
     1},
    {"decslrm_scroll_up_carries_combining_marks",
     4,
     3,
     "abcd\r\nef\xcc\x81gh\r\nijkl" CSI "?69h" CSI "2;3s" CSI "3;2H\n",
     {"af\xcc\x81gd", "ejkh", "i  l"},
     2,
     1},
    {"decslrm_scroll_down_carries_combining_marks",
     4,
     3,
     "abcd\r\nef\xcc\x81gh\r\nijkl" CSI "?69h" CSI "2;3s" CSI "1;2H" CSI "T",
     {"a  d", "ebch", "if\xcc\x81gl"},
     0,
     1},
    {"decstr_resets_margins",
     4,
     4,
     "1\r\n2\r\n3\r\n4" CSI "2;3r" CSI "!p" CSI "3H\n\nx",
     {"2", "3", "4", "x"},
     3,
     1},
};
INSTANTIATE_TEST_SUITE_P(Regions, ScreenTable, ::testing::ValuesIn(kRegions),
                         [](const auto& i) { return std::string(i.param.name); });

const Case kTabsCharsets[] = {
    {"ht_default_stops", 20, 1, "a\tb\tc", {"a       b       c"}, 0, 17},
    {"ht_stops_at_right_edge", 10, 1, "\t\t\tx", {"         x"}, 0, 9},
    {"hts_tbc",
     20,
     1,
     CSI "3g" CSI "4G" ESC "H"
         "\rA\tB",
     {"A  B"},
     0,
     4},
    {"tbc_current",
     20,
     1,
     CSI "9G" CSI "g"
         "\r\tx",
     {"                x"},
     0,
     17},
    {"cht_cbt", 30, 1, CSI "2Ix" CSI "2Zy", {"        y       x"}, 0, 9},
    {"dec_special_graphics",
     10,
     1,
     ESC "(0"
         "lqk" ESC "(B"
         "q",
     {"\u250c\u2500\u2510q"},
     0,
     4},
    {"so_si_with_g1",
     10,
     1,
     ESC ")0"
         "x\x0ex\x0fx",
     {"x\u2502x"},
     0,
     3},
    {"uk_pound",
     10,
     1,
     ESC "(A"
         "#",
     {"\u00a3"},
     0,
     1},
    {"ss2_single_char", 10, 1, ESC "*0" ESC "Nqq", {"\u2500q"}, 0, 2},
    {"decsc_decrc_restores_charset",
     10,
     1,
     ESC "(0" ESC "7" ESC "(B" ESC "8"
         "q",
     {"\u2500"},
     0,
     1},
};
INSTANTIATE_TEST_SUITE_P(TabsCharsets, ScreenTable, ::testing::ValuesIn(kTabsCharsets),
                         [](const auto& i) { return std::string(i.param.name); });

// Entering the alternate screen keeps the cursor position, so after "main" the text starts at
// column 4. Mode 1049 restores the cursor on leaving, 47 does not: x on the alternate screen moves
// it from 2 to 3, and y then prints at 3, giving "ab y". Each screen has its own saved cursor: the
// ESC 7 in alt_1049_leave_restores_main_slot does not replace the one that 1049 stored, so "!"
// follows m.
const Case kScreens[] = {
    {"decsc_decrc",
     10,
     3,
     CSI "2;5H" ESC "7" CSI "H" ESC "8"
         "x",
     {"", "    x", ""},
     1,
     5},
    {"scosc_scorc",
     10,
     3,
     CSI "2;5H" CSI "s" CSI "H" CSI "u"
         "x",
     {"", "    x", ""},
     1,
     5},
    {"decrc_without_save_homes",
     10,
     3,
     CSI "2;5H" ESC "8"
         "x",
     {"x", "", ""},
     0,
     1},
    {"alt_1049_enter_clears",
     10,
     3,
     "main" CSI "?1049h"
     "alt",
     {"    alt", "", ""},
     0,
     7},
    {"alt_1049_leave_restores",
     10,
     3,
     "main" CSI "?1049h" CSI "2;2Halt" CSI "?1049l"
     "!",
     {"main!", "", ""},
     0,
     5},
    {"alt_47_no_clear_no_restore",
     10,
     3,
     "ab" CSI "?47h"
     "x" CSI "?47l"
     "y",
     {"ab y", "", ""},
     0,
     4},
    {"alt_1047_clears_on_leave",
     10,
     3,
     CSI "?1047h"
         "x" CSI "?1047l" CSI "?1047h",
     {"", "", ""},
     0,
     1},
    {"alt_screen_keeps_no_history",
     4,
     2,
     CSI "?1049h"
         "a\r\nb\r\nc\r\nd",
     {"c", "d"},
     1,
     1},
    {"ris_clears",
     10,
     2,
     "abc" CSI "?1049h"
     "x" ESC "c",
     {"", ""},
     0,
     0},
    {"alt_1049_again_clears",
     10,
     2,
     CSI "?1049h"
         "x" CSI "?1049h",
     {"", ""},
     0,
     1},
    {"alt_1049_leave_restores_main_slot",
     10,
     2,
     "m" CSI "?1049h" CSI "2;5H" ESC "7" CSI "?1049l"
     "!",
     {"m!", ""},
     0,
     2},
};
INSTANTIATE_TEST_SUITE_P(Screens, ScreenTable, ::testing::ValuesIn(kScreens),
                         [](const auto& i) { return std::string(i.param.name); });

// Unsupported or cut-off sequences must be consumed without leaking bytes onto the screen. The
// printable character after most of them shows that normal printing has resumed. In
// osc_esc_other_abandons, the ESC that ends the title string begins CSI 2C, so x prints at column
// 2. A lone UTF-8 lead byte shows nothing yet, because the rest may come in a later write.
const Case kParser[] = {
    {"too_many_params_still_dispatch",
     10,
     1,
     CSI "1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1mx",
     {"x"},
     0,
     1},
    {"unknown_csi_ignored", 10, 1, CSI "?9999;1$zx", {"x"}, 0, 1},
    {"three_intermediates_ignored", 10, 1, CSI "1 !\"qx", {"x"}, 0, 1},
    {"osc_bel_and_st",
     10,
     1,
     ESC "]0;a\x07"
         "x" ESC "]2;b" ESC "\\y",
     {"xy"},
     0,
     2},
    {"osc_esc_other_abandons", 10, 1, ESC "]0;abc" ESC "[2Cx", {"  x"}, 0, 3},
    {"dcs_consumed", 10, 1, ESC "P1$qm" ESC "\\x", {"x"}, 0, 1},
    {"apc_pm_sos_consumed",
     10,
     1,
     ESC "_Gabc" ESC "\\" ESC "^pm" ESC "\\" ESC "Xs" ESC "\\x",
     {"x"},
     0,
     1},
    {"del_ignored",
     10,
     1,
     "a\x7f"
     "b",
     {"ab"},
     0,
     2},
    {"split_nothing_lost", 10, 1, "\xe4", {""}, 0, 0},
};
INSTANTIATE_TEST_SUITE_P(Parser, ScreenTable, ::testing::ValuesIn(kParser),
                         [](const auto& i) { return std::string(i.param.name); });

// Bytes fed one at a time must give the same screen as one big write.
TEST(ScreenSplit, ByteAtATimeMatchesWhole) {
  // Mixes UTF-8 characters of two, three and four bytes with CSI, OSC and charset sequences and a
  // screen switch, so single-byte writes break inside each of them and the parser must carry its
  // state from call to call.
  const std::string input =
      "h\xc3\xa9llo \xe4\xb8\xad\xe6\x96\x87 " CSI "31;1mred" CSI "0m " ESC "]0;t\x07" ESC
      "(0lqk" ESC "(B\r\n" CSI "2;3H" CSI "K\xf0\x9f\x98\x80x" CSI "?1049h" CSI "?1049l";
  auto whole = make(12, 4);
  whole.advance(input);
  auto bytes = make(12, 4);
  // The view points at the loop variable and is valid only during this call.
  for (char c : input) bytes.advance(std::string_view(&c, 1));
  EXPECT_EQ(screen(whole), screen(bytes));
  EXPECT_EQ(whole.cursor().point, bytes.cursor().point);
}

}  // namespace
}  // namespace brisklane::vt
