// Snapshots: colour resolution through the palette and the program's own
// colour table, cell attributes, selection, the cursor, prompt marks and
// change detection.

#include "terminal/snapshot.hpp"

#include <gtest/gtest.h>

#include "session_test_util.hpp"

namespace brisklane::terminal {
namespace {

using testing::command;
using testing::offline_session;
using testing::OfflineFeeder;
using testing::prompt;

// Indices 16 to 231 are a 6x6x6 colour cube: 67 is 16 + 1*36 + 2*6 + 3, and steps 1, 2 and 3 give
// 95, 135 and 175. Greys start at 8 for 232 and rise by 10, so 244 is 8 + 12*10 = 128. Of the
// slots above 255, 259 and 266 dim colours 0 and 7, while 267 is colour 15 undimmed.
TEST(PaletteColor, Table) {
  const TerminalPalette& p = default_terminal_palette();
  struct Case {
    std::uint16_t index;
    Rgb rgb;
  } cases[] = {
      {1, p[1]},
      {15, p[15]},
      {16, {0, 0, 0}},
      {196, {255, 0, 0}},
      {231, {255, 255, 255}},
      {67, {95, 135, 175}},
      {232, {8, 8, 8}},
      {244, {128, 128, 128}},
      {255, {238, 238, 238}},
      {256, p[kPaletteForeground]},
      {257, p[kPaletteBackground]},
      {258, p[kPaletteCursor]},
      {259, dim_color(p[0])},
      {266, dim_color(p[7])},
      {267, p[15]},
      {268, dim_color(p[kPaletteForeground])},
  };
  for (const auto& c : cases) EXPECT_EQ(palette_color(p, c.index), c.rgb) << c.index;
  // The values fit a factor of 0.66 per channel without the fraction: 240 * 0.66 = 158.4 gives
  // 158.
  EXPECT_EQ(dim_color(Rgb{240, 128, 128}), (Rgb{158, 84, 84}));
  EXPECT_EQ(dim_color(Rgb{255, 255, 255}), (Rgb{168, 168, 168}));
}

// With no previous snapshot to compare against, one must come back, so it is dereferenced
// unchecked.
TerminalSnapshot shot(TerminalSession& s) {
  auto r = take_snapshot(s, default_terminal_palette(), nullptr);
  return std::move(*r.snapshot);
}

TEST(Snapshot, CellColoursAndAttributes) {
  TerminalSession s = offline_session(10, 3);
  OfflineFeeder feed(s);
  const TerminalPalette& p = default_terminal_palette();
  feed("\x1b[31mA\x1b[0m");                           // palette red
  feed("\x1b]4;1;rgb:01/02/03\x07\x1b[31mB\x1b[0m");  // redefined index
  feed("\x1b[2;38;2;240;128;128mC\x1b[0m");           // dim
  feed("\x1b[7;8;38;2;1;1;1;48;2;2;2;2mD\x1b[0m");    // inverse + hidden
  feed("\x1b[1;3;4;9mE\x1b[0m");
  feed("e\xCC\x81");  // combining mark
  auto snap = shot(s);
  ASSERT_EQ(snap.cells.size(), 30u);
  EXPECT_EQ(snap.at(0, 0).fg, (Rgb{1, 2, 3}));  // redefined after it was written
  EXPECT_EQ(snap.at(1, 0).fg, (Rgb{1, 2, 3}));
  EXPECT_EQ(snap.at(2, 0).fg, (Rgb{158, 84, 84}));
  // Inverse swaps first, giving 2,2,2 on 1,1,1; hidden then paints the text in the background
  // colour. The opposite order would leave both at 2,2,2.
  EXPECT_EQ(snap.at(3, 0).fg, (Rgb{1, 1, 1}));
  EXPECT_EQ(snap.at(3, 0).bg, (Rgb{1, 1, 1}));
  const auto& e = snap.at(4, 0);
  EXPECT_TRUE(e.bold && e.italic && e.underline && e.strikeout);
  EXPECT_TRUE(snap.at(5, 0).has_marks);
  ASSERT_NE(snap.marks_at(5, 0), nullptr);
  EXPECT_EQ(*snap.marks_at(5, 0), "\xCC\x81");
  EXPECT_EQ(snap.marks_at(4, 0), nullptr);
  EXPECT_EQ(snap.at(9, 2).ch, U' ');
  EXPECT_EQ(snap.at(9, 2).bg, p[kPaletteBackground]);
  feed("\x1b]104;1\x07");  // reset: the palette's colour again
  EXPECT_EQ(shot(s).at(0, 0).fg, p[1]);
}

TEST(Snapshot, SelectedHiddenCellShowsSelectionColours) {
  TerminalSession s = offline_session(10, 3);
  OfflineFeeder feed(s);
  feed("\x1b[8mab\x1b[0m");
  // From the left to the right side of one cell selects that cell alone, so b stays hidden.
  selection_start(s, 0, 0, vt::Side::Left);
  selection_update(s, 0, 0, vt::Side::Right);
  const TerminalPalette& p = default_terminal_palette();
  auto snap = shot(s);
  EXPECT_EQ(snap.at(0, 0).fg, p[kPaletteSelectionText]);
  EXPECT_EQ(snap.at(0, 0).bg, p[kPaletteSelectionBackground]);
  EXPECT_EQ(snap.at(1, 0).fg, snap.at(1, 0).bg);
}

TEST(Snapshot, CursorOnWideCharacterAndOutOfView) {
  TerminalSession s = offline_session(10, 3, 100);
  OfflineFeeder feed(s);
  feed("\xE4\xB8\xAD\x1b[1;2H");  // a wide character, cursor on its second half
  auto snap = shot(s);
  EXPECT_TRUE(snap.at(0, 0).wide);
  EXPECT_TRUE(snap.at(1, 0).wide_spacer);
  // The cursor is reported on the character's first half, although the program put it on the
  // second.
  EXPECT_EQ(snap.cursor_column, 0u);
  EXPECT_EQ(snap.cursor_shape, CursorShape::Block);
  // Two line feeds reach the bottom row and the other eight push lines into the history, so
  // scrolling back by 5 is possible and moves the cursor's row below the view.
  for (int i = 0; i < 10; ++i) feed("\r\n");
  scroll_lines(s, 5);
  snap = shot(s);
  EXPECT_FALSE(snap.cursor_shape);
  EXPECT_EQ(snap.display_offset, 5u);
  feed("\x1b[?25l");
  // Back at the bottom the cursor's row is in view again, so only the hidden-cursor mode can
  // explain the missing shape.
  scroll_session_bottom(s);
  EXPECT_FALSE(shot(s).cursor_shape);
}

TEST(Snapshot, PromptMarksShowOutcomes) {
  TerminalSession s = offline_session(20, 8);
  OfflineFeeder feed(s);
  // The third command is written by hand with the output-start mark C and no exit code, which
  // leaves its outcome open.
  feed(prompt(1) + command("ok", "", 0) + prompt(2) + command("bad", "", 3) + prompt(3) +
       "x\r\n\x1b]133;C\x1b\\" + "\r\n" + prompt(4));
  auto snap = shot(s);
  ASSERT_EQ(snap.prompt_marks.size(), 3u);  // the waiting prompt has none
  EXPECT_EQ(snap.prompt_marks[0], (PromptMarkRow{0, MarkOutcome::Succeeded, 0}));
  EXPECT_EQ(snap.prompt_marks[1], (PromptMarkRow{1, MarkOutcome::Failed, 3}));
  EXPECT_EQ(snap.prompt_marks[2].outcome, MarkOutcome::InProgress);
}

TEST(Snapshot, UnnumberedAndWrappedPromptsArePlainAndCountOnce) {
  TerminalSession s = offline_session(10, 6);
  OfflineFeeder feed(s);
  // Fifteen characters wrap over rows 0 and 1 of a 10-column screen but give one mark, on row 0.
  // The next prompt is therefore on row 2, and the ordinary link adds none.
  feed("\x1b]8;;brisklane-prompt:\x07" + std::string(15, 'p') + "\x1b]8;;\x07\r\n");
  feed("\x1b]8;;brisklane-prompt:\x07q\x1b]8;;\x07\r\n");
  feed("\x1b]8;;https://x\x07link\x1b]8;;\x07\r\n");
  auto snap = shot(s);
  ASSERT_EQ(snap.prompt_marks.size(), 2u);
  EXPECT_EQ(snap.prompt_marks[0].row, 0u);
  EXPECT_EQ(snap.prompt_marks[0].outcome, MarkOutcome::Plain);
  EXPECT_EQ(snap.prompt_marks[1].row, 2u);
}

TEST(Snapshot, UnchangedScreenGivesNoNewSnapshotButModes) {
  TerminalSession s = offline_session(10, 3);
  OfflineFeeder feed(s);
  feed("abc\x1b[?2004h");
  auto first = take_snapshot(s, default_terminal_palette(), nullptr);
  ASSERT_TRUE(first.snapshot);
  // The pending wakeup has to be cleared even when the comparison finds no change and returns no
  // snapshot.
  s.proxy->wakeup();
  auto second = take_snapshot(s, default_terminal_palette(), &*first.snapshot);
  EXPECT_FALSE(second.snapshot);
  EXPECT_TRUE(second.modes.bracketed_paste);
  EXPECT_FALSE(s.proxy->wakeup_pending());  // cleared by the snapshot
  feed("d");
  EXPECT_TRUE(take_snapshot(s, default_terminal_palette(), &*first.snapshot).snapshot);
}

// The outer optional says whether the link is a prompt link, the inner one whether it carries a
// number. Hence the spelled-out empty inner value below: N(std::nullopt) would mean no prompt
// link.
TEST(PromptLinkNumber, Forms) {
  using N = std::optional<std::optional<std::uint64_t>>;
  EXPECT_EQ(prompt_link_number("brisklane-prompt:12"), N(12u));
  EXPECT_EQ(prompt_link_number("brisklane-prompt:+7"), N(7u));
  EXPECT_EQ(prompt_link_number("brisklane-prompt:"), N(std::optional<std::uint64_t>()));
  EXPECT_EQ(prompt_link_number("brisklane-prompt:-1"), std::nullopt);
  EXPECT_EQ(prompt_link_number("brisklane-prompt:+"), std::nullopt);
  // The number is above the 64-bit maximum of 18446744073709551615 and is refused, not wrapped.
  EXPECT_EQ(prompt_link_number("brisklane-prompt:99999999999999999999"), std::nullopt);
  EXPECT_EQ(prompt_link_number("https://x"), std::nullopt);
}

}  // namespace
}  // namespace brisklane::terminal
