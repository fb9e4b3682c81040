/*
 * Decodes, checks, repairs, encodes and trims UTF-8, with one multibyte decoder behind all the
 * reading functions. The loops that walk forward step by the length of each decoded character,
 * which is at least one even for a bad byte, so they always advance. Validation and repair skip
 * plain ASCII with ascii_run and call the decoder only at a byte of 0x80 or more.
 */
#include "base/utf8.hpp"

#include <algorithm>

#include <cstring>

namespace brisklane::base {

namespace detail {

Utf8Char decode_multibyte(std::string_view s, std::size_t at) {
  const auto b0 = static_cast<unsigned char>(s[at]);
  std::uint32_t need = 0;
  char32_t cp = 0;
  // The second byte's range is narrower after some lead bytes: that is where
  // overlong forms, surrogates and values above U+10FFFF are refused.
  unsigned char lo = 0x80;
  unsigned char hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 2, cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 3, cp = b0 & 0x0F;
    // E0 80 to E0 9F would spell a value below U+0800 in three bytes, and ED A0 to ED BF would
    // spell a surrogate.
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 4, cp = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return Utf8Char{kReplacementCharacter, 1, false};
  }
  // Counts the bytes accepted so far, lead byte included. For E2 82 41 it stops at 2, giving one
  // replacement of length 2, and 41 is then decoded on its own.
  std::uint32_t fit = 1;
  while (fit < need && at + fit < s.size()) {
    const auto b = static_cast<unsigned char>(s[at + fit]);
    if (fit == 1 ? (b < lo || b > hi) : (b < 0x80 || b > 0xBF)) break;
    cp = (cp << 6) | (b & 0x3F);
    ++fit;
  }
  if (fit < need) return Utf8Char{kReplacementCharacter, fit, false};
  return Utf8Char{cp, need, true};
}

}  // namespace detail

namespace {

// Bytes from `at` that are plain ASCII, eight at a time where it can.
std::size_t ascii_run(std::string_view s, std::size_t at) {
  std::size_t i = at;
  while (i + 8 <= s.size()) {
    std::uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    // The mask tests the top bit of all eight bytes at once, so byte order does not matter; the
    // loop below finds the exact stop.
    if (w & 0x8080808080808080ull) break;
    i += 8;
  }
  while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80) ++i;
  return i - at;
}

}  // namespace

std::u32string decode_utf8(std::string_view bytes) {
  std::u32string out;
  // A code point takes at least one byte, so the byte count is an upper bound.
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const Utf8Char c = decode_utf8_at(bytes, i);
    out.push_back(c.code_point);
    i += c.length;
  }
  return out;
}

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    i += ascii_run(bytes, i);
    if (i == bytes.size()) break;
    const Utf8Char c = detail::decode_multibyte(bytes, i);
    if (!c.valid) return false;
    i += c.length;
  }
  return true;
}

std::string to_valid_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t plain = ascii_run(bytes, i);
    out.append(bytes.substr(i, plain));
    i += plain;
    if (i == bytes.size()) break;
    const Utf8Char c = detail::decode_multibyte(bytes, i);
    if (c.valid) {
      out.append(bytes.substr(i, c.length));
    } else {
      out.append("\xEF\xBF\xBD");
    }
    i += c.length;
  }
  return out;
}

std::string encode_utf8(char32_t c) {
  std::string out;
  append_utf8(out, c);
  return out;
}

std::string encode_utf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) append_utf8(out, c);
  return out;
}

bool is_unicode_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

std::string_view trim_unicode_space_start(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const Utf8Char c = decode_utf8_at(text, at);
    if (!c.valid || !is_unicode_space(c.code_point)) break;
    at += c.length;
  }
  return text.substr(at);
}

std::string_view trim_unicode_space_end(std::string_view text) {
  // Backwards: the last character starts at most three continuation bytes
  // before the end. A lead byte never belongs to the sequence before it, so
  // this reads the same characters as decoding from the front.
  std::size_t end = text.size();
  while (end > 0) {
    std::size_t start = end - 1;
    while (start > 0 && end - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
      --start;
    const Utf8Char c = decode_utf8_at(text, start);
    // The character must end exactly at `end`. In 20 80 the walk back reaches the space, whose
    // length 1 falls short of 2, so the stray 80 stops the trimming and stays.
    if (!c.valid || start + c.length != end || !is_unicode_space(c.code_point)) break;
    end = start;
  }
  return text.substr(0, end);
}

std::string_view trim_unicode_space(std::string_view text) {
  return trim_unicode_space_end(trim_unicode_space_start(text));
}

}  // namespace brisklane::base
