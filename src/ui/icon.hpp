#pragma once
// The window icon: a 64-unit drawing (rounded navy square, a monogram of
// bars under a cyan-to-violet gradient, a mint cursor bar) rasterised by a
// small renderer of our own into straight RGBA.

#include "ui/task.hpp"

namespace brisklane::ui {

inline constexpr int kIconSize = 256;

// The drawing at `size` × `size` pixels, straight (not premultiplied) RGBA;
// fully transparent pixels are all zero.
Screenshot render_icon(int size = kIconSize);

}  // namespace brisklane::ui
