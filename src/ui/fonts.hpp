#pragma once
// The faces the interface draws with. The three JetBrains Mono faces are
// embedded in the binary; their bytes are exposed for the terminal's own
// glyph cache. The interface's default face is DejaVu Sans, chosen for its
// wide symbol coverage.

#include <cstdint>
#include <span>
#include <string_view>

struct ImFont;

namespace brisklane::ui {

enum class FontFace : std::uint8_t { Ui, Mono, MonoBold, MonoItalic };

inline constexpr float kDefaultTextSize = 16.0f;
inline constexpr std::string_view kMonoFamily = "JetBrains Mono";

// The embedded TrueType file of a face.
std::span<const unsigned char> font_bytes(FontFace face);

// Adds the four faces to the current ImGui context's font atlas (the
// interface face at `size` first, so it is the default) and builds it with
// FreeType. Each face is rasterised at every size the interface draws it at:
// text scaled from another size blurs, and thin strokes such as a hyphen at
// 11 px fade out. Returns false when the atlas could not be built.
// With `lazy`, only the default font and the interface sizes in `ui_sizes`
// (those the first frame draws with) are built now; the others when first
// asked for (see `build_wanted_fonts`), which shortens the start-up.
bool load_fonts(float size = kDefaultTextSize, bool lazy = false,
                std::span<const float> ui_sizes = {});

// Whether a frame asked for a font not yet built: it was drawn with the
// closest built size standing in, and must not be shown.
bool fonts_wanted();
// Between frames: builds the fonts asked for (the first time only those,
// later every remaining size at once) and rebuilds the atlas. Returns
// whether the atlas changed; its texture must then be made again.
bool build_wanted_fonts();

// The atlas font of `face` closest to `size` that has every character of
// `text`; else the face's font at the default size, which has them all (the
// default font before load_fonts has run).
ImFont* face_font(FontFace face, float size, std::string_view text = {});
// The face's font with every range, for text typed while it is drawn.
ImFont* full_face_font(FontFace face);
// The same at the size closest to `size`: a field's text scaled from
// another size loses its thin strokes (an underscore) on the software back
// end, which samples the atlas without filtering.
ImFont* field_font(FontFace face, float size);

}  // namespace brisklane::ui
