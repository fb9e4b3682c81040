#pragma once
// The CPU side of the glyph texture: an RGBA8 image (straight alpha) packed
// in shelves, with the rectangles changed since the last upload. The GPU
// texture sits behind `AtlasUploader`, so the same atlas serves the GL and
// the software back end, and tests use a fake.
//
// The atlas grows by doubling up to its cap; when full at the cap it clears
// itself and callers re-rasterise on demand. Either way the normalised UVs
// handed out before are stale, and `generation()` changes: a user that keeps
// UVs across calls (a cached drawing) compares generations and rebuilds.
//
// A block of white pixels is reserved for solid quads, so backgrounds and
// glyphs go out as quads of one texture.
//
// Main thread only.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace brisklane::ui {

struct AtlasRect {
  int x = 0, y = 0, width = 0, height = 0;
  int right() const { return x + width; }
  int bottom() const { return y + height; }
  friend bool operator==(const AtlasRect&, const AtlasRect&) = default;
};

// Normalised texture coordinates of a rectangle.
struct UvRect {
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  friend bool operator==(const UvRect&, const UvRect&) = default;
};

// The texture behind an atlas.
class AtlasUploader {
 public:
  virtual ~AtlasUploader() = default;
  // (Re)creates the texture at this size. False when it could not; the
  // atlas then tries again on the next upload.
  virtual bool resize(int width, int height) = 0;
  // Replaces `rect` of the texture. `pixels` is the rectangle's first pixel,
  // RGBA8 straight alpha, rows `stride` pixels apart.
  virtual void update(const AtlasRect& rect, const std::uint8_t* pixels, int stride) = 0;
};

// Zeroed memory for the atlas image, mapped from the system rather than
// value-initialised: pages are touched only where glyphs are written, and an
// image of several megabytes asks for huge pages. Growing the atlas during a
// flood of new glyphs (a screen of CJK text) otherwise faulted in every 4 KiB
// page of the new image on the main thread, twice over with the copy.
class AtlasPixels {
 public:
  AtlasPixels() = default;
  // Throws std::bad_alloc when the system has no memory for it.
  explicit AtlasPixels(std::size_t size);
  ~AtlasPixels();
  AtlasPixels(AtlasPixels&& other) noexcept;
  AtlasPixels& operator=(AtlasPixels&& other) noexcept;
  AtlasPixels(const AtlasPixels&) = delete;
  AtlasPixels& operator=(const AtlasPixels&) = delete;

  std::uint8_t* data() { return data_; }
  const std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }
  std::uint8_t& operator[](std::size_t i) { return data_[i]; }
  const std::uint8_t& operator[](std::size_t i) const { return data_[i]; }

 private:
  void release();
  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

class GlyphAtlas {
 public:
  static constexpr int kDefaultInitialSize = 512;
  static constexpr int kDefaultMaxSize = 2048;
  // Glyphs are kept this many pixels apart so filtering never bleeds.
  static constexpr int kPadding = 1;

  // Sizes are square and rounded up to a power of two, at least 16.
  explicit GlyphAtlas(int initial_size = kDefaultInitialSize, int max_size = kDefaultMaxSize);

  int width() const { return width_; }
  int height() const { return height_; }
  int max_size() const { return max_size_; }
  // Changes whenever UVs handed out before are no longer valid.
  std::uint64_t generation() const { return generation_; }
  // Changes whenever the slots handed out before are gone (the atlas was
  // cleared); each clear also changes the generation.
  std::uint64_t clears() const { return clears_; }

  // A free width × height slot. Grows the atlas when needed, and when full
  // at the cap clears it if `may_clear`. Nothing when the atlas is full and
  // may not be cleared, or when the slot could never fit (`fits`).
  std::optional<AtlasRect> allocate(int width, int height, bool may_clear = true);
  // Whether a width × height slot fits an empty atlas at the cap.
  bool fits(int width, int height) const;

  // Copies glyph pixels into a slot from `allocate` and marks it changed:
  // coverage (one byte a pixel, drawn white) or RGBA8 straight alpha. `pitch`
  // is the source row length in bytes.
  void write_coverage(const AtlasRect& slot, const std::uint8_t* coverage, int pitch);
  void write_rgba(const AtlasRect& slot, const std::uint8_t* rgba, int pitch);

  // Drops every slot (the white block stays).
  void clear();

  UvRect uv(const AtlasRect& r) const;
  // A point in the middle of the white block, for solid quads: filtering
  // around it still reads white.
  float white_u() const { return 1.5f / static_cast<float>(width_); }
  float white_v() const { return 1.5f / static_cast<float>(height_); }

  // Sends what changed since the last upload: the whole image after a
  // resize or clear, else each changed rectangle.
  void upload(AtlasUploader& uploader);

  // The image, `width() * height() * 4` bytes.
  std::span<const std::uint8_t> pixels() const { return {pixels_.data(), pixels_.size()}; }
  // What changed since the last upload; `whole_dirty()` means everything.
  const std::vector<AtlasRect>& dirty() const { return dirty_; }
  bool whole_dirty() const { return whole_dirty_; }
  // Slots handed out since the last clear.
  std::size_t slot_count() const { return slots_; }

 private:
  struct Shelf {
    int y, height, x;
  };
  void reset_shelves();
  bool grow();
  std::optional<AtlasRect> place(int w, int h);
  void mark(const AtlasRect& r);

  int width_, height_, max_size_;
  AtlasPixels pixels_;
  std::vector<Shelf> shelves_;
  int next_shelf_y_ = 0;
  std::vector<AtlasRect> dirty_;
  bool whole_dirty_ = true;
  int uploaded_width_ = 0, uploaded_height_ = 0;
  std::uint64_t generation_ = 0;
  std::uint64_t clears_ = 0;
  std::size_t slots_ = 0;
};

}  // namespace brisklane::ui
