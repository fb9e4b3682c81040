#include "vt/extra_table.hpp"

#include <algorithm>
#include <new>
#include <utility>

namespace brisklane::vt {

ExtraTable::ExtraTable(const ExtraTable& o) {
  *this = o;
}

ExtraTable& ExtraTable::operator=(const ExtraTable& o) {
  if (this == &o) return *this;
  clear();
  for (size_t i = 0; i < o.size(); ++i) {
    CellExtra& e = append(o[i].column);
    e.underline_color = o[i].underline_color;
    e.link = o[i].link;
    e.combining = o[i].combining;
  }
  return *this;
}

CellExtra* ExtraTable::find(int col) {
  // Marks follow the character they combine with: its entry is the newest.
  const size_t n = size();
  if (n && (*this)[n - 1].column == col) return &(*this)[n - 1];
  for (size_t i = 0; i < n; ++i)
    if ((*this)[i].column == col) return &(*this)[i];
  return nullptr;
}

const CellExtra* ExtraTable::find(int col) const {
  return const_cast<ExtraTable*>(this)->find(col);
}

CellExtra& ExtraTable::append_growing(int col) {
  if (!body_) body_ = std::make_unique<Body>();
  auto& chunks = body_->chunks;
  if (body_->size == chunks.size() * kChunk) {
    // Room first, so the chunk cannot be lost to a failing push.
    if (chunks.size() == chunks.capacity()) chunks.reserve(std::max<size_t>(4, 2 * chunks.size()));
    if (auto& spare = spare_chunks(); !spare.empty()) {
      chunks.push_back(std::move(spare.back()));
      spare.pop_back();
    } else {
      void* m = row_memory::allocate(sizeof(Chunk));
      chunks.emplace_back(new (m) Chunk());
    }
  }
  CellExtra& e = (*this)[body_->size++];
  blank(e);  // what a cleared table left there
  e.column = uint16_t(col);
  return e;
}

void ExtraTable::remove(int col) {
  const size_t n = size();
  for (size_t i = 0; i < n; ++i) {
    if ((*this)[i].column != col) continue;
    if (i != n - 1) swap_entries((*this)[i], (*this)[n - 1]);
    blank((*this)[n - 1]);
    body_->size = n - 1;
    return;
  }
}

void ExtraTable::clear() {
  // The entries are blanked as they are reused: a row recycled from the
  // oldest history line is cold, and most of its slots are written again
  // at once by the new line.
  if (body_) body_->size = 0;
}

std::vector<ExtraTable::ChunkPtr>& ExtraTable::spare_chunks() {
  thread_local std::vector<ChunkPtr> spare;
  return spare;
}

void ExtraTable::trim() {
  if (!body_) return;
  const size_t keep = (body_->size + kChunk - 1) / kChunk;
  auto& chunks = body_->chunks;
  if (chunks.size() > keep) {
    // What is past the end stays in the entries until reused, as after clear().
    auto& spare = spare_chunks();
    if (spare.capacity() < kMaxSpare) spare.reserve(kMaxSpare);
    while (chunks.size() > keep && spare.size() < kMaxSpare) {
      spare.push_back(std::move(chunks.back()));
      chunks.pop_back();
    }
    chunks.resize(keep);
  }
  if (keep == 0) body_.reset();
}

void ExtraTable::prefetch_chunks() const {
  if (!body_) return;
  for (const ChunkPtr& c : body_->chunks) {
    const char* p = reinterpret_cast<const char*>(c.get());
    for (size_t off = 0; off < sizeof(Chunk); off += 64) __builtin_prefetch(p + off, 1);
  }
}

void ExtraTable::swap_entries(CellExtra& a, CellExtra& b) noexcept {
  std::swap(a.column, b.column);
  std::swap(a.underline_color, b.underline_color);
  a.link.swap(b.link);
  a.combining.swap(b.combining);
}

}  // namespace brisklane::vt
