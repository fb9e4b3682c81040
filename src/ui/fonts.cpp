#include "ui/fonts.hpp"

#include <imgui.h>
#include <imgui_freetype.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include "log/log.hpp"
#include "ui/font_fallback.hpp"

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
    0xFFFD, 0xFFFD,  // the replacement character of names that are not text
    0,
};

constexpr ImWchar kMonoRanges[] = {
    0x0020, 0x024F, 0x0370, 0x03FF, 0x0400, 0x04FF, 0x2000, 0x206F, 0x2190,
    0x21FF, 0x2200, 0x22FF, 0x2500, 0x259F, 0xFFFD, 0xFFFD, 0,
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
    0xFFFD, 0xFFFD,  // replacement character
    0,
};
constexpr ImWchar kMonoCommonRanges[] = {0x0020, 0x017F, 0x2000, 0x206F, 0xFFFD, 0xFFFD, 0};

// What the interface fonts built at start hold (the first frame's labels,
// bullets, ellipses and arrows of lists); text beyond them widens the font.
constexpr ImWchar kUiStartRanges[] = {
    0x0020, 0x00FF,  // ASCII and Latin-1
    0x2010, 0x2027,  // dashes, quotes, bullet, ellipsis
    0x25A0, 0x25FF,  // geometric shapes
    0xFFFD, 0xFFFD,  // replacement character
    0,
};

bool in_ranges(const ImWchar* ranges, unsigned int c) {
  for (; ranges[0]; ranges += 2)
    if (c >= ranges[0] && c <= ranges[1]) return true;
  return false;
}

// The sizes the interface's labels and inputs use, each built: a glyph
// scaled from another size loses thin strokes (a "·" at 10 px) where the
// software back end samples it without filtering. The mono face shows ids
// and code in small type; its bold and italic only at the default size.
constexpr float kUiSizes[] = {9, 10, 11, 12, 13, 14, 15, 18, 20, 22, 24};
constexpr float kMonoSizes[] = {11, 12, 13, 14};

// A font the interface may draw with; built into the atlas when first asked
// for (or all at once, without `lazy`).
struct Slot {
  float size = 0;
  const ImWchar* ranges = nullptr;
  ImFont* font = nullptr;
  bool wanted = false;
  bool failed = false;  // never asked for again
  // Built with the start ranges only: asking for it with all of its own
  // builds it again with them.
  bool partial = false;
};

// An installed font (found through fontconfig, as the terminal finds its
// fallbacks) that gives the interface's fonts characters none of our faces
// has, such as CJK: its glyphs for those characters are merged into every
// font of the atlas.
struct Merged {
  int id = 0;                        // the font's id in the fallback finder
  std::vector<unsigned char> bytes;  // its file
  std::vector<ImWchar> ranges;       // the characters taken from it, as [c, c] pairs, 0-ended
  std::vector<ImFont*> into;         // the atlas fonts it is merged into
};

// Characters merged from installed fonts at most, and looked for at most: a
// program can put any text in a tab title, every character merged grows
// every font of the atlas, and each new one builds the atlas again.
constexpr std::size_t kMaxMergedChars = 1024;
constexpr std::size_t kMaxAskedChars = 4096;

struct Faces {
  // Per face; the first slot has every range of the face at the default size.
  std::array<std::vector<Slot>, 4> slots;
  bool lazy = false;
  bool built_once = false;  // the sizes the first frame asked for are in
  bool wanted = false;
  // Characters no face has: looked for among the installed fonts once each.
  std::unordered_set<ImWchar> asked;
  std::vector<ImWchar> to_find;
  std::vector<std::unique_ptr<Merged>> merged;
  std::size_t merged_chars = 0;
};

Faces& faces() {
  static Faces f;
  return f;
}

FontFallback& fallback_finder() {
  static FontFallback finder("sans-serif");
  return finder;
}

ImFont* add(FontFace face, float size, const ImWchar* ranges) {
  const auto bytes = font_bytes(face);
  ImFontConfig cfg;
  // Not owned, the atlas would copy the whole file for every size (a fresh
  // megabyte each, which costs start-up its page faults); said owned, it
  // takes the bytes as they are, and is told below never to free them.
  cfg.FontDataOwnedByAtlas = true;
  cfg.OversampleH = 1;
  cfg.OversampleV = 1;
  static constexpr const char* names[] = {"DejaVu Sans", "JetBrains Mono Regular",
                                          "JetBrains Mono Bold", "JetBrains Mono Italic"};
  ImStrncpy(cfg.Name, names[static_cast<int>(face)], sizeof(cfg.Name));
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  ImFont* font = atlas->AddFontFromMemoryTTF(const_cast<unsigned char*>(bytes.data()),
                                             static_cast<int>(bytes.size()), size, &cfg, ranges);
  // The bytes live in the binary.
  if (!atlas->ConfigData.empty() && atlas->ConfigData.back().FontData == bytes.data())
    atlas->ConfigData.back().FontDataOwnedByAtlas = false;
  return font;
}

// Merges `m`'s characters into `font` (once; later builds take the
// characters added since through the shared ranges).
void merge_into(Merged& m, ImFont* font, float size) {
  if (std::find(m.into.begin(), m.into.end(), font) != m.into.end()) return;
  ImFontConfig cfg;
  cfg.MergeMode = true;
  cfg.DstFont = font;
  cfg.FontNo = fallback_finder().font(m.id).index;
  cfg.FontDataOwnedByAtlas = true;  // not copied; told below never to free it
  cfg.OversampleH = 1;
  cfg.OversampleV = 1;
  ImStrncpy(cfg.Name, fallback_finder().font(m.id).family.c_str(), sizeof(cfg.Name));
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  atlas->AddFontFromMemoryTTF(m.bytes.data(), static_cast<int>(m.bytes.size()), size, &cfg,
                              m.ranges.data());
  atlas->ConfigData.back().FontDataOwnedByAtlas = false;
  m.into.push_back(font);
}

// Finds installed fonts for the characters asked for, and merges them into
// every font of the atlas.
void merge_fallbacks() {
  Faces& f = faces();
  FontFallback& finder = fallback_finder();
  for (const ImWchar c : f.to_find) {
    if (f.merged_chars >= kMaxMergedChars) break;
    const auto id = finder.find(c, false, false);
    if (!id || finder.font(*id).color) continue;  // colour glyphs: not in this atlas
    auto it =
        std::find_if(f.merged.begin(), f.merged.end(), [&](const auto& m) { return m->id == *id; });
    if (it == f.merged.end()) {
      std::ifstream in(finder.font(*id).path, std::ios::binary);
      std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), {}};
      if (bytes.empty()) continue;
      f.merged.push_back(std::make_unique<Merged>(Merged{*id, std::move(bytes), {0}, {}}));
      it = std::prev(f.merged.end());
    }
    std::vector<ImWchar>& r = (*it)->ranges;
    r.back() = c;  // over the end mark
    r.push_back(c);
    r.push_back(0);
    ++f.merged_chars;
  }
  f.to_find.clear();
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  for (auto& m : f.merged) {
    for (auto& list : f.slots)
      for (Slot& slot : list)
        if (slot.font) merge_into(*m, slot.font, slot.size);  // a new font has no size yet
    // The ranges may have moved: every build reads them again.
    for (ImFontConfig& c : atlas->ConfigData)
      if (c.FontData == m->bytes.data()) c.GlyphRanges = m->ranges.data();
  }
}

// Adds the wanted slots' fonts and builds the atlas.
bool build_wanted() {
  Faces& f = faces();
  bool ok = true;
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  for (auto& list : f.slots)
    for (Slot& slot : list) {
      if (slot.wanted && slot.partial && slot.font) {
        // Every build redoes each font from its configuration: widening the
        // ranges there keeps the font (and pointers to it) the same.
        for (ImFontConfig& c : atlas->ConfigData)
          if (c.DstFont == slot.font) c.GlyphRanges = slot.ranges;
        slot.partial = false;
      }
      if (slot.wanted && !slot.font && !slot.failed) {
        slot.font = add(static_cast<FontFace>(&list - f.slots.data()), slot.size,
                        slot.partial ? kUiStartRanges : slot.ranges);
        slot.failed = !slot.font;
        ok = ok && slot.font;
      }
      slot.wanted = false;
    }
  f.wanted = false;
  merge_fallbacks();
  if (!atlas->Build()) {
    for (auto& list : f.slots)
      for (Slot& slot : list) slot.failed = slot.failed || !slot.font;
    return false;
  }
  return ok;
}

// The slot `face_font` would pick for `size`, built or not.
Slot* closest(std::vector<Slot>& list, float size) {
  Slot* best = nullptr;
  float best_gap = 0;
  for (Slot& slot : list) {
    const float gap = std::abs(slot.size - size);
    // On a tie the larger font: shrinking blurs less than enlarging.
    if (!best || gap < best_gap || (gap == best_gap && slot.size > best->size)) {
      best = &slot;
      best_gap = gap;
    }
  }
  return best;
}

// Asks for a slot's font; until it is built, the closest built font of the
// face stands in (the frame drawn with it is not shown).
// With `every_range`, a font built with the start ranges only is asked for
// with all of its own.
ImFont* use(std::vector<Slot>& list, Slot& slot, float size, bool every_range = false) {
  if (slot.font && !(slot.partial && every_range)) return slot.font;
  if (slot.font) {
    slot.wanted = true;
    faces().wanted = true;
    return slot.font;
  }
  if (!slot.failed) {
    slot.wanted = true;
    faces().wanted = true;
  }
  Slot* stand_in = nullptr;
  for (Slot& s : list)
    if (s.font && (!stand_in || std::abs(s.size - size) < std::abs(stand_in->size - size)))
      stand_in = &s;
  return stand_in ? stand_in->font : ImGui::GetFont();
}

}  // namespace

bool load_fonts(float size, bool lazy, std::span<const float> ui_sizes) {
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  atlas->Clear();
  atlas->FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
  atlas->FontBuilderFlags = ImGuiFreeTypeBuilderFlags_LightHinting;
  Faces& f = faces();
  f = Faces{};
  f.lazy = lazy;
  auto add_sizes = [&](FontFace face, std::span<const float> sizes, const ImWchar* ranges) {
    auto& list = f.slots[static_cast<int>(face)];
    for (float s : sizes) {
      bool have = false;
      for (const Slot& slot : list) have = have || slot.size == s;
      if (!have) list.push_back({s, ranges, nullptr, !lazy});
    }
  };
  const float first[] = {size};
  add_sizes(FontFace::Ui, first, kUiRanges);
  add_sizes(FontFace::Ui, kUiSizes, kUiCommonRanges);
  add_sizes(FontFace::Mono, first, kMonoRanges);
  add_sizes(FontFace::Mono, kMonoSizes, kMonoCommonRanges);
  add_sizes(FontFace::MonoBold, first, kMonoRanges);
  add_sizes(FontFace::MonoItalic, first, kMonoRanges);
  // The default font is always there: it is the first in the atlas. The
  // first frame's sizes are built with it, as each build redoes every font.
  // Lazily, these start with the start ranges (a tenth of the default
  // font's glyphs, the first frame's atlas and texture shrink with it).
  for (Slot& slot : f.slots[static_cast<int>(FontFace::Ui)])
    for (float s : ui_sizes) slot.wanted = slot.wanted || slot.size == s;
  f.slots[static_cast<int>(FontFace::Ui)].front().wanted = true;
  for (Slot& slot : f.slots[static_cast<int>(FontFace::Ui)]) slot.partial = lazy && slot.wanted;
  if (!build_wanted()) {
    f = Faces{};
    log::error("brisklane::ui::fonts", "could not build the font atlas");
    return false;
  }
  return true;
}

bool fonts_wanted() {
  return faces().wanted;
}

bool build_wanted_fonts() {
  Faces& f = faces();
  if (!f.wanted) return false;
  // The first frame's sizes are built alone so it is not kept waiting; the
  // next miss builds every other size in one go, as each build redoes all.
  if (f.built_once)
    for (auto& list : f.slots)
      for (Slot& slot : list) slot.wanted = !slot.font || slot.partial;
  f.built_once = true;
  if (!build_wanted()) {
    log::error("brisklane::ui::fonts", "could not build the font atlas");
    return false;
  }
  return true;
}

ImFont* full_face_font(FontFace face) {
  auto& list = faces().slots[static_cast<int>(face)];
  if (list.empty()) return ImGui::GetFont();
  return use(list, list.front(), list.front().size, true);
}

ImFont* field_font(FontFace face, float size) {
  auto& list = faces().slots[static_cast<int>(face)];
  if (list.empty()) return ImGui::GetFont();
  Slot& slot = *closest(list, size);
  // A field shows a typed character in the frame it is typed, before any
  // text handed to `face_font` holds it: its font has every range.
  if (slot.ranges != list.front().ranges) {
    slot.ranges = list.front().ranges;
    slot.partial = slot.font != nullptr;  // built narrower: widened on the next build
  }
  return use(list, slot, size, true);
}

namespace {

// Asks for installed fonts for the characters of `text` that no range of
// the face has, each once.
void find_missing(const Slot& full, std::string_view text) {
  Faces& f = faces();
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    unsigned int c = 0;
    p += std::max(1, ImTextCharFromUtf8(&c, p, end));
    if (c < 0x80 || c == IM_UNICODE_CODEPOINT_INVALID || in_ranges(full.ranges, c)) continue;
    if (f.merged_chars >= kMaxMergedChars || f.asked.size() >= kMaxAskedChars) return;
    if (!f.asked.insert(static_cast<ImWchar>(c)).second) continue;
    f.to_find.push_back(static_cast<ImWchar>(c));
    f.wanted = true;
  }
}

}  // namespace

ImFont* face_font(FontFace face, float size, std::string_view text) {
  auto& list = faces().slots[static_cast<int>(face)];
  if (list.empty()) return ImGui::GetFont();
  find_missing(list.front(), text);
  Slot* best_slot = closest(list, size);
  ImFont* best = use(list, *best_slot, size);
  if (!best_slot->font) return best;  // a stand-in for this frame only
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    unsigned int c = 0;
    p += std::max(1, ImTextCharFromUtf8(&c, p, end));
    // Beyond 16 bits (decoded as the replacement character) no font of the
    // atlas has it: no reason to switch.
    if (c >= 0x20 && c != IM_UNICODE_CODEPOINT_INVALID &&
        !best->FindGlyphNoFallback(static_cast<ImWchar>(c))) {
      if (best_slot->partial && in_ranges(best_slot->ranges, c))
        return use(list, *best_slot, size, true);
      return use(list, list.front(), size, true);  // the face's full font
    }
  }
  return best;
}

}  // namespace brisklane::ui
