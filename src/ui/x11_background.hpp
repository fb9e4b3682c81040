#pragma once
// A window drawn whole in software is mostly background: the terminal's
// empty rows, the space between panels. On X the server can paint those rows
// itself from the window's background pixel, and only the rows with
// something on them are copied from the window's image. Copying the whole
// 1200x760 image makes the server touch every page of the shared segment;
// at start those pages are new to it and each costs a fault.

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace brisklane::ui {

// A run of rows of an image, all `background` or not.
struct RowRun {
  int y = 0;
  int height = 0;
  bool background = false;

  bool operator==(const RowRun&) const = default;
};

// The rows of a 32-bit image in runs: those whose every pixel is
// `background`, and the others.
std::vector<RowRun> row_runs(const std::uint32_t* pixels, int width, int height,
                             std::size_t pitch_bytes, std::uint32_t background);

// Sends the window's surface to an X server: rows all of `background` are
// painted by the server, the rest are copied; with `map`, the window is
// mapped in the same flush as its picture, behind SDL's back: the caller
// shows it through SDL afterwards. False, having sent nothing, when
// the window is not on X11 or its surface is not 32-bit; the caller then
// presents the whole surface (and shows the window itself).
bool present_with_background(SDL_Window* window, SDL_Color background, bool map = false);

}  // namespace brisklane::ui
