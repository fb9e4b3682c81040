/*
 * Finds which horizontal bands of a frame differ from the last one shown. `compare` folds a hash
 * of each triangle that survives clipping into the bands it touches, then sets those against the
 * shown frame's hashes and answers with a whole redraw or a few full-width rectangles. `shown`
 * makes the compared frame the new reference, so it belongs after a `compare` whose frame reached
 * the screen; without it, the next `compare` still measures against the older frame.
 */
#include "ui/frame_damage.hpp"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace brisklane::ui {
namespace {

constexpr std::uint64_t kSeed = 0x9E3779B97F4A7C15ull;

std::uint64_t mix(std::uint64_t h, std::uint64_t x) {
  h = (h ^ x) * 0xBF58476D1CE4E5B9ull;
  return h ^ (h >> 31);
}

// Hashes raw bytes, so padding inside T would count as content. A size that is no multiple of 8
// ends in a zero-filled word: 20 bytes make two full words and one holding the last 4.
template <class T>
std::uint64_t mix_bytes(std::uint64_t h, const T& value) {
  static_assert(std::is_trivially_copyable_v<T>);
  unsigned char b[sizeof(T)];
  std::memcpy(b, &value, sizeof b);
  std::size_t i = 0;
  for (; i + 8 <= sizeof b; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, b + i, 8);
    h = mix(h, w);
  }
  if (i < sizeof b) {
    std::uint64_t w = 0;
    std::memcpy(&w, b + i, sizeof b - i);
    h = mix(h, w);
  }
  return h;
}

}  // namespace

FrameDamage::Result FrameDamage::compare(const ImDrawData& data, std::uint64_t key) {
  Result out;
  const float height = data.DisplaySize.y;
  const float width = data.DisplaySize.x;
  const int bands =
      height > 0 ? static_cast<int>(std::ceil(height / static_cast<float>(kBandHeight))) : 0;
  next_.assign(static_cast<std::size_t>(bands), kSeed);
  next_key_ = mix_bytes(key, data.DisplayPos);
  next_key_ = mix_bytes(next_key_, data.DisplaySize);
  next_key_ = mix_bytes(next_key_, data.FramebufferScale);
  bool callbacks = false;

  const ImVec2 origin = data.DisplayPos;
  for (int l = 0; l < data.CmdListsCount; ++l) {
    const ImDrawList* list = data.CmdLists[l];
    const ImDrawVert* vtx = list->VtxBuffer.Data;
    const ImDrawIdx* idx = list->IdxBuffer.Data;
    const auto vtx_count = static_cast<unsigned>(list->VtxBuffer.Size);
    const auto idx_count = static_cast<unsigned>(list->IdxBuffer.Size);
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
      if (cmd.UserCallback) {
        callbacks = true;  // draws what the lists do not say
        continue;
      }
      const float clip_top = std::max(cmd.ClipRect.y - origin.y, 0.0f);
      const float clip_bottom = std::min(cmd.ClipRect.w - origin.y, height);
      // Past this check the height is above zero, so there is at least one band and the clamps
      // below have a valid range.
      if (clip_bottom <= clip_top || cmd.ClipRect.z <= cmd.ClipRect.x) continue;
      std::uint64_t cmd_hash = mix_bytes(kSeed, cmd.ClipRect);
      cmd_hash = mix_bytes(cmd_hash, cmd.TextureId);
      const unsigned first = cmd.IdxOffset;
      const unsigned end = std::min(first + cmd.ElemCount, idx_count);
      for (unsigned i = first; i + 3 <= end; i += 3) {
        const unsigned a = cmd.VtxOffset + idx[i], b = cmd.VtxOffset + idx[i + 1],
                       c = cmd.VtxOffset + idx[i + 2];
        if (a >= vtx_count || b >= vtx_count || c >= vtx_count) continue;
        const ImDrawVert& va = vtx[a];
        const ImDrawVert& vb = vtx[b];
        const ImDrawVert& vc = vtx[c];
        // A pixel of slack on each side for rounding and smoothed edges.
        float top = std::min({va.pos.y, vb.pos.y, vc.pos.y}) - origin.y - 1.0f;
        float bottom = std::max({va.pos.y, vb.pos.y, vc.pos.y}) - origin.y + 1.0f;
        top = std::max(top, clip_top);
        bottom = std::min(bottom, clip_bottom);
        // The negated test also drops a NaN edge, which must not reach the integer casts below.
        if (!(bottom >= top)) continue;  // outside its clip: never drawn
        std::uint64_t h = mix_bytes(cmd_hash, va);
        h = mix_bytes(h, vb);
        h = mix_bytes(h, vc);
        // With bands 32 high, a span from 30 to 70 covers bands 0 to 2. The clamp keeps a bottom
        // edge equal to the frame height in the last band.
        const int b0 = std::clamp(static_cast<int>(top) / kBandHeight, 0, bands - 1);
        const int b1 = std::clamp(static_cast<int>(bottom) / kBandHeight, 0, bands - 1);
        // `mix` depends on order, so two triangles swapping places change the band as well.
        for (int band = b0; band <= b1; ++band)
          next_[static_cast<std::size_t>(band)] = mix(next_[static_cast<std::size_t>(band)], h);
      }
    }
  }
  next_valid_ = true;

  out.hash = next_key_;
  for (std::uint64_t h : next_) out.hash = mix(out.hash, h);

  if (!known_ || callbacks || next_key_ != shown_key_ || next_.size() != shown_.size()) {
    out.whole = true;
    return out;
  }
  // Runs of changed bands.
  struct Run {
    int first, last;
  };
  std::vector<Run> runs;
  for (int b = 0; b < bands; ++b) {
    if (next_[static_cast<std::size_t>(b)] == shown_[static_cast<std::size_t>(b)]) continue;
    if (!runs.empty() && runs.back().last == b - 1)
      runs.back().last = b;
    else
      runs.push_back({b, b});
  }
  // Too many passes: join the two runs with the smallest gap between them.
  while (runs.size() > kMaxRects) {
    // Runs 0-1, 4-4 and 6-7 have distances 3 and 2, so the last two become 4-7; the unchanged band
    // 5 is then redrawn and counted.
    std::size_t best = 0;
    for (std::size_t i = 1; i + 1 < runs.size(); ++i)
      if (runs[i + 1].first - runs[i].last < runs[best + 1].first - runs[best].last) best = i;
    runs[best].last = runs[best + 1].last;
    runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(best) + 1);
  }
  int changed = 0;
  for (const Run& r : runs) changed += r.last - r.first + 1;
  // Most of the window: one whole pass is cheaper than several clipped ones.
  if (changed * 4 >= bands * 3) {
    out.whole = true;
    return out;
  }
  for (const Run& r : runs) {
    const float top = static_cast<float>(r.first * kBandHeight);
    const float bottom = std::min(static_cast<float>((r.last + 1) * kBandHeight), height);
    out.rects.push_back({0, top, width, bottom - top});
  }
  return out;
}

// The swap reuses both buffers. Clearing `next_valid_` makes a repeated call do nothing, where a
// second swap would bring the older hashes back.
void FrameDamage::shown() {
  if (!next_valid_) return;
  shown_.swap(next_);
  shown_key_ = next_key_;
  known_ = true;
  next_valid_ = false;
}

}  // namespace brisklane::ui
