/*
 * Packs glyph images into one square RGBA image and sends the changed parts to a texture. A caller
 * gets a slot from allocate, fills it with write_coverage or write_rgba, asks uv for its
 * coordinates, and upload later sends the marked rectangles. Slots lie on shelves, rows of a fixed
 * height filled from left to right. When no shelf has room the image doubles, and at the cap it
 * may be cleared; both change the generation, but just a clear makes old slots invalid.
 */
#include "ui/glyph_atlas.hpp"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace brisklane::ui {
namespace {

constexpr int kWhiteBlock = 3;
constexpr std::size_t kHugePage = std::size_t(2) << 20;
// Smaller images keep 4 KiB pages: a huge page would make an atlas that is
// mostly empty resident in full.
constexpr std::size_t kHugePagesFrom = 2 * kHugePage;

// Starts at 16 and doubles, so 500 gives 512, zero or less gives 16, and the result stops at 16384
// even for a larger `v`.
int round_up_pow2(int v) {
  int p = 16;
  while (p < v && p < (1 << 14)) p *= 2;
  return p;
}

}  // namespace

AtlasPixels::AtlasPixels(std::size_t size) {
  if (size == 0) return;
  const bool huge = size >= kHugePagesFrom;
  // Huge pages need 2 MiB alignment: map one more and trim the ends.
  const std::size_t mapped = huge ? size + kHugePage : size;
  void* p = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  auto* base = static_cast<std::uint8_t*>(p);
  if (huge) {
    const auto addr = reinterpret_cast<std::uintptr_t>(base);
    // With an address 4 KiB past a 2 MiB boundary, head is 2 MiB less 4 KiB and tail the remaining
    // 4 KiB; an aligned address gives head 0 and tail 2 MiB.
    const std::size_t head = (kHugePage - addr % kHugePage) % kHugePage;
    if (head > 0) ::munmap(base, head);
    const std::size_t tail = mapped - head - size;
    if (tail > 0) ::munmap(base + head + size, tail);
    base += head;
    ::madvise(base, size, MADV_HUGEPAGE);  // a hint; 4 KiB pages otherwise
  }
  data_ = base;
  size_ = size;
}

AtlasPixels::~AtlasPixels() {
  release();
}

AtlasPixels::AtlasPixels(AtlasPixels&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

AtlasPixels& AtlasPixels::operator=(AtlasPixels&& other) noexcept {
  if (this != &other) {
    release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

void AtlasPixels::release() {
  // What the constructor kept mapped is exactly the image.
  if (data_) ::munmap(data_, size_);
  data_ = nullptr;
  size_ = 0;
}

GlyphAtlas::GlyphAtlas(int initial_size, int max_size)
    : width_(round_up_pow2(initial_size)),
      height_(width_),
      max_size_(std::max(round_up_pow2(max_size), width_)),
      pixels_(static_cast<std::size_t>(width_) * height_ * 4) {
  reset_shelves();
}

void GlyphAtlas::reset_shelves() {
  shelves_.clear();
  next_shelf_y_ = 0;
  slots_ = 0;
  // On empty shelves the block lands at 0,0 and fits, since the image is at least 16 wide. white_u
  // and white_v count on that corner, and taking it through place keeps glyphs off it.
  const auto white = place(kWhiteBlock, kWhiteBlock);
  for (int y = 0; y < kWhiteBlock; ++y) {
    std::memset(&pixels_[(static_cast<std::size_t>(y) * width_ + white->x) * 4], 0xFF,
                kWhiteBlock * 4);
  }
  // The white block does not count as a slot handed out.
  slots_ = 0;
}

std::optional<AtlasRect> GlyphAtlas::place(int w, int h) {
  const int sw = w + kPadding, sh = h + kPadding;
  // The snuggest shelf that fits; a much taller one only when nothing else
  // is left, so short glyphs do not eat rows meant for tall ones.
  Shelf* best = nullptr;
  Shelf* loose = nullptr;
  for (auto& shelf : shelves_) {
    if (shelf.height < sh || shelf.x + sw > width_) continue;
    // For a 15 pixel glyph sh is 16 and the limit 16 + 4 + 2 = 22, so a shelf of 23 or more is a
    // loose fit.
    if (shelf.height <= sh + sh / 4 + 2) {
      if (!best || shelf.height < best->height) best = &shelf;
    } else if (!loose || shelf.height < loose->height) {
      loose = &shelf;
    }
  }
  if (!best && sw <= width_ && next_shelf_y_ + sh <= height_) {
    shelves_.push_back({next_shelf_y_, sh, 0});
    next_shelf_y_ += sh;
    best = &shelves_.back();
  }
  if (!best) best = loose;
  if (!best) return std::nullopt;
  const AtlasRect r{best->x, best->y, w, h};
  best->x += sw;
  ++slots_;
  return r;
}

bool GlyphAtlas::grow() {
  if (width_ >= max_size_) return false;
  const int nw = width_ * 2, nh = height_ * 2;
  AtlasPixels next(static_cast<std::size_t>(nw) * nh * 4);
  // Slots keep their pixel positions and the shelves gain room on the right and below. Rows are
  // copied one by one because the new stride is twice as long.
  for (int y = 0; y < height_; ++y) {
    std::memcpy(&next[static_cast<std::size_t>(y) * nw * 4],
                &pixels_[static_cast<std::size_t>(y) * width_ * 4],
                static_cast<std::size_t>(width_) * 4);
  }
  pixels_ = std::move(next);
  width_ = nw;
  height_ = nh;
  ++generation_;
  whole_dirty_ = true;
  dirty_.clear();
  return true;
}

// The height also leaves room for the white block's shelf: at a cap of 2048 the largest slot is
// 2047 wide and 2043 high. allocate relies on this for its last place, after a clear, to succeed.
bool GlyphAtlas::fits(int w, int h) const {
  return w > 0 && h > 0 && w + kPadding <= max_size_ &&
         h + kPadding + kWhiteBlock + kPadding <= max_size_;
}

std::optional<AtlasRect> GlyphAtlas::allocate(int w, int h, bool may_clear) {
  if (!fits(w, h)) return std::nullopt;
  for (;;) {
    if (auto r = place(w, h)) return r;
    if (!grow()) break;
  }
  if (!may_clear) return std::nullopt;
  clear();
  return place(w, h);
}

void GlyphAtlas::clear() {
  // Zeroing comes first, because reset_shelves writes the white block into the image.
  std::memset(pixels_.data(), 0, pixels_.size());
  reset_shelves();
  ++generation_;
  ++clears_;
  whole_dirty_ = true;
  dirty_.clear();
}

void GlyphAtlas::mark(const AtlasRect& r) {
  if (!whole_dirty_) dirty_.push_back(r);
}

void GlyphAtlas::write_coverage(const AtlasRect& slot, const std::uint8_t* coverage, int pitch) {
  if (slot.x < 0 || slot.y < 0 || slot.right() > width_ || slot.bottom() > height_) return;
  for (int y = 0; y < slot.height; ++y) {
    const std::uint8_t* src = coverage + static_cast<std::ptrdiff_t>(y) * pitch;
    std::uint8_t* dst = &pixels_[(static_cast<std::size_t>(slot.y + y) * width_ + slot.x) * 4];
    for (int x = 0; x < slot.width; ++x) {
      dst[0] = dst[1] = dst[2] = 0xFF;
      dst[3] = src[x];
      dst += 4;
    }
  }
  mark(slot);
}

void GlyphAtlas::write_rgba(const AtlasRect& slot, const std::uint8_t* rgba, int pitch) {
  if (slot.x < 0 || slot.y < 0 || slot.right() > width_ || slot.bottom() > height_) return;
  for (int y = 0; y < slot.height; ++y) {
    std::memcpy(&pixels_[(static_cast<std::size_t>(slot.y + y) * width_ + slot.x) * 4],
                rgba + static_cast<std::ptrdiff_t>(y) * pitch,
                static_cast<std::size_t>(slot.width) * 4);
  }
  mark(slot);
}

UvRect GlyphAtlas::uv(const AtlasRect& r) const {
  const float w = static_cast<float>(width_), h = static_cast<float>(height_);
  return {static_cast<float>(r.x) / w, static_cast<float>(r.y) / h,
          static_cast<float>(r.right()) / w, static_cast<float>(r.bottom()) / h};
}

void GlyphAtlas::upload(AtlasUploader& uploader) {
  if (uploaded_width_ != width_ || uploaded_height_ != height_) {
    // On failure the recorded size and the dirty marks stay as they are, so the next upload tries
    // again with nothing lost.
    if (!uploader.resize(width_, height_)) return;
    uploaded_width_ = width_;
    uploaded_height_ = height_;
    whole_dirty_ = true;
  }
  if (whole_dirty_) {
    uploader.update({0, 0, width_, height_}, pixels_.data(), width_);
  } else {
    for (const auto& r : dirty_) {
      uploader.update(r, &pixels_[(static_cast<std::size_t>(r.y) * width_ + r.x) * 4], width_);
    }
  }
  dirty_.clear();
  whole_dirty_ = false;
}

}  // namespace brisklane::ui
