#include "vt/row_memory.hpp"

#include <sys/mman.h>

#include <cstdint>
#include <mutex>
#include <new>
#include <unordered_set>

namespace brisklane::vt::row_memory {

namespace {

constexpr size_t kSlab = size_t(2) << 20;  // one huge page
constexpr size_t kGrain = 64;
constexpr size_t kMaxBlock = kSlab / 16;  // larger blocks go to the heap
constexpr size_t kClasses = kMaxBlock / kGrain + 1;
// A block size moves to slabs once this many of its blocks are live: more
// than a few screens of rows, so only a filling history uses them.
constexpr size_t kSlabFrom = 512;

// Under a sanitizer every block comes from the heap, so overruns are caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSlabsAllowed = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool kSlabsAllowed = false;
#else
constexpr bool kSlabsAllowed = true;
#endif
#else
constexpr bool kSlabsAllowed = true;
#endif

struct FreeBlock {
  FreeBlock* next;
};

// Kept at the start of its slab; blocks follow.
struct Slab {
  Slab* prev = nullptr;  // in its size's list of slabs with room
  Slab* next = nullptr;
  FreeBlock* free = nullptr;
  size_t bump = 0;
  size_t block = 0;
  size_t live = 0;
  bool listed = false;
};
constexpr size_t kHeader = (sizeof(Slab) + kGrain - 1) / kGrain * kGrain;

struct SizeClass {
  Slab* room = nullptr;
  size_t live = 0;  // blocks of this size, from slabs and from the heap
};

struct Pool {
  std::mutex mu;
  SizeClass classes[kClasses];
  std::unordered_set<uintptr_t> slabs;
  Slab* spare = nullptr;  // one empty slab kept, so a size at the edge does not map and unmap
  size_t slab_blocks = 0;
};

// Never destroyed: rows may be let go by threads still running at exit.
Pool& pool() {
  static Pool* p = new Pool;
  return *p;
}

size_t round_up(size_t bytes) {
  return (bytes == 0 ? kGrain : bytes + kGrain - 1) / kGrain * kGrain;
}

void link(SizeClass& k, Slab* s) {
  s->prev = nullptr;
  s->next = k.room;
  if (k.room) k.room->prev = s;
  k.room = s;
  s->listed = true;
}

void unlink(SizeClass& k, Slab* s) {
  if (s->prev) s->prev->next = s->next;
  if (s->next) s->next->prev = s->prev;
  if (k.room == s) k.room = s->next;
  s->prev = s->next = nullptr;
  s->listed = false;
}

Slab* map_slab(Pool& p) {
  // Twice the size, then trimmed to an aligned slab, so a block finds its
  // slab by masking its address.
  void* raw = mmap(nullptr, 2 * kSlab, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const uintptr_t a = uintptr_t(raw);
  const uintptr_t base = (a + kSlab - 1) & ~(kSlab - 1);
  if (base > a) munmap(raw, base - a);
  const uintptr_t end = a + 2 * kSlab;
  if (end > base + kSlab) munmap(reinterpret_cast<void*>(base + kSlab), end - (base + kSlab));
  madvise(reinterpret_cast<void*>(base), kSlab, MADV_HUGEPAGE);
  try {
    p.slabs.insert(base);
  } catch (...) {
    munmap(reinterpret_cast<void*>(base), kSlab);
    return nullptr;
  }
  return reinterpret_cast<Slab*>(base);
}

Slab* take_slab(Pool& p, size_t block) {
  Slab* s = p.spare;
  p.spare = nullptr;
  if (!s) s = map_slab(p);
  if (!s) return nullptr;
  return new (s) Slab{nullptr, nullptr, nullptr, kHeader, block, 0, false};
}

void release_slab(Pool& p, Slab* s) {
  if (!p.spare) {
    p.spare = s;
    return;
  }
  p.slabs.erase(uintptr_t(s));
  munmap(s, kSlab);
}

void* from_slab(Pool& p, SizeClass& k, size_t size) {
  Slab* s = k.room;
  if (!s) {
    s = take_slab(p, size);
    if (!s) return nullptr;
    link(k, s);
  }
  void* out;
  if (s->free) {
    out = s->free;
    s->free = s->free->next;
  } else {
    out = reinterpret_cast<char*>(s) + s->bump;
    s->bump += size;
  }
  ++s->live;
  ++p.slab_blocks;
  if (!s->free && s->bump + size > kSlab) unlink(k, s);
  return out;
}

}  // namespace

void* allocate(size_t bytes) {
  const size_t size = round_up(bytes);
  if (!kSlabsAllowed || size > kMaxBlock) return ::operator new(bytes);
  Pool& p = pool();
  {
    std::lock_guard lock(p.mu);
    SizeClass& k = p.classes[size / kGrain];
    ++k.live;
    if (k.live > kSlabFrom)
      if (void* out = from_slab(p, k, size)) return out;
  }
  try {
    return ::operator new(bytes);
  } catch (...) {
    std::lock_guard lock(p.mu);
    --p.classes[size / kGrain].live;
    throw;
  }
}

void deallocate(void* ptr, size_t bytes) noexcept {
  if (!ptr) return;
  const size_t size = round_up(bytes);
  if (!kSlabsAllowed || size > kMaxBlock) {
    ::operator delete(ptr);
    return;
  }
  Pool& p = pool();
  const uintptr_t base = uintptr_t(ptr) & ~(kSlab - 1);
  {
    std::lock_guard lock(p.mu);
    SizeClass& k = p.classes[size / kGrain];
    --k.live;
    if (p.slabs.count(base)) {
      auto* s = reinterpret_cast<Slab*>(base);
      auto* f = static_cast<FreeBlock*>(ptr);
      f->next = s->free;
      s->free = f;
      --s->live;
      --p.slab_blocks;
      if (s->live == 0) {
        if (s->listed) unlink(k, s);
        release_slab(p, s);
      } else if (!s->listed) {
        link(k, s);
      }
      return;
    }
  }
  ::operator delete(ptr);
}

Stats stats() {
  Pool& p = pool();
  std::lock_guard lock(p.mu);
  return Stats{p.slabs.size(), p.slabs.size() * kSlab, p.slab_blocks};
}

}  // namespace brisklane::vt::row_memory
