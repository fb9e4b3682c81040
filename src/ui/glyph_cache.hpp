#pragma once
// The terminal's glyph cache. FreeType rasterises each (code point, style,
// size) on first use into a `GlyphAtlas`; later look-ups are a hash probe.
// Faces: the embedded JetBrains Mono regular, bold and italic (bold italic is
// the italic face emboldened), then fallback fonts found through fontconfig
// (CJK, Hangul, symbols, colour emoji; colour bitmap fonts are loaded at
// their fixed strike and scaled to the line); a code point no font has is
// drawn as the replacement character.
//
// A glyph's metrics are relative to a pen on the baseline, so the painter
// places each glyph at its own cell's x (cell widths are not whole pixels):
// quad left = cell x + `left`, quad top = baseline − `top`, where baseline =
// row y + `FontMetrics::baseline(line height)`. The quad's corner goes on a
// whole pixel (the bitmap is rasterised for a whole-pixel origin, and a
// half-pixel quad is smeared by filtering); `place_glyph` does all this.
//
// Sizes are in the pixels the texture is drawn at: on a scaled display pass
// the logical size times the scale, or glyphs are magnified and blurred.
// Zoom is a new size, so new cache keys. UVs are valid for the atlas
// generation current when they were returned; see `GlyphAtlas` and
// `begin_frame`.
//
// Main thread only: FreeType faces and fontconfig are not shared.

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "ui/font_fallback.hpp"
#include "ui/glyph_atlas.hpp"

namespace brisklane::ui {

enum class FontStyle : std::uint8_t { Regular, Bold, Italic, BoldItalic };

inline FontStyle font_style(bool bold, bool italic) {
  return static_cast<FontStyle>((bold ? 1 : 0) | (italic ? 2 : 0));
}

// Vertical metrics of the regular face at one size, in pixels.
struct FontMetrics {
  float size = 0;
  float ascender = 0;            // above the baseline
  float descender = 0;           // below the baseline, positive
  float advance = 0;             // the monospace advance: one cell's natural width
  float underline_position = 0;  // below the baseline, positive
  float underline_thickness = 1;

  // Offset of the baseline from the top of a line `line_height` tall: the
  // face's box centred in the line, on a whole pixel.
  float baseline(float line_height) const;
};

struct Glyph {
  // The bitmap's quad relative to the pen: left of it by `left` (negative
  // for overhangs), its top `top` above the baseline.
  float left = 0, top = 0;
  float width = 0, height = 0;
  float advance = 0;
  UvRect uv;
  bool color = false;     // RGBA bitmap: draw with white, not the text colour
  std::int16_t face = 0;  // see `GlyphCache::face_family`

  bool drawable() const { return width > 0 && height > 0; }
};

// A glyph's quad on screen, on whole pixels.
struct GlyphQuad {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  UvRect uv;
};

// Places a glyph for a character whose cells start at `x` and span `span`
// pixels (one or two cells), with the baseline at `baseline_y`. The
// terminal's own faces are drawn from the cell's left edge; a fallback
// glyph, whose advance is not the grid's, is centred on its span; a colour
// glyph wider than its span (an emoji in one cell) is shrunk to fit it.
GlyphQuad place_glyph(const Glyph& glyph, float x, float span, float baseline_y);

class GlyphCache {
 public:
  struct Options {
    int atlas_initial = GlyphAtlas::kDefaultInitialSize;
    int atlas_max = GlyphAtlas::kDefaultMaxSize;
    std::size_t max_entries = 1 << 16;
  };
  // Sizes outside this range are clamped.
  static constexpr float kMinSize = 4.0f;
  static constexpr float kMaxSize = 400.0f;
  // `Glyph::face` values of the three own faces; fallbacks follow.
  static constexpr std::int16_t kFallbackFaces = 3;
  static constexpr char32_t kReplacement = 0xFFFD;

  struct Created;
  // Fails when FreeType cannot start or an embedded face does not load.
  static Created create(const Options& options);
  static Created create();

  ~GlyphCache();
  GlyphCache(const GlyphCache&) = delete;
  GlyphCache& operator=(const GlyphCache&) = delete;

  // The glyph of `cp`, rasterised on first use. Blanks give a glyph with
  // only an advance; control characters and default-ignorable code points
  // (variation selectors, joiners, directional marks) give an empty glyph.
  // `emoji` asks for emoji presentation (the character is followed by
  // U+FE0F): a colour font is tried first.
  Glyph glyph(char32_t cp, FontStyle style, float size, bool emoji = false);

  // Starts a frame. Until the next call, the atlas is never cleared after
  // the first glyph was handed out, so what a frame draws stays valid for
  // it: a glyph that no longer fits comes back not drawable, and the next
  // frame starts from an empty atlas. The atlas may still grow within a
  // frame; a drawer that sees `atlas().generation()` change while building
  // a frame builds it once more, and that second pass finds every glyph
  // cached. Without frames, a full atlas is cleared when it must be.
  void begin_frame();

  FontMetrics metrics(float size);

  GlyphAtlas& atlas() { return atlas_; }
  const GlyphAtlas& atlas() const { return atlas_; }
  // Sends atlas changes to the texture; call once a frame before drawing.
  void upload(AtlasUploader& uploader) { atlas_.upload(uploader); }

  // The family name of a `Glyph::face`.
  std::string face_family(std::int16_t face) const;
  std::size_t entry_count() const { return entries_.size(); }
  const FontFallback& fallback() const { return fallback_; }

 private:
  struct Face;
  struct Entry {
    float left, top, width, height, advance;
    AtlasRect slot;
    bool color;
    std::int16_t face;
    bool transient = false;  // did not fit this frame; not remembered
  };
  Glyph lookup(char32_t cp, FontStyle style, float size, bool emoji);
  GlyphCache(const Options& options);
  Glyph to_glyph(const Entry& e) const;
  std::optional<Entry> rasterise(char32_t cp, FontStyle style, float size);
  // From a colour font only; nothing when none has `cp`.
  std::optional<Entry> rasterise_color(char32_t cp, FontStyle style, float size);
  bool rasterise_from(Face& face, std::int16_t face_id, unsigned index, FontStyle style, float size,
                      Entry& out);
  Face* fallback_face(int id);
  bool set_size(Face& face, float size);
  void drop_entries();

  Options options_;
  GlyphAtlas atlas_;
  FontFallback fallback_;
  void* library_ = nullptr;  // FT_Library
  std::vector<std::unique_ptr<Face>> own_;
  std::unordered_map<int, std::unique_ptr<Face>> fallback_faces_;
  std::unordered_map<std::uint64_t, Entry> entries_;
  // ASCII of the size last used per style, without hashing: the bulk of
  // what a terminal draws.
  struct AsciiRow {
    int size64 = -1;
    std::bitset<128> valid;
    std::uint64_t generation = 0;  // of the atlas the UVs in `glyphs` belong to
    std::array<Entry, 128> entries{};
    std::array<Glyph, 128> glyphs{};
  };
  std::array<AsciiRow, 4> ascii_{};
  std::unordered_map<std::int32_t, FontMetrics> metrics_;
  std::uint64_t atlas_clears_ = 0;
  bool warned_full_ = false;
  bool in_frame_ = false;
  bool served_in_frame_ = false;
  bool overflowed_ = false;
};

struct GlyphCache::Created {
  std::unique_ptr<GlyphCache> cache;
  std::string error;  // one line, when `cache` is null
};

}  // namespace brisklane::ui
