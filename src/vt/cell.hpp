#pragma once
// One grid cell in 12 bytes. Common data (character, colours, flags) lives in
// the cell; rare data (combining marks, hyperlink, underline colour) lives in
// the row's side table, flagged by `has_extra`.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "base/render_cell.hpp"

namespace brisklane::vt {

// The drawn cell's colour type, so that snapshots copy colours as they are.
using Rgb = base::Rgb8;

// A colour as a cell stores it: default, palette index (0-255, or the named
// indices 256-268) or RGB, in 26 bits.
class Color {
 public:
  enum class Kind : uint8_t { Default = 0, Indexed = 1, Rgb = 2 };
  static constexpr uint32_t kValueMask = 0x00FFFFFF;

  constexpr Color() = default;
  static constexpr Color indexed(uint16_t index) { return Color(1u << 24 | index); }
  static constexpr Color rgb(uint8_t r, uint8_t g, uint8_t b) {
    return Color(2u << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | b);
  }
  static constexpr Color from_bits(uint32_t bits) { return Color(bits & 0x03FFFFFF); }

  constexpr Kind kind() const { return Kind((bits_ >> 24) & 3); }
  constexpr bool is_default() const { return kind() == Kind::Default; }
  constexpr uint16_t index() const { return uint16_t(bits_ & 0xFFFF); }
  constexpr Rgb rgb() const {
    return Rgb{uint8_t(bits_ >> 16), uint8_t(bits_ >> 8), uint8_t(bits_)};
  }
  constexpr uint32_t bits() const { return bits_; }
  friend constexpr bool operator==(Color, Color) = default;

 private:
  constexpr explicit Color(uint32_t bits) : bits_(bits) {}
  uint32_t bits_ = 0;
};

// Named colour indices beyond the 256-colour palette.
inline constexpr uint16_t kColorForeground = 256;
inline constexpr uint16_t kColorBackground = 257;
inline constexpr uint16_t kColorCursor = 258;
inline constexpr uint16_t kColorCount = 269;

enum class UnderlineStyle : uint8_t { None, Single, Double, Curly, Dotted, Dashed };

struct Hyperlink {
  std::string id;  // the program's id, or one made up per link
  std::string uri;
};

class Cell {
 public:
  // Flag bits, stored above the 21-bit code point.
  enum Flag : uint32_t {
    kBold = 1u << 21,
    kDim = 1u << 22,
    kItalic = 1u << 23,
    kBlink = 1u << 24,
    kInverse = 1u << 25,
    kHidden = 1u << 26,
    kStrike = 1u << 27,
    kOverline = 1u << 28,
    kWide = 1u << 29,        // first cell of a double-width character
    kWideSpacer = 1u << 30,  // second cell of a double-width character
    kHasExtra = 1u << 31,    // the row's side table has an entry for this cell
  };
  static constexpr uint32_t kCodeMask = 0x1FFFFF;
  static constexpr uint32_t kStyleMask =
      kBold | kDim | kItalic | kBlink | kInverse | kHidden | kStrike | kOverline;

  constexpr Cell() = default;

  // The character; 0 in a cell never written (shown as a space).
  constexpr char32_t ch() const { return char32_t(word_ & kCodeMask); }
  constexpr void set_ch(char32_t c) { word_ = (word_ & ~kCodeMask) | (uint32_t(c) & kCodeMask); }
  constexpr bool has(uint32_t flag) const { return (word_ & flag) != 0; }
  constexpr void set(uint32_t flag, bool on) { word_ = on ? (word_ | flag) : (word_ & ~flag); }
  constexpr uint32_t flags() const { return word_ & ~kCodeMask; }

  constexpr bool bold() const { return has(kBold); }
  constexpr bool dim() const { return has(kDim); }
  constexpr bool italic() const { return has(kItalic); }
  constexpr bool blink() const { return has(kBlink); }
  constexpr bool inverse() const { return has(kInverse); }
  constexpr bool hidden() const { return has(kHidden); }
  constexpr bool strike() const { return has(kStrike); }
  constexpr bool overline() const { return has(kOverline); }
  constexpr bool wide() const { return has(kWide); }
  constexpr bool wide_spacer() const { return has(kWideSpacer); }
  constexpr bool has_extra() const { return has(kHasExtra); }

  constexpr Color fg() const { return Color::from_bits(fg_); }
  constexpr Color bg() const { return Color::from_bits(bg_); }
  constexpr void set_fg(Color c) { fg_ = (fg_ & ~0x03FFFFFFu) | c.bits(); }
  constexpr void set_bg(Color c) { bg_ = (bg_ & ~0x03FFFFFFu) | c.bits(); }
  constexpr UnderlineStyle underline() const { return UnderlineStyle((fg_ >> 26) & 7); }
  constexpr void set_underline(UnderlineStyle s) {
    fg_ = (fg_ & ~(7u << 26)) | (uint32_t(s) << 26);
  }

  // Blank with default attributes: what a never-written cell looks like.
  constexpr bool is_empty() const {
    return (word_ & ~kCodeMask) == 0 && fg_ == 0 && bg_ == 0 && (ch() == 0 || ch() == U' ');
  }

  friend constexpr bool operator==(const Cell&, const Cell&) = default;

  // A cell made from a pen template and a character.
  static constexpr Cell with_char(const Cell& pen, char32_t c) {
    Cell cell = pen;
    cell.word_ |= uint32_t(c) & kCodeMask;
    return cell;
  }

  // `with_char` for a run of one-byte characters. Plain text is written this
  // way: two cells are three 8-byte stores, the third the same every time.
  static void fill_from_bytes(Cell* out, const Cell& pen, const uint8_t* chars, size_t n) {
    size_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
      const uint64_t first = uint64_t(pen.fg_) << 32 | pen.word_;
      const uint64_t second = uint64_t(pen.word_) << 32 | pen.bg_;
      const uint64_t third = uint64_t(pen.bg_) << 32 | pen.fg_;
      auto* to = reinterpret_cast<unsigned char*>(out);
      for (; i + 2 <= n; i += 2, to += 2 * sizeof(Cell)) {
        const uint64_t a = first | chars[i];
        const uint64_t b = second | uint64_t(chars[i + 1]) << 32;
        std::memcpy(to, &a, 8);
        std::memcpy(to + 8, &b, 8);
        std::memcpy(to + 16, &third, 8);
      }
    }
    for (; i < n; ++i) out[i] = with_char(pen, chars[i]);
  }

 private:
  uint32_t word_ = 0;  // code point, then flags
  uint32_t fg_ = 0;    // colour bits, then the underline style in bits 26-28
  uint32_t bg_ = 0;
};
static_assert(sizeof(Cell) == 12);

// Zero-width characters kept per cell; more are dropped so a flood of
// combining marks cannot grow a row without bound.
inline constexpr size_t kMaxCombining = 16;

// The zero-width characters after a cell's base, in 16 bytes: up to three in
// place (nearly every mark seen), more in a heap block. Side-table entries
// fill the history, so their size is most of its memory after the cells.
// Holds no pointer into itself: it may be moved as bytes.
class CombiningMarks {
 public:
  static constexpr size_t kInline = 3;

  CombiningMarks() = default;
  explicit CombiningMarks(std::u32string_view s) { assign(s); }
  CombiningMarks(const CombiningMarks& o) { assign(o.view()); }
  CombiningMarks(CombiningMarks&& o) noexcept { steal(o); }
  CombiningMarks& operator=(const CombiningMarks& o) {
    if (this != &o) assign(o.view());
    return *this;
  }
  CombiningMarks& operator=(CombiningMarks&& o) noexcept {
    if (this != &o) {
      release();
      steal(o);
    }
    return *this;
  }
  CombiningMarks& operator=(std::u32string_view s) {
    assign(s);
    return *this;
  }
  ~CombiningMarks() { release(); }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const char32_t* data() const { return cap_ ? heap() : chars_; }
  const char32_t* begin() const { return data(); }
  const char32_t* end() const { return data() + size_; }
  char32_t operator[](size_t i) const { return data()[i]; }
  std::u32string_view view() const { return {data(), size_}; }
  operator std::u32string_view() const { return view(); }  // NOLINT: reads as the string it is
  std::u32string str() const { return std::u32string(view()); }

  void push_back(char32_t c) {
    if (size_ < kInline && !cap_) {
      chars_[size_++] = c;
      return;
    }
    push_back_slow(c);
  }
  // Keeps a heap block for the next marks in this slot.
  void clear() { size_ = 0; }
  void swap(CombiningMarks& o) noexcept {
    CombiningMarks t;
    t.steal(o);
    o.steal(*this);
    steal(t);
  }

  friend bool operator==(const CombiningMarks& a, const CombiningMarks& b) {
    return a.view() == b.view();
  }
  friend bool operator==(const CombiningMarks& a, std::u32string_view b) { return a.view() == b; }

 private:
  char32_t* heap() const {
    char32_t* p;
    std::memcpy(&p, chars_, sizeof p);
    return p;
  }
  void set_heap(char32_t* p) { std::memcpy(chars_, &p, sizeof p); }
  void assign(std::u32string_view s);
  void push_back_slow(char32_t c);
  void reserve(size_t n);
  void release() noexcept {
    if (cap_) delete[] heap();
    cap_ = 0;
    size_ = 0;
  }
  // Takes o's content; this holds nothing before.
  void steal(CombiningMarks& o) noexcept {
    std::memcpy(chars_, o.chars_, sizeof chars_);
    size_ = o.size_;
    cap_ = o.cap_;
    o.size_ = o.cap_ = 0;
  }

  char32_t chars_[kInline] = {};  // the marks, or the heap block's address
  uint16_t size_ = 0;
  uint16_t cap_ = 0;  // 0: in place
};
static_assert(sizeof(CombiningMarks) == 16);

// Rare per-cell data, kept in the row's side table.
struct CellExtra {
  uint16_t column = 0;
  Color underline_color;                  // default: the foreground
  std::shared_ptr<const Hyperlink> link;  // null: no link
  CombiningMarks combining;               // zero-width characters after the base

  bool empty() const { return underline_color.is_default() && !link && combining.empty(); }
};
static_assert(sizeof(CellExtra) == 40);

}  // namespace brisklane::vt
