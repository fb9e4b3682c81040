/*
 * Moves combining marks from the in-place array to a heap block once they outgrow it.
 */
#include "vt/cell.hpp"

#include <algorithm>
#include <limits>

namespace brisklane::vt {

void CombiningMarks::reserve(size_t n) {
  if (n <= (cap_ ? size_t(cap_) : kInline)) return;
  const size_t cap = std::max(n, kMaxCombining);
  auto* block = new char32_t[cap];
  // Copied before `set_heap`, which writes the address over the in-place marks.
  std::copy(begin(), end(), block);
  if (cap_) delete[] heap();
  set_heap(block);
  cap_ = uint16_t(cap);
}

void CombiningMarks::assign(std::u32string_view s) {
  s = s.substr(0, std::numeric_limits<uint16_t>::max());
  size_ = 0;
  reserve(s.size());
  char32_t* to = cap_ ? heap() : chars_;
  std::copy(s.begin(), s.end(), to);
  size_ = uint16_t(s.size());
}

void CombiningMarks::push_back_slow(char32_t c) {
  if (size_ == std::numeric_limits<uint16_t>::max()) return;
  // Three marks ask for 7 and get 16; sixteen ask for 33.
  if (size_ == (cap_ ? size_t(cap_) : kInline))
    reserve(std::min<size_t>(2 * size_t(size_) + 1, std::numeric_limits<uint16_t>::max()));
  (cap_ ? heap() : chars_)[size_++] = c;
}

}  // namespace brisklane::vt
