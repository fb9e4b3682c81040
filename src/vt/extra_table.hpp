#pragma once
// A row's side table: its CellExtra entries in chunks of a fixed size.
// Clearing keeps the chunks (and the entries' own buffers), so a row that is
// reset or recycled from the oldest history line fills them again without
// allocating, and a table that grows never moves what it holds.

#include <array>
#include <cstddef>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "vt/cell.hpp"
#include "vt/row_memory.hpp"

namespace brisklane::vt {

class ExtraTable {
 public:
  static constexpr size_t kChunk = 8;

  ExtraTable() = default;
  ExtraTable(const ExtraTable& o);
  ExtraTable& operator=(const ExtraTable& o);
  ExtraTable(ExtraTable&&) noexcept = default;
  ExtraTable& operator=(ExtraTable&&) noexcept = default;

  size_t size() const { return body_ ? body_->size : 0; }
  bool empty() const { return size() == 0; }
  // Chunks held, in use or kept for reuse.
  size_t chunks() const { return body_ ? body_->chunks.size() : 0; }

  CellExtra& operator[](size_t i) { return body_->chunks[i / kChunk]->items[i % kChunk]; }
  const CellExtra& operator[](size_t i) const {
    return body_->chunks[i / kChunk]->items[i % kChunk];
  }

  CellExtra* find(int col);
  const CellExtra* find(int col) const;
  // A new blank entry for `col` at the end (the caller checked there is none).
  // Inline while the last chunk has room: a mark on a character takes this
  // path, and the call and the growing path cost more than the entry.
  CellExtra& append(int col) {
    if (body_ && body_->size < body_->chunks.size() * kChunk) [[likely]] {
      CellExtra& e = (*this)[body_->size++];
      blank(e);  // what a cleared table left there
      e.column = uint16_t(col);
      return e;
    }
    return append_growing(col);
  }
  // Removes the entry of `col`, if any; the last entry takes its place.
  void remove(int col);
  // Removes the entries `pred` accepts, keeping the others in order.
  template <class Pred>
  void remove_if(Pred pred) {
    const size_t n = size();
    size_t w = 0;
    for (size_t r = 0; r < n; ++r) {
      if (pred(std::as_const((*this)[r]))) continue;
      if (w != r) swap_entries((*this)[w], (*this)[r]);
      ++w;
    }
    for (size_t i = w; i < n; ++i) blank((*this)[i]);
    if (body_) body_->size = w;
  }
  // No entries; the chunks stay for the next ones (and what the old entries
  // hold, links included, until their slots are reused).
  void clear();
  // Lets go of the chunks past the last entry (all of them, and the table
  // itself, when there is none): for a row that will not be written again
  // soon, such as one going into history.
  void trim();

  void swap(ExtraTable& o) noexcept { body_.swap(o.body_); }

  // Hints for a table that will be refilled soon (the oldest history line,
  // recycled as the next bottom line), in three steps taken one line apart:
  // each reads only what the one before brought into the cache.
  void prefetch_body() const {
    if (body_) __builtin_prefetch(body_.get(), 1);
  }
  void prefetch_chunk_list() const {
    if (body_ && !body_->chunks.empty()) __builtin_prefetch(body_->chunks.data());
  }
  void prefetch_chunks() const;

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = CellExtra;
    using difference_type = std::ptrdiff_t;
    using pointer = const CellExtra*;
    using reference = const CellExtra&;

    const_iterator() = default;
    const_iterator(const ExtraTable* t, size_t i) : t_(t), i_(i) {}
    reference operator*() const { return (*t_)[i_]; }
    pointer operator->() const { return &(*t_)[i_]; }
    const_iterator& operator++() {
      ++i_;
      return *this;
    }
    const_iterator operator++(int) {
      auto old = *this;
      ++i_;
      return old;
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) {
      return a.i_ == b.i_;
    }

   private:
    const ExtraTable* t_ = nullptr;
    size_t i_ = 0;
  };
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

 private:
  struct Chunk {
    std::array<CellExtra, kChunk> items;
  };
  struct ChunkFree {
    void operator()(Chunk* c) const noexcept {
      c->~Chunk();
      row_memory::deallocate(c, sizeof(Chunk));
    }
  };
  using ChunkPtr = std::unique_ptr<Chunk, ChunkFree>;
  // Chunks let go by trim, kept per thread for the next table that grows:
  // as lines pass into history the one a slot gives up is what the next
  // line in a recycled slot takes, without building or clearing entries.
  static std::vector<ChunkPtr>& spare_chunks();
  static constexpr size_t kMaxSpare = 64;
  CellExtra& append_growing(int col);
  // Keeps the mark buffer's capacity for the next entry in this slot.
  static void blank(CellExtra& e) {
    e.column = 0;
    e.underline_color = Color();
    e.link.reset();
    e.combining.clear();
  }
  static void swap_entries(CellExtra& a, CellExtra& b) noexcept;

  // Made with the first entry; a row without any holds a null pointer only.
  struct Body {
    std::vector<ChunkPtr> chunks;
    size_t size = 0;
  };
  std::unique_ptr<Body> body_;
};

}  // namespace brisklane::vt
