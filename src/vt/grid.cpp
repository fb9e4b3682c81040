#include "vt/grid.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace brisklane::vt {

Grid::Grid(int columns, int rows, int max_history)
    : columns_(columns), rows_(rows), max_history_(std::clamp(max_history, 0, kMaxScrollback)) {
  ring_.reserve(size_t(rows));
  for (int i = 0; i < rows; ++i) ring_.emplace_back(columns);
}

int Grid::scroll_into_history(int n, const Cell& blank) {
  n = std::min(n, rows_ + max_history_);
  if (max_history_ == 0) {
    rotate_up(0, rows_ - 1, std::min(n, rows_), blank);
    return 0;
  }
  int dropped = 0;
  const size_t cap = size_t(rows_) + size_t(max_history_);
  for (int i = 0; i < n; ++i) {
    // History rows are not written again: they keep only the side-table
    // space they use, not the most any earlier line in their slot needed.
    line(0).release_spare();
    if (ring_.size() < cap) {
      // Still growing: the ring is in order and the screen ends at the back.
      // Room for all of it at once: pages not yet reached are not touched,
      // where doubling would copy the ring again and again as it fills.
      if (ring_.size() == ring_.capacity()) ring_.reserve(cap);
      ring_.emplace_back(columns_);
      if (!blank.is_empty()) ring_.back().reset(blank);
      ++zero_;
      ++history_;
    } else {
      // Full: the oldest history line's slot becomes the new bottom line.
      Row& r = ring_[index(rows_)];
      r.reset(blank);
      if (r.size() != columns_) r.resize(columns_, blank);
      zero_ = (zero_ + 1) % ring_.size();
      ++dropped;
      // The next lines to be recycled, brought in ahead of their turn.
      if (max_history_ >= 3) {
        __builtin_prefetch(&ring_[index(rows_ + 3)]);
        ring_[index(rows_ + 2)].prefetch_for_reuse(0);
        ring_[index(rows_ + 1)].prefetch_for_reuse(1);
        ring_[index(rows_)].prefetch_for_reuse(2);
      }
    }
  }
  return dropped;
}

void Grid::rotate_up(int top, int bottom, int n, const Cell& blank) {
  if (top > bottom || n <= 0) return;
  n = std::min(n, bottom - top + 1);
  if (n == 1) {
    shift_by_one(top, bottom, 1);
    line(bottom).reset(blank);
    return;
  }
  for (int i = top; i <= bottom - n; ++i) line(i).swap(line(i + n));
  for (int i = bottom - n + 1; i <= bottom; ++i) line(i).reset(blank);
}

void Grid::rotate_down(int top, int bottom, int n, const Cell& blank) {
  if (top > bottom || n <= 0) return;
  n = std::min(n, bottom - top + 1);
  if (n == 1) {
    shift_by_one(bottom, top, -1);
    line(top).reset(blank);
    return;
  }
  for (int i = bottom; i >= top + n; --i) line(i).swap(line(i - n));
  for (int i = top; i < top + n; ++i) line(i).reset(blank);
}

void Grid::shift_by_one(int from, int to, int step) {
  const int lo_line = std::min(from, to);
  const size_t count = size_t(std::abs(to - from));
  const size_t lo = index(lo_line);
  if (lo + count < ring_.size()) {
    // Rows hold only pointers to their own blocks and plain values, so they
    // can be relocated as bytes: a scroll region of n rows then costs one
    // memmove, where swapping them one by one costs eight stores a row.
    alignas(Row) unsigned char held[sizeof(Row)];
    void* base = static_cast<void*>(ring_.data() + lo);
    auto* bytes = static_cast<unsigned char*>(base);
    if (step > 0) {
      std::memcpy(held, bytes, sizeof(Row));
      std::memmove(bytes, bytes + sizeof(Row), count * sizeof(Row));
      std::memcpy(bytes + count * sizeof(Row), held, sizeof(Row));
    } else {
      std::memcpy(held, bytes + count * sizeof(Row), sizeof(Row));
      std::memmove(bytes + sizeof(Row), bytes, count * sizeof(Row));
      std::memcpy(bytes, held, sizeof(Row));
    }
    return;
  }
  for (int l = from; l != to; l += step) line(l).swap(line(l + step));
}

void Grid::clear_history() {
  if (history_ == 0) return;
  std::vector<Row> screen;
  screen.reserve(size_t(rows_));
  for (int l = 0; l < rows_; ++l) screen.push_back(std::move(line(l)));
  ring_ = std::move(screen);
  zero_ = 0;
  history_ = 0;
}

void Grid::set_max_history(int lines) {
  lines = std::clamp(lines, 0, kMaxScrollback);
  if (lines == max_history_) return;
  auto all = take_lines();
  max_history_ = lines;
  assign(std::move(all), columns_, rows_);
}

std::vector<Row> Grid::take_lines() {
  std::vector<Row> out;
  out.reserve(size_t(history_ + rows_));
  for (int l = -history_; l < rows_; ++l) out.push_back(std::move(line(l)));
  ring_.clear();
  zero_ = 0;
  history_ = 0;
  return out;
}

void Grid::assign(std::vector<Row> lines, int columns, int rows) {
  columns_ = columns;
  rows_ = rows;
  const Cell blank;
  while (int(lines.size()) < rows) lines.emplace_back(columns);
  size_t keep = std::min(lines.size(), size_t(rows) + size_t(max_history_));
  size_t skip = lines.size() - keep;
  ring_.clear();
  ring_.reserve(keep);
  for (size_t i = skip; i < lines.size(); ++i) {
    Row& r = lines[i];
    if (r.size() != columns) r.resize(columns, blank);
    ring_.push_back(std::move(r));
  }
  history_ = int(keep) - rows;
  zero_ = size_t(history_);
}

}  // namespace brisklane::vt
