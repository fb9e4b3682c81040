// Differential test against libvterm: the same bytes must leave the same
// screen text and cursor in both.
//
// Intended differences, kept out of the comparison on purpose:
// - Character widths: we take widths from utf8proc (current Unicode, emoji
//   two cells wide); libvterm uses its own older table. Generated streams use
//   only characters whose width both agree on (ASCII, Latin, CJK ideographs,
//   combining acute).
// - C1 controls sent as UTF-8 (U+0080-U+009F): we act on them as xterm does;
//   libvterm prints nothing for them. Not generated.
// - Erase in line/display at a pending wrap: we clear the pending wrap, as
//   xterm does; libvterm keeps it, so the next character lands on the next
//   line there. Generated streams never erase while a wrap is pending.
// - REP (CSI b), DECSLRM, the kitty keyboard protocol and synchronized output
//   are ours alone (libvterm 0.1.4 lacks them). Not generated.
// - After a wide character written into the last two columns, with the wrap
//   pending, our cursor is on the last column (as in xterm); libvterm leaves
//   it on the wide character's first cell.
// - Writing a narrow character over the first half of a wide one: we blank
//   the orphaned second half (as xterm does); libvterm keeps its
//   continuation mark and then reports the narrow character two cells wide.
//   The reference screen is read with that cell as a blank.
// - IL and DL: our cursor goes to the left margin; libvterm's stays.
// - CUU/CUD stop at the scroll margins when the cursor is inside them (as
//   in xterm and the DEC manuals); libvterm 0.1.4 stops there only in origin
//   mode. Not generated while a region is set.
// - ICH/DCH outside the top and bottom margins: applied here (as in xterm),
//   ignored by libvterm. Not generated while a region is set.
// - An edit that splits a wide character (DCH or ICH starting on its second
//   half, a character written over one half): we blank the remaining half
//   (as xterm does); libvterm leaves it, reported one cell wide. The
//   reference screen is read with such a half as a blank.
// - A wide character at the last column without autowrap: we write it into
//   the last two columns; libvterm spills its second half onto the next
//   line. Not generated.
// - DECRC (and leaving the 1049 screen) restores origin mode here, as DEC
//   terminals and xterm do; libvterm keeps the current one. A stream either
//   saves and restores the cursor or switches origin mode.
// - RIS on the alternate screen returns to the main screen here (as in
//   xterm); libvterm stays on the alternate screen. Not generated there.
// - Each screen has its own saved cursor here (as in xterm); libvterm has
//   one. 1049 is not set again, nor DECSC/DECRC used, while the alternate
//   screen is shown.
// - A combining mark after a base character in the last column: libvterm
//   sometimes wraps and prints the mark on its own line; here it joins its
//   base. Generated marks follow a base at the start of a line.
// - No 1x1 screen: libvterm 0.1.4 crashes on one (ours is covered by the
//   fuzz target and the tables).
// - LF (and VT, FF) after a character in the last column: the pending wrap
//   ends here; libvterm keeps it, so its next character wraps once more.
//   Generated LFs (and IND, RI) follow a CR and CHA.
// - DECAWM reset while a wrap is pending: the next character stays on the
//   last column here; libvterm still wraps. Generated after a CR.
// - libvterm ends a pending wrap only when the cursor moves; its cursor sits
//   on a wide character's first cell, so on a 2-column screen a CR after a
//   wide character keeps the wrap pending there. No wide characters are
//   generated for screens that narrow.
// - ICH, DCH, ECH, EL and ED end a pending wrap here (as in xterm); libvterm
//   ends one only when the cursor moves. Generated after a CR.
// - RIS forgets the saved cursor here (DECRC then homes it); libvterm keeps
//   it. No DECRC is generated without a DECSC since the last RIS.
// - DECSTBM with top >= bottom: ignored here, as xterm does; libvterm resets
//   the region and homes the cursor. Generated regions are valid.
// - A wide character that does not fit at the right margin: both wrap it to
//   the next line; libvterm also erases the cell it skipped, we leave it as
//   it was, which is blank in every generated and recorded stream.

#include <gtest/gtest.h>
#include <vterm.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#include "base/utf8.hpp"
#include "vt/width.hpp"
#include "vt_test_util.hpp"

namespace brisklane::vt {
namespace {

class Reference {
 public:
  Reference(int cols, int rows) : rows_(rows), cols_(cols) {
    vt_ = vterm_new(rows, cols);
    vterm_set_utf8(vt_, 1);
    vterm_output_set_callback(
        vt_, [](const char*, size_t, void*) {}, nullptr);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
  }
  ~Reference() { vterm_free(vt_); }
  Reference(const Reference&) = delete;
  Reference& operator=(const Reference&) = delete;

  void feed(std::string_view b) { vterm_input_write(vt_, b.data(), b.size()); }

  std::vector<std::string> screen() const {
    std::vector<std::string> out;
    for (int r = 0; r < rows_; ++r) {
      std::string s;
      for (int c = 0; c < cols_; ++c) {
        VTermScreenCell cell;
        vterm_screen_get_cell(screen_, VTermPos{r, c}, &cell);
        if (cell.chars[0] == 0 || cell.chars[0] == uint32_t(-1)) {
          s.push_back(' ');
        } else if (cell.width == 1 && char_width(cell.chars[0]) == 2) {
          s.push_back(' ');  // a wide character cut in half: blank (see the header)
        } else {
          for (int k = 0; k < VTERM_MAX_CHARS_PER_CELL && cell.chars[k]; ++k)
            base::append_utf8(s, cell.chars[k]);
        }
        if (cell.width == 2) {
          // A narrow character over the first half of a wide one keeps
          // libvterm's continuation mark; the cell shows as blank (see the
          // header).
          if (!cell.chars[0] || char_width(cell.chars[0]) == 1) s.push_back(' ');
          ++c;
        }
      }
      while (!s.empty() && s.back() == ' ') s.pop_back();
      out.push_back(s);
    }
    return out;
  }

  Point cursor() const {
    VTermPos p;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &p);
    return Point{p.row, p.col};
  }

 private:
  VTerm* vt_;
  VTermScreen* screen_;
  int rows_;
  int cols_;
};

std::string escaped(std::string_view b) {
  std::string out;
  for (char ch : b) {
    const auto c = uint8_t(ch);
    if (c == 0x1b) {
      out += "\\e";
    } else if (c < 0x20 || c == 0x7f) {
      out.push_back('^');
      out.push_back(char(c ^ 0x40));
    } else {
      out.push_back(ch);
    }
  }
  return out;
}

std::string describe(const std::vector<std::string>& ours, const std::vector<std::string>& ref) {
  std::ostringstream os;
  for (size_t i = 0; i < ours.size(); ++i) {
    os << (ours[i] == ref[i] ? "  " : "! ") << i << " ours |" << ours[i] << "|\n";
    if (ours[i] != ref[i]) os << "  " << i << " ref  |" << ref[i] << "|\n";
  }
  return os.str();
}

// VT_DIFF_DUMP=FILE keeps the bytes of a failing stream for a closer look.
void dump_failure(const std::string& bytes) {
  if (const char* path = std::getenv("VT_DIFF_DUMP")) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
}

// Feeds the chunks to both, comparing after each one.
void compare(const std::string& name, int cols, int rows, const std::vector<std::string>& chunks) {
  auto ours = test::make(cols, rows, 1000);
  Reference ref(cols, rows);
  std::string bytes;
  size_t pos = 0;
  std::vector<std::string> before = test::screen(ours);
  Point cursor_before{};
  for (const std::string& part : chunks) {
    bytes += part;
    pos = bytes.size() - part.size();
    ours.advance(part);
    ref.feed(part);
    const auto a = test::screen(ours);
    const auto b = ref.screen();
    if (a != b) dump_failure(bytes);
    ASSERT_EQ(a, b) << name << " after " << pos + part.size() << " bytes\n"
                    << describe(a, b) << "before the last chunk (cursor " << cursor_before.line
                    << "," << cursor_before.column << "):\n"
                    << describe(before, before) << "last chunk: " << escaped(part)
                    << "\ninput: " << escaped(bytes.substr(0, pos + part.size()));
    Point expected = ref.cursor();
    const Point at = ours.cursor().point;
    if ((ours.cursor_state().pending_wrap || ours.line(at.line)[at.column].wide_spacer()) &&
        at.column > 0 && expected == Point{at.line, at.column - 1})
      expected = at;  // wide character at the margin, see the header
    if (at != expected) dump_failure(bytes);
    before = a;
    cursor_before = at;
    ASSERT_EQ(at, expected) << name << " cursor after " << pos + part.size() << " bytes\n"
                            << describe(a, b)
                            << "input: " << escaped(bytes.substr(0, pos + part.size()));
  }
}

// ---------------------------------------------------------------------------
// Generated streams

class Generator {
 public:
  Generator(uint32_t seed, int cols, int rows)
      : rng_(seed), cols_(cols), rows_(rows), save_restore_(seed % 2 == 1) {}

  std::vector<std::string> stream(int ops) {
    std::vector<std::string> out;
    for (int i = 0; i < ops; ++i) {
      std::string s;
      op(s);
      out.push_back(std::move(s));
    }
    return out;
  }

 private:
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

  // A CR, then CHA to a random column.
  std::string reposition() { return "\r\x1b[" + std::to_string(pick(1, cols_)) + "G"; }

  void text(std::string& s) {
    static const char* const kPieces[] = {"a",
                                          "hello",
                                          " ",
                                          "world ",
                                          "x",
                                          "\xc3\xa9",
                                          "\xe4\xb8\xad",
                                          "\xe6\x96\x87\xe5\xad\x97",
                                          "e\xcc\x81",
                                          "0123456789",
                                          "\xc3\x9f"};
    const int n = pick(1, 12);
    for (int i = 0; i < n; ++i) {
      const char* piece = kPieces[pick(0, std::size(kPieces) - 1)];
      // No wide characters without autowrap (see the header).
      if ((nowrap_ || cols_ <= 2) && uint8_t(piece[0]) >= 0xE0) piece = "w";
      // A combining mark after a base in the last column sometimes makes
      // libvterm wrap and print the mark alone; ours stays with its base.
      // Marks are generated at the start of a line only.
      if (piece[0] == 'e' && piece[1] != 0) {
        if (cols_ <= 2) continue;
        s += "\r";
      }
      s += piece;
    }
    pending_possible_ = true;
  }

  void op(std::string& s) {
    const int r = rows_, c = cols_;
    auto csi = [&](const std::string& body) { s += "\x1b[" + body; };
    switch (pick(0, 30)) {
      case 0:
      case 1:
      case 2:
      case 3:
      case 4:
      case 5:
      case 6:
        text(s);
        return;
      case 7:
        s += "\r\n";
        break;
      // libvterm keeps a pending wrap across LF; here LF clears it, as the
      // DEC manuals say of every cursor motion. A CR and CHA first.
      case 8:
        s += reposition() + "\n";
        break;
      case 9:
        s += "\r";
        break;
      // BS moves left from where the cursor is, which differs after a wide
      // character at the margin (see the header).
      case 10:
        s += reposition() + "\b";
        break;
      case 11:
        s += "\t";
        break;
      case 12:
        csi(std::to_string(pick(0, r + 2)) + ";" + std::to_string(pick(0, c + 2)) + "H");
        break;
      case 13:
        s += reposition();
        // Vertical moves stop at the scroll margins here (as in xterm);
        // libvterm only honours margins in origin mode.
        csi(std::to_string(pick(0, 5)) + (region_ ? "CD"[pick(0, 1)] : "ABCD"[pick(0, 3)]));
        break;
      case 14:
        // Erase only where no wrap is pending (see the header).
        s += "\r";
        csi(std::to_string(pick(0, 2)) + "K");
        break;
      case 15:
        s += "\r";
        csi(std::to_string(pick(0, 2)) + "J");
        break;
      // IL and DL move our cursor to the left margin (as the VT510 and
      // xterm do); libvterm leaves it. A CR after them evens that out.
      case 16:
        csi(std::to_string(pick(0, 4)) + "L\r");
        break;
      case 17:
        csi(std::to_string(pick(0, 4)) + "M\r");
        break;
      // ICH and DCH work on any line here (as in xterm); libvterm ignores
      // them outside the top and bottom margins.
      // These end a pending wrap here (as in xterm); libvterm ends one only
      // when the cursor moves. A CR first ends it in both (and keeps ICH and
      // DCH off the second half of a wide character, see the header).
      case 18:
        if (!region_) s += "\r\x1b[" + std::to_string(pick(0, 4)) + "@";
        break;
      case 19:
        if (!region_) s += "\r\x1b[" + std::to_string(pick(0, 4)) + "P";
        break;
      case 20:
        s += reposition() + "\x1b[" + std::to_string(pick(0, 4)) + "X";
        break;
      case 21: {
        // Only valid regions: an invalid one is ignored by us (as xterm does)
        // but resets the region and homes the cursor in libvterm.
        if (r < 2) break;
        const int top = pick(1, r - 1), bottom = pick(top + 1, r);
        csi(std::to_string(top) + ";" + std::to_string(bottom) + "r");
        region_ = true;
        break;
      }
      case 22:
        csi("r");
        region_ = false;
        break;
      case 23:
        csi(std::to_string(pick(0, 3)) + "ST"[pick(0, 1)]);
        break;
      // DECRC also restores origin mode here (as DEC terminals and xterm
      // do); libvterm does not. Streams either save and restore the cursor
      // or switch origin mode, never both.
      case 24: {
        const char c = "DEM78"[pick(0, save_restore_ && !alt_ ? 4 : 2)];
        if (c == '7') saved_ = true;
        // RIS forgets the saved cursor here; libvterm keeps it.
        if (c == '8' && !saved_) break;
        if (c == 'D' || c == 'M' || c == '7') s += reposition();  // as for LF, 1049
        s += "\x1b" + std::string(1, c);
        break;
      }
      case 25:
        if (!save_restore_) csi(pick(0, 1) ? "?6h" : "?6l");
        break;
      case 26:
        // Turning autowrap off ends a pending wrap here (as in xterm, which
        // wraps only while autowrap is on); libvterm still wraps once. The
        // CR before it evens that out.
        nowrap_ = pick(0, 3) == 0;
        s += "\r";
        csi(nowrap_ ? "?7l" : "?7h");
        break;
      case 27:
        if (save_restore_) {
          // Entering again while there saves the cursor in the alternate
          // screen's slot here (as in xterm); libvterm has one slot.
          alt_ = !alt_ && pick(0, 1) == 1;
          if (!alt_ && !saved_) break;
          saved_ = true;
          // Saved positions are taken after a CR and CHA, so the wide
          // character cursor difference is not saved.
          if (alt_) s += reposition();
          csi(alt_ ? "?1049h" : "?1049l");
        }
        break;
      case 28:
        csi(std::to_string(pick(0, 107)) + ";" + std::to_string(pick(0, 49)) + "m");
        break;
      case 29:
        csi(std::to_string(pick(1, c + 1)) + "G");
        break;
      case 30:
        // RIS returns to the main screen here (as in xterm); libvterm stays
        // on the alternate one. Not generated on the alternate screen.
        if (pick(0, 1) || alt_) {
          s += "\x1b(0lqkx\x1b(B";
        } else {
          s += "\x1b"
               "c";
          saved_ = false;
          region_ = false;
          nowrap_ = false;
        }
        break;
    }
  }

  std::mt19937 rng_;
  int cols_, rows_;
  bool pending_possible_ = false;
  bool save_restore_;
  bool region_ = false;
  bool alt_ = false;
  bool saved_ = false;
  bool nowrap_ = false;
};

TEST(Differential, GeneratedStreams) {
  const std::pair<int, int> sizes[] = {{80, 24}, {10, 5}, {7, 3}, {3, 2}, {2, 2}, {132, 50}};
  for (uint32_t seed = 1; seed <= 400; ++seed) {
    const auto [cols, rows] = sizes[seed % std::size(sizes)];
    Generator g(seed, cols, rows);
    compare("seed " + std::to_string(seed), cols, rows, g.stream(300));
    if (HasFatalFailure()) return;
  }
}

// ---------------------------------------------------------------------------
// Recorded output of real programs (tests/vt/recordings/NAME.COLSxROWS.bin,
// made by record.py there).

struct Recording {
  const char* file;
  int cols, rows;
};

class Recorded : public ::testing::TestWithParam<Recording> {};

TEST_P(Recorded, SameScreenAsReference) {
  const auto& r = GetParam();
  std::ifstream in(std::string(BRISKLANE_SOURCE_DIR) + "/tests/vt/recordings/" + r.file,
                   std::ios::binary);
  ASSERT_TRUE(in) << r.file;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(bytes.empty());
  // Checkpoints every 256 bytes catch the alternate screen before the
  // program leaves it.
  std::vector<std::string> chunks;
  for (size_t pos = 0; pos < bytes.size(); pos += 256) chunks.push_back(bytes.substr(pos, 256));
  compare(r.file, r.cols, r.rows, chunks);
}

const Recording kRecordings[] = {
    {"ls_color.80x24.bin", 80, 24},
    {"ls_color_wide.100x30.bin", 100, 30},
    {"git_log_graph.80x24.bin", 80, 24},
    {"top_batch.120x40.bin", 120, 40},
    {"top_interactive.100x30.bin", 100, 30},
    {"less.80x24.bin", 80, 24},
    {"vim.80x24.bin", 80, 24},
    {"bash_prompt.60x12.bin", 60, 12},
};
INSTANTIATE_TEST_SUITE_P(Programs, Recorded, ::testing::ValuesIn(kRecordings), [](const auto& i) {
  std::string n = i.param.file;
  return n.substr(0, n.find('.'));
});

}  // namespace
}  // namespace brisklane::vt
