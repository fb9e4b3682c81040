#pragma once
// The faces the interface draws with. The three JetBrains Mono faces are
// embedded in the binary; their bytes are exposed for the terminal's own
// glyph cache. The interface's default face is DejaVu Sans, chosen for its
// wide symbol coverage.

#include <cstdint>
#include <span>
#include <string_view>

namespace brisklane::ui {

enum class FontFace : std::uint8_t { Ui, Mono, MonoBold, MonoItalic };

inline constexpr float kDefaultTextSize = 16.0f;
inline constexpr std::string_view kMonoFamily = "JetBrains Mono";

// The embedded TrueType file of a face.
std::span<const unsigned char> font_bytes(FontFace face);

// Adds the four faces to the current ImGui context's font atlas (the
// interface face first, so it is the default) and builds it with FreeType.
// Returns false when the atlas could not be built.
bool load_fonts(float size = kDefaultTextSize);

}  // namespace brisklane::ui
