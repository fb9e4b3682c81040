// Fuzz target for the terminal core: parser, screen, resize, selection,
// search and the text paths.
//
// Input: three bytes of set-up (columns, rows, scrollback), then program
// output. A 0xFF byte (never part of UTF-8) is followed by one operation byte
// and its arguments; everything else is fed to the terminal as it stands, so
// recordings of real programs make good seeds.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "vt/terminal.hpp"

namespace {

using namespace brisklane::vt;

struct Listener : EventListener {
  size_t written = 0;
  void pty_write(std::string_view b) override { written += b.size(); }
  std::optional<Rgb> color_request(uint16_t) override { return Rgb{1, 2, 3}; }
};

void check(const Terminal& t) {
  const auto c = t.cursor();
  if (c.point.line < 0 || c.point.line >= t.rows() || c.point.column < 0 ||
      c.point.column >= t.columns())
    std::abort();
  if (t.display_offset() < 0 || t.display_offset() > t.history_size()) std::abort();
  const RenderableView v = t.renderable();
  for (int r = 0; r < v.rows; ++r) {
    const Row& row = v.row(r);
    if (row.size() != t.columns()) std::abort();
    for (int col = 0; col < row.size(); ++col) {
      // Every spacer follows its wide character.
      if (row[col].wide_spacer() && (col == 0 || !row[col - 1].wide())) std::abort();
    }
    // Every side-table entry belongs to a flagged cell of the row, one per cell.
    uint64_t seen[2] = {};
    for (const CellExtra& e : row.extras()) {
      if (e.column >= row.size() || !row[e.column].has_extra()) std::abort();
      if (e.column < 128) {
        if (seen[e.column / 64] >> (e.column % 64) & 1) std::abort();
        seen[e.column / 64] |= uint64_t(1) << (e.column % 64);
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  TerminalConfig cfg;
  cfg.columns = 1 + data[0] % 100;
  cfg.rows = 1 + data[1] % 40;
  cfg.scrollback = data[2] % 50;
  Listener listener;
  Terminal t(cfg, &listener);
  size_t i = 3;
  auto arg = [&]() -> uint8_t { return i < size ? data[i++] : 0; };
  while (i < size) {
    size_t j = i;
    while (j < size && data[j] != 0xFF) ++j;
    t.advance(data + i, j - i);
    check(t);
    i = j;
    if (i >= size) break;
    ++i;  // the 0xFF
    const uint8_t op = arg();
    const auto point = [&]() {
      const int line = int(arg()) - 128;
      const int col = int(arg()) - 16;
      return Point{line, col};
    };
    switch (op % 10) {
      case 0:
        t.resize(1 + arg() % 120, 1 + arg() % 50);
        break;
      case 1:
        t.start_selection(SelectionType(arg() % 4), point(), arg() % 2 ? Side::Right : Side::Left);
        break;
      case 2:
        t.update_selection(point(), arg() % 2 ? Side::Right : Side::Left);
        break;
      case 3:
        (void)t.selection_text();
        break;
      case 4: {
        const size_t n = std::min<size_t>(arg() % 8, size - std::min(i, size));
        std::string_view needle(reinterpret_cast<const char*>(data + i), n);
        i += n;
        const Point from = point();
        (void)t.search_literal(needle, from, arg() % 2 ? Direction::Backward : Direction::Forward,
                               arg() % 2);
        break;
      }
      case 5:
        t.scroll_display(int(arg()) - 128);
        break;
      case 6: {
        const Point a = point();
        const Point b = point();
        (void)t.text_range(a, b);
        break;
      }
      case 7:
        t.clear_history();
        break;
      case 8:
        (void)t.word_at(point());
        break;
      case 9:
        t.set_scrollback(arg() % 50);
        break;
    }
    check(t);
  }
  return 0;
}
