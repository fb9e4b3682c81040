#pragma once
// The rows of one screen plus its scrollback, kept in one ring so that a line
// scrolling into history moves nothing. Lines are addressed with screen line 0
// at the top of the screen and history lines at -1, -2, ... (older is more
// negative).

#include <cstddef>
#include <vector>

#include "vt/row.hpp"

namespace brisklane::vt {

inline constexpr int kMaxScrollback = 100000;

class Grid {
 public:
  Grid(int columns, int rows, int max_history);

  int columns() const { return columns_; }
  int rows() const { return rows_; }
  int history_size() const { return history_; }
  int max_history() const { return max_history_; }
  int first_line() const { return -history_; }

  Row& line(int l) { return ring_[index(l)]; }
  const Row& line(int l) const { return ring_[index(l)]; }

  // Scrolls the whole screen up by n lines; the top lines go into history.
  // Answers how many of the oldest history lines were dropped to make room.
  int scroll_into_history(int n, const Cell& blank);
  // Rotates screen lines [top, bottom] up or down by n, blanking what comes in.
  void rotate_up(int top, int bottom, int n, const Cell& blank);
  void rotate_down(int top, int bottom, int n, const Cell& blank);

  void clear_history();
  void set_max_history(int lines);

  // All lines, oldest first (history then screen); leaves the grid empty
  // until `assign` refills it.
  std::vector<Row> take_lines();
  // Refills from lines in order; the last `rows` become the screen and the
  // rest (at most max_history) the history.
  void assign(std::vector<Row> lines, int columns, int rows);

 private:
  // Moves lines from+step .. to one place towards `from`; line `from` ends
  // at `to` (step 1 or -1).
  void shift_by_one(int from, int to, int step);
  size_t index(int l) const {
    long i = long(zero_) + l;
    long n = long(ring_.size());
    if (i >= n) i -= n;
    if (i < 0) i += n;
    return size_t(i);
  }

  int columns_;
  int rows_;
  int max_history_;
  int history_ = 0;
  size_t zero_ = 0;  // ring index of screen line 0
  std::vector<Row> ring_;
};

}  // namespace brisklane::vt
