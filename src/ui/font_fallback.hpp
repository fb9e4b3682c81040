#pragma once
// Finds installed fonts for code points the terminal's own faces lack (CJK,
// Hangul, symbols, colour emoji), through fontconfig.
//
// Each (code point, style) is resolved once and remembered, a miss included,
// so the draw path asks fontconfig at most once per code point. Before asking,
// the fonts already found for the style are tried by their character sets,
// which keeps a screen of new CJK text from costing a query per character.
//
// Main thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace brisklane::ui {

struct FallbackFont {
  std::string path;
  int index = 0;  // face within a collection file
  std::string family;
  bool color = false;   // colour bitmaps (emoji)
  bool bold = false;    // the face itself is bold
  bool italic = false;  // the face itself is italic or oblique
};

class FontFallback {
 public:
  // Bounds on what is remembered: program output can name every code point.
  static constexpr std::size_t kMaxRemembered = 1 << 16;
  static constexpr std::size_t kMaxFonts = 64;

  // `family` is the generic family asked for ("monospace" for the terminal,
  // "sans-serif" for interface text); fontconfig ranks faces by it.
  explicit FontFallback(std::string family = "monospace");
  ~FontFallback();
  FontFallback(const FontFallback&) = delete;
  FontFallback& operator=(const FontFallback&) = delete;

  // The id of a font that has `cp` in the closest style available; nothing
  // when no installed font has it. Colour fonts are preferred for emoji, and
  // for any code point when `emoji` asks for emoji presentation (U+FE0F).
  std::optional<int> find(char32_t cp, bool bold, bool italic, bool emoji = false);
  const FallbackFont& font(int id) const { return fonts_[static_cast<std::size_t>(id)]; }
  std::size_t font_count() const { return fonts_.size(); }

  // fontconfig look-ups made so far.
  std::size_t queries() const { return queries_; }

  // Code points drawn as colour emoji when a colour font has them.
  static bool prefers_color(char32_t cp);

 private:
  struct Impl;
  std::optional<int> query(char32_t cp, bool bold, bool italic, bool color);
  // A font already found for the style that has `cp`: colour fonts only or
  // text fonts only.
  std::optional<int> known(char32_t cp, int style, bool color) const;

  std::unique_ptr<Impl> impl_;
  std::string family_;
  std::vector<FallbackFont> fonts_;
  std::array<std::vector<int>, 4> by_style_;  // fonts found per style, in order
  std::unordered_map<std::uint32_t, std::int16_t> remembered_;
  std::size_t queries_ = 0;
};

}  // namespace brisklane::ui
