#pragma once
// Which parts of the window a frame changes. The window is cut into bands of
// rows, and each band keeps a hash of every triangle that can touch its
// pixels, in draw order, with its texture and clip. A band whose hash equals
// the one the window shows would be drawn pixel for pixel as it is, so only
// the bands that differ are drawn again: a frame's cost follows what
// changed (a typed character, the cursor), not the size of the window.

#include <cstdint>
#include <vector>

#include "ui/geometry.hpp"

struct ImDrawData;

namespace brisklane::ui {

class FrameDamage {
 public:
  static constexpr int kBandHeight = 16;  // display units
  // More separate areas than this are merged: each is one more pass over
  // the draw lists.
  static constexpr std::size_t kMaxRects = 4;

  struct Result {
    bool whole = false;       // draw the whole window
    std::vector<Rect> rects;  // else only these, relative to the display's origin
    std::uint64_t hash = 0;   // of the whole frame, `key` included
    bool unchanged() const { return !whole && rects.empty(); }
  };

  // Compares a frame with the one shown. `key` stands for what the draw
  // lists do not say: the background colour and the textures' contents; a
  // new key redraws the whole window.
  Result compare(const ImDrawData& data, std::uint64_t key);
  // The frame last compared is now what the window shows.
  void shown();
  // What the window shows is not known (a new surface, an exposed window):
  // the next frame is drawn whole.
  void forget() { known_ = false; }

 private:
  std::vector<std::uint64_t> shown_, next_;
  std::uint64_t shown_key_ = 0, next_key_ = 0;
  bool known_ = false;
  bool next_valid_ = false;
};

}  // namespace brisklane::ui
