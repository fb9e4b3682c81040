// Scroll regions over the history ring: the region's rows may sit anywhere
// in the ring, across its end included, once the history has filled and the
// ring turns.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "vt_test_util.hpp"

namespace brisklane::vt {
namespace {

TEST(Grid, RegionScrollsKeepRowOrderWhereverTheRingHasTurned) {
  constexpr int kRows = 6;
  constexpr int kHistory = 4;
  // Every ring position for the region's first row, plus a full turn.
  for (int pushed = 0; pushed <= 2 * (kRows + kHistory); ++pushed) {
    Terminal t = test::make(10, kRows, kHistory);
    for (int i = 0; i < pushed; ++i) t.advance("h" + std::to_string(i) + "\r\n");
    std::vector<std::string> model;
    for (int l = 0; l < kRows; ++l) {
      model.push_back("r" + std::to_string(l));
      t.advance("\x1b[" + std::to_string(l + 1) + ";1H\x1b[2K" + model.back());
    }
    t.advance("\x1b[2;5r");  // lines 1-4
    // LF at the region's bottom: lines 1-4 move up, a blank comes in at 4.
    t.advance("\x1b[5;1H\n");
    model = {model[0], model[2], model[3], model[4], "", model[5]};
    EXPECT_EQ(test::screen(t), model) << "LF after " << pushed << " lines";
    // RI at the region's top: they move back down, a blank at 1.
    t.advance("\x1b[2;1H\x1bM");
    model = {model[0], "", model[1], model[2], model[3], model[5]};
    EXPECT_EQ(test::screen(t), model) << "RI after " << pushed << " lines";
    // Two lines at once take the other path.
    t.advance("\x1b[2;1H\x1b[2M");
    model = {model[0], model[3], model[4], "", "", model[5]};
    EXPECT_EQ(test::screen(t), model) << "DL 2 after " << pushed << " lines";
    // The history is untouched by all of it.
    const int scrolled = std::max(0, pushed - (kRows - 1));
    std::vector<std::string> history;
    for (int h = std::max(0, scrolled - kHistory); h < scrolled; ++h)
      history.push_back("h" + std::to_string(h));
    EXPECT_EQ(test::history(t), history) << pushed;
  }
}

}  // namespace
}  // namespace brisklane::vt
