#pragma once
// The one UTF-8 decoder, validator and encoder. Strict: no overlong forms, no
// surrogates, nothing above U+10FFFF. An ill-formed sequence decodes as one
// U+FFFD per maximal subpart (the longest start of a well-formed sequence, or
// one byte when no sequence can start there), the replacement practice of the
// Unicode standard, so one broken character gives one replacement and a good
// character after it is never swallowed.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace brisklane::base {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// One step of decoding: the code point (U+FFFD when `valid` is false) and the
// bytes it took (at least one).
struct Utf8Char {
  char32_t code_point = 0;
  std::uint32_t length = 0;
  bool valid = false;
};

namespace detail {
Utf8Char decode_multibyte(std::string_view bytes, std::size_t at);
}

// Decodes the character starting at `at`, which must be inside `bytes`.
inline Utf8Char decode_utf8_at(std::string_view bytes, std::size_t at) {
  const auto b0 = static_cast<unsigned char>(bytes[at]);
  if (b0 < 0x80) return Utf8Char{b0, 1, true};
  return detail::decode_multibyte(bytes, at);
}

// The whole text as code points, ill-formed parts as U+FFFD.
std::u32string decode_utf8(std::string_view bytes);

bool is_valid_utf8(std::string_view bytes);

// The text with each maximal ill-formed subpart replaced by U+FFFD; valid text
// comes back unchanged.
std::string to_valid_utf8(std::string_view bytes);

inline bool is_scalar_value(char32_t c) {
  return c < 0xD800 || (c > 0xDFFF && c <= 0x10FFFF);
}

// Appends one code point as UTF-8; a surrogate or a value above U+10FFFF is
// written as U+FFFD, so the output is always valid.
inline void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
    return;
  }
  if (!is_scalar_value(c)) c = kReplacementCharacter;
  if (c < 0x800) {
    const char b[2] = {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
    out.append(b, 2);
  } else if (c < 0x10000) {
    const char b[3] = {static_cast<char>(0xE0 | (c >> 12)),
                       static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                       static_cast<char>(0x80 | (c & 0x3F))};
    out.append(b, 3);
  } else {
    const char b[4] = {
        static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
        static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
    out.append(b, 4);
  }
}

std::string encode_utf8(char32_t c);
std::string encode_utf8(std::u32string_view text);

// Unicode's White_Space property.
bool is_unicode_space(char32_t c);
// The text without Unicode white space at either end, at the start, or at the
// end; ill-formed bytes are never white space.
std::string_view trim_unicode_space(std::string_view text);
std::string_view trim_unicode_space_start(std::string_view text);
std::string_view trim_unicode_space_end(std::string_view text);

}  // namespace brisklane::base
