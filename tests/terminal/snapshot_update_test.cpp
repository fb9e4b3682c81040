// A snapshot kept up to date row by row, from the rows that changed, draws
// the same as one taken whole, over the recorded output of real programs with
// scrolling, selections, colour changes and resizes in between; and it says
// it changed exactly when the whole one differs from the last.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "terminal/colors.hpp"
#include "terminal/snapshot.hpp"
#include "vt/terminal.hpp"

namespace brisklane::terminal {
namespace {

std::string read_recording(const std::string& file) {
  std::ifstream in(std::string(BRISKLANE_SOURCE_DIR) + "/tests/vt/recordings/" + file,
                   std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct Recording {
  const char* file;
  int cols, rows;
};

class SnapshotUpdate : public ::testing::TestWithParam<Recording> {};

// Something the user or the program does between wakes, besides output.
void between_wakes(vt::Terminal& t, TerminalPalette& palette, std::size_t step) {
  switch (step % 23) {
    case 3:
      t.scroll_display(3);
      break;
    case 5:
      t.start_selection(vt::SelectionType::Simple, vt::Point{1, 2}, vt::Side::Left);
      t.update_selection(vt::Point{3, 5}, vt::Side::Right);
      break;
    case 7:
      t.update_selection(vt::Point{2, 1}, vt::Side::Right);
      break;
    case 9:
      t.scroll_display(-1);
      break;
    case 11:
      t.clear_selection();
      t.scroll_display_to_bottom();
      break;
    case 13:
      t.advance("\x1b]4;1;rgb:12/34/56\x07\x1b]11;rgb:01/02/03\x07");
      break;
    case 15:
      palette[kPaletteForeground] = Rgb{std::uint8_t(step), 9, 9};
      break;
    case 17:
      t.resize(t.columns() - 7, t.rows() + 2);
      break;
    case 19:
      t.resize(t.columns() + 7, t.rows() - 2);
      break;
    case 21:
      t.start_selection(vt::SelectionType::Block, vt::Point{0, 1}, vt::Side::Left);
      t.update_selection(vt::Point{4, 3}, vt::Side::Right);
      break;
    default:
      break;
  }
}

TEST_P(SnapshotUpdate, SameAsTakenWhole) {
  const Recording& r = GetParam();
  const std::string bytes = read_recording(r.file);
  ASSERT_FALSE(bytes.empty()) << r.file;
  vt::Terminal term(vt::TerminalConfig{.columns = r.cols, .rows = r.rows, .scrollback = 200});
  TerminalPalette palette = default_terminal_palette();
  const SharedSessionState state;
  TerminalSnapshot kept;
  TerminalSnapshot last_whole;
  std::size_t step = 0;
  // Uneven chunks so that wakes fall mid-line and mid-sequence.
  for (std::size_t pos = 0; pos < bytes.size(); ++step) {
    const std::size_t n = 61 + (step * 37) % 400;
    term.advance(std::string_view(bytes).substr(pos, n));
    pos += n;
    between_wakes(term, palette, step);
    const bool changed = update_snapshot(term, palette, state, kept);
    const TerminalSnapshot whole = build_snapshot(term, palette, state);
    ASSERT_TRUE(snapshot_unchanged(kept, whole)) << "at byte " << pos;
    ASSERT_EQ(kept.cells, whole.cells) << "at byte " << pos;
    ASSERT_EQ(changed, !snapshot_unchanged(last_whole, whole)) << "at byte " << pos;
    last_whole = whole;
  }
}

INSTANTIATE_TEST_SUITE_P(Recordings, SnapshotUpdate,
                         ::testing::Values(Recording{"ls_color_wide.100x30.bin", 100, 30},
                                           Recording{"git_log_graph.80x24.bin", 80, 24},
                                           Recording{"top_interactive.100x30.bin", 100, 30},
                                           Recording{"top_batch.120x40.bin", 120, 40},
                                           Recording{"less.80x24.bin", 80, 24},
                                           Recording{"vim.80x24.bin", 80, 24},
                                           Recording{"bash_prompt.60x12.bin", 60, 12}),
                         [](const auto& info) {
                           std::string name = info.param.file;
                           return name.substr(0, name.find('.'));
                         });

// Combining marks live beside the cells: a row rewritten without them drops
// its entries and leaves other rows' entries alone.
TEST(SnapshotUpdateMarks, RewrittenRowDropsOnlyItsMarks) {
  vt::Terminal term(vt::TerminalConfig{.columns = 6, .rows = 3, .scrollback = 0});
  const SharedSessionState state;
  const auto& palette = default_terminal_palette();
  term.advance(
      "a\xCC\x81"
      "b\r\nc\xCC\x88\r\nd\xCC\x81\xCC\x82");
  TerminalSnapshot kept;
  update_snapshot(term, palette, state, kept);
  ASSERT_EQ(kept.combining.size(), 3u);
  EXPECT_EQ(*kept.marks_at(0, 2), "\xCC\x81\xCC\x82");
  term.advance("\x1b[2;1Hx");
  EXPECT_TRUE(update_snapshot(term, palette, state, kept));
  ASSERT_EQ(kept.combining.size(), 2u);
  EXPECT_EQ(kept.marks_at(0, 1), nullptr);
  EXPECT_FALSE(kept.at(0, 1).has_marks);
  EXPECT_EQ(*kept.marks_at(0, 0), "\xCC\x81");
  EXPECT_EQ(*kept.marks_at(0, 2), "\xCC\x81\xCC\x82");
  EXPECT_FALSE(update_snapshot(term, palette, state, kept));  // nothing new
}

}  // namespace
}  // namespace brisklane::terminal
