// Text is written a run at a time. A run must leave the grid exactly as
// writing its characters one by one does: every cell, every side-table
// entry, every wrap and the cursor. Under another G0 character set every
// character takes the one-by-one path, and a set for G0 changes no character
// outside ASCII: the reference is the same stream after ESC ( 0.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "vt_test_util.hpp"

namespace brisklane::vt {
namespace {

using test::make;

// Characters of every width and length, marks alone and in bursts, and the
// sequences that make a run write over what is already there or end early:
// cursor moves onto earlier wide characters and marks, margins, no
// autowrap, insert mode, an underline colour and a link on the pen.
std::string random_stream(std::mt19937& rng, int cols, int rows) {
  // No ASCII: plain text has its own path, which this does not test.
  static const char* const kChars[] = {
      "\xc3\xa9",     "\xce\xb1",     "\xc2\xa0",         "\xe2\x94\x80",
      "\xe4\xb8\xad", "\xed\x95\x9c", "\xf0\x9f\x98\x80", "\xf0\x9f\x9a\x80",
      "\xcc\x81",     "\xcc\xa3",     "\xe2\x80\x8b",     "\xef\xb8\x8f",
  };
  std::string s;
  auto pick = [&](int n) { return int(rng() % unsigned(n)); };
  for (int step = 0; step < 400; ++step) {
    const int r = pick(100);
    if (r < 70) {
      const int n = 1 + pick(12);
      for (int k = 0; k < n; ++k) s += kChars[pick(int(std::size(kChars)))];
    } else if (r < 72) {
      // More marks on one character than a cell keeps.
      s += "\xc3\xa9";
      for (int k = 0; k < 300; ++k) s += "\xcc\x81";
    } else if (r < 80) {
      s += "\x1b[" + std::to_string(1 + pick(rows)) + ";" + std::to_string(1 + pick(cols)) + "H";
    } else if (r < 83) {
      s += "\r\n";
    } else if (r < 85) {
      s += pick(2) ? "\x1b[?7l" : "\x1b[?7h";
    } else if (r < 87) {
      s += pick(2) ? "\x1b[4h" : "\x1b[4l";
    } else if (r < 92) {
      s += pick(2) ? "\x1b[58:2::10:20:30m" : "\x1b[59m";
    } else if (r < 94) {
      s += pick(2) ? "\x1b]8;;https://example.org/x\x1b\\" : "\x1b]8;;\x1b\\";
    } else if (r < 96) {
      if (pick(2)) {
        const int left = 1 + pick(cols);
        const int right = left + pick(cols - left + 1);
        s += "\x1b[?69h\x1b[" + std::to_string(left) + ";" + std::to_string(right) + "s";
      } else {
        s += "\x1b[?69l";
      }
    } else if (r < 98) {
      s += "\x1b[" + std::to_string(pick(4)) + "b";  // repeat the last character
    } else {
      s += pick(2) ? "\x1b[31m" : "\x1b[0m";
    }
  }
  s += "\xce\xb1";  // lands where a pending wrap would put it
  return s;
}

void expect_same_grid(const Terminal& a, const Terminal& b, const std::string& what) {
  ASSERT_EQ(a.topmost_line(), b.topmost_line()) << what;
  for (int l = a.topmost_line(); l < a.rows(); ++l) {
    const Row& x = a.line(l);
    const Row& y = b.line(l);
    ASSERT_EQ(x.wrapped(), y.wrapped()) << what << " line " << l;
    for (int c = 0; c < x.size(); ++c) {
      ASSERT_EQ(x[c], y[c]) << what << " line " << l << " column " << c;
      if (!x[c].has_extra()) continue;
      const CellExtra* ex = x.extra(c);
      const CellExtra* ey = y.extra(c);
      ASSERT_TRUE(ex && ey) << what << " line " << l << " column " << c;
      EXPECT_TRUE(ex->combining == ey->combining) << what << " line " << l << " column " << c;
      EXPECT_EQ(ex->underline_color, ey->underline_color) << what << " line " << l;
      EXPECT_EQ(bool(ex->link), bool(ey->link)) << what << " line " << l << " column " << c;
      if (ex->link && ey->link) {
        EXPECT_EQ(ex->link->uri, ey->link->uri) << what;
      }
    }
  }
  EXPECT_EQ(a.cursor().point, b.cursor().point) << what;
}

TEST(PrintRuns, LeaveWhatOneCharacterAtATimeLeaves) {
  for (const auto& [cols, rows] : {std::pair{12, 4}, std::pair{40, 6}, std::pair{3, 2}}) {
    for (unsigned seed = 1; seed <= 200; ++seed) {
      std::mt19937 rng(seed);
      const std::string stream = random_stream(rng, cols, rows);
      auto runs = make(cols, rows, 50);
      // In chunks of every size, so characters are cut where reads end.
      for (size_t pos = 0; pos < stream.size();) {
        const size_t n = 1 + rng() % 97;
        runs.advance(std::string_view(stream).substr(pos, n));
        pos += n;
      }
      auto single = make(cols, rows, 50);
      single.advance("\x1b(0" + stream);
      expect_same_grid(
          runs, single,
          std::to_string(cols) + "x" + std::to_string(rows) + " seed " + std::to_string(seed));
    }
  }
}

}  // namespace
}  // namespace brisklane::vt
