/*
 * Turns a character, style and size into a glyph with atlas coordinates, drawing it with FreeType
 * the first time and remembering it after that. glyph calls lookup, which tries a per-style ASCII
 * table, then the map of entries, then rasterise or rasterise_color; these pick a face, and
 * rasterise_from draws into an atlas slot. Entries hold pixel slots, so they outlive a growth of
 * the atlas but not a clear. begin_frame comes before a frame's glyphs and empties an atlas that
 * overflowed. place_glyph turns a glyph into a quad.
 */
#include "ui/glyph_cache.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_ADVANCES_H

#include <algorithm>
#include <cmath>

#include "log/log.hpp"
#include "ui/fonts.hpp"

namespace brisklane::ui {
namespace {

constexpr const char* kLog = "brisklane::ui::glyphs";

FT_Library lib(void* p) {
  return static_cast<FT_Library>(p);
}

int size64(float size) {
  return static_cast<int>(std::lround(static_cast<double>(size) * 64.0));
}

// Packs the fields side by side: a code point up to 0x10FFFF fills bits 0 to 20, the style bits 21
// and 22, the size those from 23, the emoji flag bit 48. A style of 4 or a size of 2^25 would
// overlap the next field.
std::uint64_t entry_key(char32_t cp, FontStyle style, int size_64, bool emoji) {
  return static_cast<std::uint64_t>(cp) | static_cast<std::uint64_t>(style) << 21 |
         static_cast<std::uint64_t>(size_64) << 23 | static_cast<std::uint64_t>(emoji) << 48;
}

// NaN goes to the smallest size too.
float clamp_size(float size) {
  // Comparisons with NaN are false, so the negated form catches it where `size < kMinSize` would
  // let it through to the rounding in size64.
  if (!(size >= GlyphCache::kMinSize)) return GlyphCache::kMinSize;
  return std::min(size, GlyphCache::kMaxSize);
}

bool is_control(char32_t cp) {
  return cp < 0x20 || (cp >= 0x7F && cp < 0xA0);
}

// Default-ignorable code points: they change how neighbours look (variation
// selectors, joiners, directional marks, tags) and are never drawn; drawing
// the replacement glyph for them would cover the character they follow.
bool is_ignorable(char32_t cp) {
  return cp == 0x034F || cp == 0x061C || (cp >= 0x17B4 && cp <= 0x17B5) ||
         (cp >= 0x180B && cp <= 0x180F) || (cp >= 0x200B && cp <= 0x200F) ||
         (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2060 && cp <= 0x206F) ||
         (cp >= 0xFE00 && cp <= 0xFE0F) || cp == 0xFEFF || (cp >= 0xFFF0 && cp <= 0xFFF8) ||
         (cp >= 0x1BCA0 && cp <= 0x1BCA3) || (cp >= 0x1D173 && cp <= 0x1D17A) ||
         (cp >= 0xE0000 && cp <= 0xE0FFF);
}

// Row `y` of a FreeType bitmap, whichever way its rows flow.
const unsigned char* bitmap_row(const FT_Bitmap& bm, unsigned y) {
  if (bm.pitch >= 0) return bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
  // With a negative pitch the top row is the last in memory: for 10 rows and a pitch of -8, row 0
  // starts at byte 72 and row 9 at byte 0.
  return bm.buffer + static_cast<std::ptrdiff_t>(bm.rows - 1 - y) * -bm.pitch;
}

// Area-averaging resample of a `channels`-channel float image: each target
// pixel takes the source area under it, so downscaled emoji stay smooth.
std::vector<float> resample(const std::vector<float>& src, int sw, int sh, int dw, int dh,
                            int channels) {
  auto axis = [](int from, int to) {
    // For each target index: (source index, weight) pairs.
    std::vector<std::vector<std::pair<int, float>>> w(static_cast<std::size_t>(to));
    // From 3 to 2 pixels the scale is 1.5: target 0 takes source 0 with weight 1 / 1.5 = 0.67 and
    // source 1 with 0.5 / 1.5 = 0.33. A target's weights add up to 1, which keeps the brightness.
    const double scale = static_cast<double>(from) / to;
    for (int d = 0; d < to; ++d) {
      const double a = d * scale, b = (d + 1) * scale;
      for (int s = static_cast<int>(a); s < from && s < b; ++s) {
        const double overlap = std::min<double>(s + 1, b) - std::max<double>(s, a);
        if (overlap > 0) w[static_cast<std::size_t>(d)].emplace_back(s, overlap / scale);
      }
    }
    return w;
  };
  const auto wx = axis(sw, dw), wy = axis(sh, dh);
  std::vector<float> mid(static_cast<std::size_t>(dw) * sh * channels, 0.0f);
  for (int y = 0; y < sh; ++y)
    for (int x = 0; x < dw; ++x)
      for (const auto& [s, k] : wx[static_cast<std::size_t>(x)])
        for (int c = 0; c < channels; ++c)
          mid[(static_cast<std::size_t>(y) * dw + x) * channels + c] +=
              k * src[(static_cast<std::size_t>(y) * sw + s) * channels + c];
  std::vector<float> out(static_cast<std::size_t>(dw) * dh * channels, 0.0f);
  for (int y = 0; y < dh; ++y)
    for (const auto& [s, k] : wy[static_cast<std::size_t>(y)])
      for (int x = 0; x < dw; ++x)
        for (int c = 0; c < channels; ++c)
          out[(static_cast<std::size_t>(y) * dw + x) * channels + c] +=
              k * mid[(static_cast<std::size_t>(s) * dw + x) * channels + c];
  return out;
}

// A coverage bitmap's pixel `x` of `row` on the 0-255 scale: grey levels,
// or one bit a pixel.
float coverage(const FT_Bitmap& bm, const unsigned char* row, int x) {
  if (bm.pixel_mode == FT_PIXEL_MODE_GRAY)
    return static_cast<float>(row[x]) * 255.0f /
           static_cast<float>(std::max<unsigned short>(bm.num_grays - 1, 1));
  return (row[x >> 3] & (0x80 >> (x & 7))) ? 255.0f : 0.0f;
}

std::uint8_t to_byte(float v) {
  return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

}  // namespace

struct GlyphCache::Face {
  FT_Face ft = nullptr;
  bool color = false;    // colour bitmaps
  bool scalable = true;  // outlines; else fixed strikes
  bool bold = false;     // the face's own weight and slant
  bool italic = false;
  float size = -1;         // the size last set
  float strike_scale = 1;  // fixed strikes: from the strike to the wanted size

  ~Face() {
    if (ft) FT_Done_Face(ft);
  }
};

// Centres the ascender and descender box in the line and returns the baseline's distance from the
// top: a line of 20 with ascender 12 and descender 4, both positive, gives (20 - 16) / 2 + 12 =
// 14.
float FontMetrics::baseline(float line_height) const {
  return std::round((line_height - (ascender + descender)) / 2.0f + ascender);
}

GlyphCache::Created GlyphCache::create() {
  return create(Options{});
}

// Returns a cache, or null with a message. On an early return the unfinished face is destroyed
// before `cache`, being declared later, and the cache's destructor then closes the library it
// already holds.
GlyphCache::Created GlyphCache::create(const Options& options) {
  std::unique_ptr<GlyphCache> cache(new GlyphCache(options));
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return {nullptr, "FreeType could not be initialised"};
  cache->library_ = library;
  // The order matters: rasterise indexes own_ with 0, 1 and 2 for regular, bold and italic, and
  // face_family names the same numbers.
  const std::pair<FontFace, std::pair<bool, bool>> faces[] = {
      {FontFace::Mono, {false, false}},
      {FontFace::MonoBold, {true, false}},
      {FontFace::MonoItalic, {false, true}}};
  for (const auto& [which, style] : faces) {
    const auto bytes = font_bytes(which);
    auto face = std::make_unique<Face>();
    // FreeType reads from this memory without copying it, so the bytes must stay in place as long
    // as the face lives.
    if (FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0,
                           &face->ft) != 0) {
      face->ft = nullptr;
      return {nullptr, "The embedded terminal font could not be loaded"};
    }
    if (!FT_IS_SCALABLE(face->ft)) {
      return {nullptr, "The embedded terminal font could not be loaded"};
    }
    face->bold = style.first;
    face->italic = style.second;
    cache->own_.push_back(std::move(face));
  }
  return {std::move(cache), {}};
}

GlyphCache::GlyphCache(const Options& options)
    : options_(options), atlas_(options.atlas_initial, options.atlas_max) {
  atlas_clears_ = atlas_.clears();
}

GlyphCache::~GlyphCache() {
  // Faces go first: FT_Done_FreeType also frees the faces still open, and ~Face would then free
  // them again.
  own_.clear();
  fallback_faces_.clear();
  if (library_) FT_Done_FreeType(lib(library_));
}

bool GlyphCache::set_size(Face& face, float size) {
  if (face.size == size) return true;
  if (face.scalable) {
    if (FT_Set_Char_Size(face.ft, 0, size64(size), 72, 72) != 0) return false;
  } else {
    // The smallest strike at least as big as wanted, else the biggest.
    const int count = face.ft->num_fixed_sizes;
    if (count <= 0) return false;
    // Both sides of the comparison are in 64ths of a pixel. With strikes of 64 and 128 pixels, a
    // wanted 72 selects 128, and so does 200.
    int best = -1;
    for (int i = 0; i < count; ++i) {
      const FT_Pos ppem = face.ft->available_sizes[i].y_ppem;
      if (ppem >= size64(size) && (best < 0 || ppem < face.ft->available_sizes[best].y_ppem)) {
        best = i;
      }
    }
    if (best < 0) {
      best = 0;
      for (int i = 1; i < count; ++i)
        if (face.ft->available_sizes[i].y_ppem > face.ft->available_sizes[best].y_ppem) best = i;
    }
    if (FT_Select_Size(face.ft, best) != 0) return false;
    // Fit the strike's line box into the terminal face's.
    const FontMetrics m = metrics(size);
    // metrics calls set_size in turn, but for own_[0], which create has checked to be scalable, so
    // the recursion ends there. A strike box 128 pixels high and a terminal box of 16 give a scale
    // of 0.125.
    const double strike_box =
        static_cast<double>(face.ft->size->metrics.ascender - face.ft->size->metrics.descender) /
        64.0;
    face.strike_scale =
        strike_box > 0 ? static_cast<float>((m.ascender + m.descender) / strike_box) : 1.0f;
  }
  face.size = size;
  return true;
}

// The regular face supplies the metrics whatever the style, so bold and italic text share its
// cell. Results are kept by size in 64ths of a pixel.
FontMetrics GlyphCache::metrics(float size) {
  size = clamp_size(size);
  if (auto it = metrics_.find(size64(size)); it != metrics_.end()) return it->second;
  Face& face = *own_[0];
  FontMetrics m;
  m.size = size;
  if (set_size(face, size)) {
    const double em = face.ft->units_per_EM > 0 ? face.ft->units_per_EM : 1000;
    const double scale = size / em;
    m.ascender = static_cast<float>(face.ft->ascender * scale);
    m.descender = static_cast<float>(-face.ft->descender * scale);
    m.underline_position = static_cast<float>(-face.ft->underline_position * scale);
    m.underline_thickness =
        std::max(1.0f, static_cast<float>(face.ft->underline_thickness * scale));
    FT_Fixed adv = 0;
    if (FT_Get_Advance(face.ft, FT_Get_Char_Index(face.ft, 'M'), FT_LOAD_NO_HINTING, &adv) == 0) {
      m.advance = static_cast<float>(adv) / 65536.0f;
    }
  }
  metrics_[size64(size)] = m;
  return m;
}

// Opens a fallback font on first use. A failure is stored as null, so the file is tried and the
// warning logged once per font. fallback_faces_ owns the face; the caller gets a plain pointer.
GlyphCache::Face* GlyphCache::fallback_face(int id) {
  if (auto it = fallback_faces_.find(id); it != fallback_faces_.end()) return it->second.get();
  const FallbackFont& font = fallback_.font(id);
  auto face = std::make_unique<Face>();
  if (FT_New_Face(lib(library_), font.path.c_str(), font.index, &face->ft) != 0) {
    log::warn(kLog, "fallback font {} could not be loaded", font.path);
    face->ft = nullptr;
    fallback_faces_[id] = nullptr;
    return nullptr;
  }
  face->color = FT_HAS_COLOR(face->ft);
  face->scalable = FT_IS_SCALABLE(face->ft);
  face->bold = font.bold;
  face->italic = font.italic;
  Face* raw = face.get();
  fallback_faces_[id] = std::move(face);
  return raw;
}

// Draws glyph `index` into the atlas and fills `out`. False means the face could not deliver it.
// True can still mean nothing to draw: for a blank glyph, an unsupported pixel format or lack of
// room, `out` has metrics but no slot.
bool GlyphCache::rasterise_from(Face& face, std::int16_t face_id, unsigned index, FontStyle style,
                                float size, Entry& out) {
  if (!set_size(face, size)) return false;
  FT_Int32 flags = FT_LOAD_DEFAULT;
  if (face.color) flags |= FT_LOAD_COLOR;
  if (face.scalable) flags |= FT_LOAD_TARGET_LIGHT;
  if (FT_Load_Glyph(face.ft, index, flags) != 0) return false;
  FT_GlyphSlot slot = face.ft->glyph;
  const bool bold = style == FontStyle::Bold || style == FontStyle::BoldItalic;
  const bool italic = style == FontStyle::Italic || style == FontStyle::BoldItalic;
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    // Style is faked on outlines where the face lacks it: bold italic text uses the italic face,
    // so it is emboldened here. This has to come before rendering, while the slot still holds an
    // outline.
    if (bold && !face.bold) FT_GlyphSlot_Embolden(slot);
    if (italic && !face.italic) FT_GlyphSlot_Oblique(slot);
  }
  if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) {
    return false;
  }
  const FT_Bitmap& bm = slot->bitmap;
  const int bw = static_cast<int>(bm.width), bh = static_cast<int>(bm.rows);
  float scale = face.scalable ? 1.0f : face.strike_scale;
  // A bitmap glyph never spreads past two cells.
  const float max_width = 2.0f * metrics(size).advance;
  // With cells 8 pixels wide the limit is 16: a strike 136 wide at scale 0.125 would take 17, so
  // the scale drops to 16 / 136, about 0.118, for both axes.
  if (!face.scalable && bw > 0 && static_cast<float>(bw) * scale > max_width) {
    scale = max_width / static_cast<float>(bw);
  }
  out = Entry{};
  out.face = face_id;
  out.advance = face.scalable ? static_cast<float>(slot->linearHoriAdvance) / 65536.0f
                              : static_cast<float>(slot->advance.x) / 64.0f * scale;
  out.left = static_cast<float>(slot->bitmap_left) * scale;
  out.top = static_cast<float>(slot->bitmap_top) * scale;
  if (bw <= 0 || bh <= 0 || bm.buffer == nullptr) return true;

  const bool rgba = bm.pixel_mode == FT_PIXEL_MODE_BGRA;
  if (!rgba && bm.pixel_mode != FT_PIXEL_MODE_GRAY && bm.pixel_mode != FT_PIXEL_MODE_MONO) {
    return true;  // no other format is asked for; draw nothing rather than noise
  }
  const int channels = rgba ? 4 : 1;
  // Coverage drawn at its own size (the terminal's faces, CJK and symbol
  // fallbacks: nearly every glyph of a flood) goes straight from FreeType's
  // bitmap to the atlas; only colour and scaled bitmaps go through floats.
  const bool direct = !rgba && scale == 1.0f;
  // Premultiplied floats (FreeType's colour bitmaps are premultiplied).
  std::vector<float> img;
  if (!direct) {
    img.resize(static_cast<std::size_t>(bw) * bh * channels);
    for (int y = 0; y < bh; ++y) {
      const unsigned char* row = bitmap_row(bm, static_cast<unsigned>(y));
      for (int x = 0; x < bw; ++x) {
        float* px = &img[(static_cast<std::size_t>(y) * bw + x) * channels];
        if (rgba) {
          px[0] = row[x * 4 + 2];
          px[1] = row[x * 4 + 1];
          px[2] = row[x * 4 + 0];
          px[3] = row[x * 4 + 3];
        } else {
          px[0] = coverage(bm, row, x);
        }
      }
    }
  }
  int w = bw, h = bh;
  // Averaging premultiplied values weighs each colour by its alpha, so transparent pixels do not
  // tint the edges. The minimum of 1 keeps resample from dividing by zero.
  if (scale != 1.0f) {
    w = std::max(1, static_cast<int>(std::lround(bw * scale)));
    h = std::max(1, static_cast<int>(std::lround(bh * scale)));
    img = resample(img, bw, bh, w, h, channels);
  }
  // Within a frame the atlas is not cleared once a glyph has been handed
  // out: that would change what glyphs already drawn show.
  const auto slot_rect = atlas_.allocate(w, h, !in_frame_ || !served_in_frame_);
  // The glyph would fit an empty atlas, but this one is full and may not be cleared now.
  // `overflowed_` has begin_frame clear it, and `transient` keeps lookup from remembering the
  // blank.
  if (!slot_rect && atlas_.fits(w, h)) {
    overflowed_ = true;
    out.transient = true;
    return true;
  }
  if (!slot_rect) {
    if (!warned_full_) {
      log::warn(kLog, "a glyph of {}x{} pixels does not fit the glyph atlas", w, h);
      warned_full_ = true;
    }
    return true;
  }
  // FreeType's buffer can be passed on unchanged when it has 256 grey levels and runs from the top
  // down; other coverage is first converted to tight rows.
  if (direct && bm.pixel_mode == FT_PIXEL_MODE_GRAY && bm.num_grays == 256 && bm.pitch > 0) {
    atlas_.write_coverage(*slot_rect, bm.buffer, bm.pitch);
  } else if (direct) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
      const unsigned char* row = bitmap_row(bm, static_cast<unsigned>(y));
      std::uint8_t* dst = &bytes[static_cast<std::size_t>(y) * w];
      for (int x = 0; x < w; ++x) dst[x] = to_byte(coverage(bm, row, x));
    }
    atlas_.write_coverage(*slot_rect, bytes.data(), w);
  } else {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(w) * h * channels);
    for (std::size_t i = 0; i < static_cast<std::size_t>(w) * h; ++i) {
      if (rgba) {
        // A premultiplied 64 at alpha 128 becomes 64 * 255 / 128 = 127.5, stored as 128.
        const float a = img[i * 4 + 3];
        // Back to straight alpha, which the back ends blend with.
        const float k = a > 0.0f ? 255.0f / a : 0.0f;
        for (int c = 0; c < 3; ++c) bytes[i * 4 + c] = to_byte(img[i * 4 + c] * k);
        bytes[i * 4 + 3] = to_byte(a);
      } else {
        bytes[i] = to_byte(img[i]);
      }
    }
    if (rgba) {
      atlas_.write_rgba(*slot_rect, bytes.data(), w * 4);
    } else {
      atlas_.write_coverage(*slot_rect, bytes.data(), w);
    }
  }
  out.slot = *slot_rect;
  out.width = static_cast<float>(w);
  out.height = static_cast<float>(h);
  out.color = rgba;
  return true;
}

// Takes the glyph from a colour fallback font or returns nothing, and lookup then turns to the
// text glyph. The face id is kFallbackFaces plus the font's number, the form face_family and
// place_glyph read.
std::optional<GlyphCache::Entry> GlyphCache::rasterise_color(char32_t cp, FontStyle style,
                                                             float size) {
  const bool bold = style == FontStyle::Bold || style == FontStyle::BoldItalic;
  const bool italic = style == FontStyle::Italic || style == FontStyle::BoldItalic;
  const auto id = fallback_.find(cp, bold, italic, true);
  if (!id || !fallback_.font(*id).color) return std::nullopt;
  Face* face = fallback_face(*id);
  if (!face) return std::nullopt;
  const FT_UInt index = FT_Get_Char_Index(face->ft, cp);
  Entry e{};
  if (index == 0 || !rasterise_from(*face, static_cast<std::int16_t>(kFallbackFaces + *id), index,
                                    style, size, e)) {
    return std::nullopt;
  }
  return e;
}

// Tries the embedded face of the style, then one fallback font. Index 0 is a font's missing glyph,
// so it counts as not found.
std::optional<GlyphCache::Entry> GlyphCache::rasterise(char32_t cp, FontStyle style, float size) {
  const bool bold = style == FontStyle::Bold || style == FontStyle::BoldItalic;
  const bool italic = style == FontStyle::Italic || style == FontStyle::BoldItalic;
  const std::int16_t own_id = italic ? 2 : bold ? 1 : 0;
  Face& own = *own_[static_cast<std::size_t>(own_id)];
  Entry e{};
  if (const FT_UInt index = FT_Get_Char_Index(own.ft, cp); index != 0) {
    if (rasterise_from(own, own_id, index, style, size, e)) return e;
  }
  if (const auto id = fallback_.find(cp, bold, italic)) {
    if (Face* face = fallback_face(*id)) {
      if (const FT_UInt index = FT_Get_Char_Index(face->ft, cp); index != 0) {
        if (rasterise_from(*face, static_cast<std::int16_t>(kFallbackFaces + *id), index, style,
                           size, e)) {
          return e;
        }
      }
    }
  }
  return std::nullopt;
}

// Coordinates are worked out from the slot and the atlas's present size at each call, since a
// stored entry may be older than the last growth.
Glyph GlyphCache::to_glyph(const Entry& e) const {
  Glyph g;
  g.left = e.left;
  g.top = e.top;
  g.width = e.width;
  g.height = e.height;
  g.advance = e.advance;
  g.color = e.color;
  g.face = e.face;
  if (g.drawable()) g.uv = atlas_.uv(e.slot);
  return g;
}

void GlyphCache::begin_frame() {
  if (overflowed_) {
    // The last frame did not fit: start this one from an empty atlas.
    drop_entries();
    // Entries and atlas are emptied together, and the clear is noted in atlas_clears_ so that
    // lookup does not drop the new entries because of it.
    atlas_.clear();
    atlas_clears_ = atlas_.clears();
    overflowed_ = false;
  }
  in_frame_ = true;
  served_in_frame_ = false;
}

Glyph GlyphCache::glyph(char32_t cp, FontStyle style, float size, bool emoji) {
  Glyph g = lookup(cp, style, size, emoji);
  // Set after the lookup, so the frame's first glyph may still have allocate clear a full atlas.
  served_in_frame_ = true;
  return g;
}

// Calls itself for the text form of an emoji and for the replacement character. This ends because
// the text form does not ask for emoji and the replacement character does not ask for itself.
Glyph GlyphCache::lookup(char32_t cp, FontStyle style, float size, bool emoji) {
  if (is_control(cp) || is_ignorable(cp)) return Glyph{};
  size = clamp_size(size);
  const int s64 = size64(size);
  AsciiRow& row = ascii_[static_cast<std::size_t>(style) & 3];
  if (cp < 128 && !emoji && row.size64 == s64 && row.valid[cp]) {
    // The atlas has grown since the row was filled. The slots still hold, so just the coordinates
    // are computed again, for the whole row at once.
    if (row.generation != atlas_.generation()) {
      for (std::size_t i = 0; i < 128; ++i)
        if (row.valid[i]) row.glyphs[i] = to_glyph(row.entries[i]);
      row.generation = atlas_.generation();
    }
    return row.glyphs[cp];
  }
  const std::uint64_t key = entry_key(cp, style, s64, emoji);
  if (auto it = entries_.find(key); it != entries_.end()) return to_glyph(it->second);

  if (entries_.size() >= options_.max_entries) {
    drop_entries();
    atlas_.clear();
  }
  std::optional<Entry> e;
  const bool valid = cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
  if (valid && emoji) {
    e = rasterise_color(cp, style, size);
    if (!e) {
      // No colour glyph: the text glyph, remembered under both keys.
      const Glyph g = lookup(cp, style, size, false);
      if (auto it = entries_.find(entry_key(cp, style, s64, false)); it != entries_.end()) {
        entries_[key] = it->second;
      }
      return g;
    }
  } else if (valid) {
    e = rasterise(cp, style, size);
  }
  // Whatever was cached before a clear of the atlas is gone; the new entry
  // was placed after it.
  if (atlas_.clears() != atlas_clears_) {
    drop_entries();
    atlas_clears_ = atlas_.clears();
  }
  if (e && e->transient) return to_glyph(*e);  // nothing to draw this frame; retried later
  if (!e) {
    // Missing everywhere: the replacement character, remembered for `cp`
    // so the fonts are not searched again.
    if (cp != kReplacement) {
      if (lookup(kReplacement, style, size, false).drawable()) served_in_frame_ = true;
      if (auto it = entries_.find(entry_key(kReplacement, style, s64, false));
          it != entries_.end()) {
        e = it->second;
      }
    }
    // Reached when the replacement character is missing too, or had no room this frame: a blank
    // one cell wide.
    if (!e) e = Entry{0, 0, 0, 0, metrics(size).advance, {}, false, 0};
  }
  entries_[key] = *e;
  // A row holds one size. A miss at another size empties it, and glyphs of the earlier size are
  // then served from entries_.
  if (cp < 128 && !emoji) {
    if (row.size64 != s64) {
      row.valid.reset();
      row.size64 = s64;
    }
    // One generation covers the row, so older glyphs are brought up to date before the new one
    // joins; otherwise stale coordinates would pass as current. The atlas may have grown in this
    // very call.
    if (row.generation != atlas_.generation()) {
      for (std::size_t i = 0; i < 128; ++i)
        if (row.valid[i]) row.glyphs[i] = to_glyph(row.entries[i]);
      row.generation = atlas_.generation();
    }
    row.entries[cp] = *e;
    row.glyphs[cp] = to_glyph(*e);
    row.valid.set(cp);
  }
  return to_glyph(*e);
}

// Forgets the slots in the map and the ASCII rows alike. It goes with a clear of the atlas, after
// which old slots would show other glyphs.
void GlyphCache::drop_entries() {
  entries_.clear();
  for (auto& row : ascii_) row.valid.reset();
}

// Places a glyph in `span` pixels from `x`. An embedded glyph starts at x, while a fallback one is
// centred by its advance: a span of 16 and an advance of 12 move the pen 2 to the right.
GlyphQuad place_glyph(const Glyph& glyph, float x, float span, float baseline_y) {
  float pen = x;
  if (glyph.face >= GlyphCache::kFallbackFaces) pen += (span - glyph.advance) / 2.0f;
  GlyphQuad q;
  q.uv = glyph.uv;
  // A colour glyph wider than its span is shrunk. At 20 by 20 in a span of 16, k is 0.8 and h is
  // 16, and the top moves down by 2 so the middle stays where it was.
  if (glyph.color && span > 0 && glyph.width > span) {
    const float k = span / glyph.width;
    const float h = glyph.height * k;
    q.x0 = std::round(x);
    q.y0 = std::round(baseline_y - glyph.top + (glyph.height - h) / 2.0f);
    q.x1 = q.x0 + std::max(1.0f, std::floor(span));
    q.y1 = q.y0 + std::max(1.0f, std::round(h));
    return q;
  }
  q.x0 = std::round(pen + glyph.left);
  q.y0 = std::round(baseline_y - glyph.top);
  q.x1 = q.x0 + glyph.width;
  q.y1 = q.y0 + glyph.height;
  return q;
}

std::string GlyphCache::face_family(std::int16_t face) const {
  switch (face) {
    case 0:
      return std::string(kMonoFamily);
    case 1:
      return std::string(kMonoFamily) + " Bold";
    case 2:
      return std::string(kMonoFamily) + " Italic";
    default:
      break;
  }
  // An id that belongs to no face gives an empty name.
  const int id = face - kFallbackFaces;
  if (id < 0 || static_cast<std::size_t>(id) >= fallback_.font_count()) return {};
  return fallback_.font(id).family;
}

}  // namespace brisklane::ui
