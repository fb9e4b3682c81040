/*
 * Presents a software-drawn window by splitting its image into bands of rows: bands with something
 * on them are copied through SDL, and plain ones are cleared by the X server. row_runs does the
 * splitting and touches no window; present_with_background hands it the SDL surface, then maps if
 * asked, copies and clears, in that order. One mapped pixel value serves both the comparison and
 * the window background, so the rows skipped are exactly those the server can paint.
 */
#include "ui/x11_background.hpp"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <algorithm>

namespace brisklane::ui {

std::vector<RowRun> row_runs(const std::uint32_t* pixels, int width, int height,
                             std::size_t pitch_bytes, std::uint32_t background) {
  std::vector<RowRun> runs;
  if (!pixels || width <= 0 || height <= 0) return runs;
  const auto* bytes = reinterpret_cast<const unsigned char*>(pixels);
  for (int y = 0; y < height; ++y) {
    // The pitch is in bytes and may exceed width * 4, so rows are found by byte offset and padding
    // is not compared.
    const auto* row = reinterpret_cast<const std::uint32_t*>(bytes + pitch_bytes * y);
    const bool plain =
        std::all_of(row, row + width, [&](std::uint32_t p) { return p == background; });
    // Neighbouring runs differ in kind and together cover each row once: plain, plain, drawn gives
    // {0, 2, true}, {2, 1, false}.
    if (!runs.empty() && runs.back().background == plain)
      ++runs.back().height;
    else
      runs.push_back({y, 1, plain});
  }
  return runs;
}

bool present_with_background(SDL_Window* window, SDL_Color background, bool map) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 ||
      !info.info.x11.display)
    return false;
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (!surface || !surface->pixels || surface->format->BytesPerPixel != 4) return false;
  // The surface holds pixels as the window's visual reads them, so the same
  // value is the window's background pixel.
  const std::uint32_t pixel =
      SDL_MapRGBA(surface->format, background.r, background.g, background.b, background.a);
  const auto runs = row_runs(static_cast<const std::uint32_t*>(surface->pixels), surface->w,
                             surface->h, static_cast<std::size_t>(surface->pitch), pixel);
  std::vector<SDL_Rect> copied;
  for (const RowRun& r : runs)
    if (!r.background) copied.push_back({0, r.y, surface->w, r.height});

  Display* display = info.info.x11.display;
  const ::Window xwindow = info.info.x11.window;
  if (map) XMapRaised(display, xwindow);
  if (!copied.empty() &&
      SDL_UpdateWindowSurfaceRects(window, copied.data(), static_cast<int>(copied.size())) != 0)
    return SDL_UpdateWindowSurface(window) == 0;
  // The rows with something on them are shown first; the server paints the
  // rest while this goes on with the next frame.
  XSetWindowBackground(display, xwindow, pixel);
  for (const RowRun& r : runs)
    if (r.background)
      XClearArea(display, xwindow, 0, r.y, static_cast<unsigned>(surface->w),
                 static_cast<unsigned>(r.height), False);
  // Xlib buffers requests; without the flush the clears could wait in this process.
  XFlush(display);
  return true;
}

}  // namespace brisklane::ui
