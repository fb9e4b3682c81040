#include "ui/font_fallback.hpp"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <system_error>
#include <thread>
#include <utility>

#include "log/log.hpp"

namespace brisklane::ui {
namespace {

constexpr std::int16_t kNone = -1;
constexpr const char* kLog = "brisklane::ui::glyphs";

int style_index(bool bold, bool italic) {
  return (bold ? 1 : 0) | (italic ? 2 : 0);
}

std::uint32_t memo_key(char32_t cp, int style) {
  return static_cast<std::uint32_t>(cp) | static_cast<std::uint32_t>(style) << 21;
}

}  // namespace

struct FontFallback::Impl {
  // fontconfig's first initialisation reads its configuration and caches,
  // which takes long enough to delay the first frame: it runs on a thread of
  // its own, and the first look-up waits for it.
  std::thread init;
  FcConfig* config = nullptr;        // set by `init`, read after joining it
  std::vector<FcCharSet*> charsets;  // parallel to fonts_

  FcConfig* ready() {
    if (init.joinable()) init.join();
    return config;
  }

  ~Impl() {
    if (init.joinable()) init.join();
    for (FcCharSet* c : charsets) FcCharSetDestroy(c);
  }
};

FontFallback::FontFallback(std::string family)
    : impl_(std::make_unique<Impl>()), family_(std::move(family)) {
  Impl* impl = impl_.get();
  auto start = [impl] {
    if (FcInit())
      impl->config = FcConfigGetCurrent();
    else
      log::warn(kLog, "fontconfig could not be initialised; no fallback fonts");
  };
  try {
    impl_->init = std::thread(start);
  } catch (const std::system_error&) {
    start();  // no thread to be had: on this one
  }
}

FontFallback::~FontFallback() = default;

bool FontFallback::prefers_color(char32_t cp) {
  return cp >= 0x1F000 && cp <= 0x1FAFF;
}

std::optional<int> FontFallback::known(char32_t cp, int style, bool color) const {
  for (int id : by_style_[static_cast<std::size_t>(style)]) {
    // Colour fonts answer only for emoji: text symbols they also carry
    // keep their text look unless fontconfig itself picks a colour font.
    if (fonts_[static_cast<std::size_t>(id)].color != color) continue;
    if (FcCharSetHasChar(impl_->charsets[static_cast<std::size_t>(id)], cp)) return id;
  }
  return std::nullopt;
}

std::optional<int> FontFallback::find(char32_t cp, bool bold, bool italic, bool emoji) {
  const int style = style_index(bold, italic);
  const bool color = emoji || prefers_color(cp);
  const std::uint32_t key = memo_key(cp, style) | (color ? 1u << 23 : 0u);
  if (auto it = remembered_.find(key); it != remembered_.end()) {
    if (it->second == kNone) return std::nullopt;
    return it->second;
  }
  if (cp > 0x10FFFF || !impl_->ready()) return std::nullopt;

  std::optional<int> id;
  if (color) {
    id = known(cp, style, true);
    if (!id) id = query(cp, bold, italic, true);
  }
  if (!id) id = known(cp, style, false);
  if (!id) id = query(cp, bold, italic, false);

  if (remembered_.size() >= kMaxRemembered) remembered_.clear();
  remembered_.emplace(key, id ? static_cast<std::int16_t>(*id) : kNone);
  return id;
}

std::optional<int> FontFallback::query(char32_t cp, bool bold, bool italic, bool color) {
  ++queries_;
  FcPattern* pattern = FcPatternCreate();
  FcCharSet* wanted = FcCharSetCreate();
  if (!pattern || !wanted) {
    if (pattern) FcPatternDestroy(pattern);
    if (wanted) FcCharSetDestroy(wanted);
    return std::nullopt;
  }
  FcCharSetAddChar(wanted, cp);
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family_.c_str()));
  FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  if (color) FcPatternAddBool(pattern, FC_COLOR, FcTrue);
  FcCharSetDestroy(wanted);
  FcConfigSubstitute(impl_->config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);

  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(impl_->config, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return std::nullopt;

  std::optional<int> id;
  FcCharSet* charset = nullptr;
  FcChar8* file = nullptr;
  FcBool is_color = FcFalse;
  FcPatternGetBool(match, FC_COLOR, 0, &is_color);
  // The best match may still lack the character (nothing has it, or the
  // colour wish outranked coverage): only a font that has it will do.
  if (FcPatternGetCharSet(match, FC_CHARSET, 0, &charset) == FcResultMatch &&
      FcCharSetHasChar(charset, cp) &&
      FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && (!color || is_color)) {
    int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    FcChar8* family = nullptr;
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(match, FC_SLANT, 0, &slant);
    // Where a family has no bold or italic face, fontconfig's rules give the
    // regular one the weight or slant asked for and ask for it to be
    // thickened or slanted: the face itself is plain, and we do that work.
    FcBool embolden = FcFalse;
    FcMatrix* matrix = nullptr;
    FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden);
    if (embolden == FcTrue) weight = FC_WEIGHT_REGULAR;
    if (FcPatternGetMatrix(match, FC_MATRIX, 0, &matrix) == FcResultMatch) slant = FC_SLANT_ROMAN;
    FcPatternGetString(match, FC_FAMILY, 0, &family);
    const std::string path = reinterpret_cast<const char*>(file);
    for (std::size_t i = 0; i < fonts_.size(); ++i) {
      if (fonts_[i].path == path && fonts_[i].index == index) id = static_cast<int>(i);
    }
    if (!id && fonts_.size() < kMaxFonts) {
      fonts_.push_back({path, index, family ? reinterpret_cast<const char*>(family) : "",
                        is_color == FcTrue, weight >= FC_WEIGHT_DEMIBOLD, slant != FC_SLANT_ROMAN});
      impl_->charsets.push_back(FcCharSetCopy(charset));
      id = static_cast<int>(fonts_.size() - 1);
      log::debug(kLog, "fallback font {} ({}) for U+{:04X}", fonts_.back().family, path,
                 static_cast<std::uint32_t>(cp));
    }
    if (id) {
      auto& list = by_style_[static_cast<std::size_t>(style_index(bold, italic))];
      if (std::find(list.begin(), list.end(), *id) == list.end()) list.push_back(*id);
    }
  }
  FcPatternDestroy(match);
  return id;
}

}  // namespace brisklane::ui
