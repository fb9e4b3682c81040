#include "ui/fonts.hpp"

#include <imgui.h>
#include <imgui_freetype.h>
#include <imgui_internal.h>

#include <array>
#include <cmath>
#include <utility>
#include <vector>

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

// What the interface's own texts use, for the fonts made at each label size
// (a text with anything else is drawn from the default size's font, which
// has every range above).
constexpr ImWchar kUiCommonRanges[] = {
    0x0020, 0x017F,  // Latin
    0x2000, 0x206F,  // general punctuation
    0x2190, 0x21FF,  // arrows
    0x2380, 0x238F,  // technical (⎇)
    0x25A0, 0x25FF,  // geometric shapes
    0x2690, 0x269F,  // miscellaneous symbols (⚙)
    0x2710, 0x271F,  // dingbats (✓ ✗)
    0,
};
constexpr ImWchar kMonoCommonRanges[] = {0x0020, 0x017F, 0x2000, 0x206F, 0};

// The sizes the interface's labels and inputs use. The mono face shows ids
// and code in small type; its bold and italic only at the default size.
constexpr float kUiSizes[] = {9, 11, 12, 13, 14, 15, 18, 22};
constexpr float kMonoSizes[] = {11, 12, 13, 14};

// Per face, its fonts in the atlas with their sizes.
std::array<std::vector<std::pair<float, ImFont*>>, 4>& loaded() {
  static std::array<std::vector<std::pair<float, ImFont*>>, 4> fonts;
  return fonts;
}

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
  auto& fonts = loaded();
  for (auto& list : fonts) list.clear();
  auto add_sizes = [&](FontFace face, std::span<const float> sizes, const ImWchar* ranges) {
    auto& list = fonts[static_cast<int>(face)];
    for (float s : sizes) {
      bool have = false;
      for (const auto& [at, font] : list) have = have || at == s;
      if (have) continue;
      ImFont* f = add(face, s, ranges);
      if (f == nullptr) return false;
      list.emplace_back(s, f);
    }
    return true;
  };
  const float first[] = {size};
  const bool added = add_sizes(FontFace::Ui, first, kUiRanges) &&  // the default font
                     add_sizes(FontFace::Ui, kUiSizes, kUiCommonRanges) &&
                     add_sizes(FontFace::Mono, first, kMonoRanges) &&
                     add_sizes(FontFace::Mono, kMonoSizes, kMonoCommonRanges) &&
                     add_sizes(FontFace::MonoBold, first, kMonoRanges) &&
                     add_sizes(FontFace::MonoItalic, first, kMonoRanges);
  if (!added || !atlas->Build()) {
    for (auto& list : fonts) list.clear();
    log::error("brisklane::ui::fonts", "could not build the font atlas");
    return false;
  }
  return true;
}

ImFont* full_face_font(FontFace face) {
  const auto& list = loaded()[static_cast<int>(face)];
  return list.empty() ? ImGui::GetFont() : list.front().second;
}

ImFont* face_font(FontFace face, float size, std::string_view text) {
  const auto& list = loaded()[static_cast<int>(face)];
  if (list.empty()) return ImGui::GetFont();
  ImFont* best = nullptr;
  float best_gap = 0;
  for (const auto& [at, font] : list) {
    const float gap = std::abs(at - size);
    // On a tie the larger font: shrinking blurs less than enlarging.
    if (!best || gap < best_gap || (gap == best_gap && at > best->FontSize)) {
      best = font;
      best_gap = gap;
    }
  }
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    unsigned int c = 0;
    p += std::max(1, ImTextCharFromUtf8(&c, p, end));
    // Beyond 16 bits (decoded as the replacement character) no font of the
    // atlas has it: no reason to switch.
    if (c >= 0x20 && c != IM_UNICODE_CODEPOINT_INVALID &&
        !best->FindGlyphNoFallback(static_cast<ImWchar>(c)))
      return list.front().second;  // the face's full font
  }
  return best;
}

}  // namespace brisklane::ui
