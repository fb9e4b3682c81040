// Row memory comes back when the rows go: a full history let go, or rewrapped
// through several widths, leaves no slab behind but the one kept for reuse.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "vt/row_memory.hpp"
#include "vt/terminal.hpp"

namespace brisklane::vt {
namespace {

std::unique_ptr<Terminal> full_history(int cols) {
  TerminalConfig cfg;
  cfg.columns = cols;
  cfg.rows = 24;
  cfg.scrollback = 5000;
  auto t = std::make_unique<Terminal>(cfg);
  // Combining marks so the side tables take chunks too.
  std::string line;
  for (int i = 0; i < cols / 2; ++i) line += "e\xCC\x81 ";
  line += "\r\n";
  for (int i = 0; i < 5100; ++i) t->advance(line);
  return t;
}

TEST(RowMemory, AFullHistoryGivesItsSlabsBack) {
  auto t = full_history(120);
  EXPECT_EQ(t->history_size(), 5000);
  const auto filled = row_memory::stats();
  t.reset();
  const auto after = row_memory::stats();
  EXPECT_EQ(after.slab_blocks, 0u);
  EXPECT_LE(after.slabs, 1u) << "filled: " << filled.slabs;
}

TEST(RowMemory, RewrappingThroughWidthsKeepsSlabsBounded) {
  auto t = full_history(120);
  const size_t filled = row_memory::stats().slabs;
  for (int cols : {100, 90, 80, 121, 60, 120}) {
    t->resize(cols, 24);
    EXPECT_LE(row_memory::stats().slabs, 2 * filled + 2) << "at " << cols << " columns";
  }
  t.reset();
  EXPECT_EQ(row_memory::stats().slab_blocks, 0u);
  EXPECT_LE(row_memory::stats().slabs, 1u);
}

}  // namespace
}  // namespace brisklane::vt
