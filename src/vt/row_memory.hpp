#pragma once
// Memory for rows' cells and side-table chunks. Scrollback is thousands of
// blocks of the same few sizes that live long and are reused in place; once
// a size has that many blocks they come from 2 MiB slabs that ask the kernel
// for huge pages, so filling the history touches one page per slab rather
// than one per 4 KiB. Small counts (a screen of rows) stay with the general
// heap so an idle terminal holds no slab.

#include <cstddef>

namespace brisklane::vt {

namespace row_memory {

void* allocate(size_t bytes);
void deallocate(void* p, size_t bytes) noexcept;

// For tests and benchmarks: slabs mapped now, their bytes, and the blocks
// served from them.
struct Stats {
  size_t slabs = 0;
  size_t slab_bytes = 0;
  size_t slab_blocks = 0;
};
Stats stats();

}  // namespace row_memory

template <class T>
struct RowAllocator {
  using value_type = T;
  RowAllocator() = default;
  template <class U>
  RowAllocator(const RowAllocator<U>&) noexcept {}
  T* allocate(size_t n) { return static_cast<T*>(row_memory::allocate(n * sizeof(T))); }
  void deallocate(T* p, size_t n) noexcept { row_memory::deallocate(p, n * sizeof(T)); }
  template <class U>
  friend bool operator==(const RowAllocator&, const RowAllocator<U>&) {
    return true;
  }
};

}  // namespace brisklane::vt
