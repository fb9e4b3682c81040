#include "ui/fonts.hpp"

#include <imgui.h>
#include <imgui_freetype.h>
#include <imgui_internal.h>

#include "log/log.hpp"

namespace brisklane::ui {
namespace {

// Latin, Greek, Cyrillic, punctuation and the symbol blocks the interface
// uses (• … — ⇄ ↻ ⎇ ⚙ ✓ ▶ and box drawing among them).
constexpr ImWchar kUiRanges[] = {
    0x0020, 0x024F,  // Latin
    0x0370, 0x03FF,  // Greek
    0x0400, 0x04FF,  // Cyrillic
    0x2000, 0x206F,  // general punctuation
    0x20A0, 0x20CF,  // currency
    0x2100, 0x214F,  // letterlike
    0x2190, 0x21FF,  // arrows
    0x2200, 0x22FF,  // mathematical operators
    0x2300, 0x23FF,  // technical
    0x2460, 0x24FF,  // enclosed alphanumerics
    0x2500, 0x25FF,  // box drawing, blocks, geometric shapes
    0x2600, 0x27BF,  // miscellaneous symbols, dingbats
    0x27F0, 0x27FF,  // supplemental arrows
    0x2B00, 0x2BFF,  // miscellaneous symbols and arrows
    0,
};

constexpr ImWchar kMonoRanges[] = {
    0x0020, 0x024F, 0x0370, 0x03FF, 0x0400, 0x04FF, 0x2000, 0x206F,
    0x2190, 0x21FF, 0x2200, 0x22FF, 0x2500, 0x259F, 0,
};

ImFont* add(FontFace face, float size, const ImWchar* ranges) {
  const auto bytes = font_bytes(face);
  ImFontConfig cfg;
  cfg.FontDataOwnedByAtlas = false;  // the bytes live in the binary
  cfg.OversampleH = 1;
  cfg.OversampleV = 1;
  static constexpr const char* names[] = {"DejaVu Sans", "JetBrains Mono Regular",
                                          "JetBrains Mono Bold", "JetBrains Mono Italic"};
  ImStrncpy(cfg.Name, names[static_cast<int>(face)], sizeof(cfg.Name));
  return ImGui::GetIO().Fonts->AddFontFromMemoryTTF(
      const_cast<unsigned char*>(bytes.data()), static_cast<int>(bytes.size()), size, &cfg, ranges);
}

}  // namespace

bool load_fonts(float size) {
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  atlas->Clear();
  atlas->FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
  atlas->FontBuilderFlags = ImGuiFreeTypeBuilderFlags_LightHinting;
  ImFont* faces[4] = {
      add(FontFace::Ui, size, kUiRanges),
      add(FontFace::Mono, size, kMonoRanges),
      add(FontFace::MonoBold, size, kMonoRanges),
      add(FontFace::MonoItalic, size, kMonoRanges),
  };
  for (ImFont* f : faces)
    if (f == nullptr) return false;
  if (!atlas->Build()) {
    log::error("brisklane::ui::fonts", "could not build the font atlas");
    return false;
  }
  return true;
}

}  // namespace brisklane::ui
