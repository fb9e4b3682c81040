/*
 * Converts hexadecimal digits of either case to numbers, singly or in pairs.
 */
#include "terminal/text_scan.hpp"

namespace brisklane::terminal::text {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<unsigned char> read_hex_byte(char a, char b) {
  const int lo = hex_value(b);
  if (lo < 0) return std::nullopt;
  // The second character was checked first, so "+A" gives 10 while "++" gives nothing.
  if (a == '+') return static_cast<unsigned char>(lo);
  const int hi = hex_value(a);
  if (hi < 0) return std::nullopt;
  return static_cast<unsigned char>(hi * 16 + lo);
}

}  // namespace brisklane::terminal::text
