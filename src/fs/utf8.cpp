#include "fs/utf8.hpp"

#include <cstddef>
#include <cstdint>

namespace brisklane::fs {

namespace {

// How much of the sequence starting at `i` is well formed so far.
struct Prefix {
  std::size_t need = 0;  // the length its lead byte calls for; 0 for a byte that cannot lead
  std::size_t fit = 1;   // bytes that fit that length, the lead byte included
  bool complete() const { return need != 0 && fit == need; }
};

Prefix scan(std::string_view s, std::size_t i) {
  const auto b0 = static_cast<std::uint8_t>(s[i]);
  Prefix p;
  std::uint8_t lo = 0x80;
  std::uint8_t hi = 0xBF;
  if (b0 < 0x80) {
    p.need = 1;
  } else if (b0 >= 0xC2 && b0 <= 0xDF) {
    p.need = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    p.need = 3;
    if (b0 == 0xE0) lo = 0xA0;  // overlong
    if (b0 == 0xED) hi = 0x9F;  // surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    p.need = 4;
    if (b0 == 0xF0) lo = 0x90;  // overlong
    if (b0 == 0xF4) hi = 0x8F;  // above U+10FFFF
  }
  while (p.fit < p.need && i + p.fit < s.size()) {
    const auto b = static_cast<std::uint8_t>(s[i + p.fit]);
    if (p.fit == 1 ? (b < lo || b > hi) : (b < 0x80 || b > 0xBF)) break;
    ++p.fit;
  }
  return p;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const Prefix p = scan(bytes, i);
    if (!p.complete()) return false;
    i += p.fit;
  }
  return true;
}

std::string to_valid_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const Prefix p = scan(bytes, i);
    if (p.complete()) {
      out.append(bytes.substr(i, p.fit));
    } else {
      // The lead byte and the continuation bytes that fit it before the
      // sequence broke make one replacement.
      out.append("\xEF\xBF\xBD");
    }
    i += p.fit;
  }
  return out;
}

}  // namespace brisklane::fs
