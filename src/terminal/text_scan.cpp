#include "terminal/text_scan.hpp"

namespace brisklane::terminal::text {

bool is_white_space(char32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F ||
         cp == 0x205F || cp == 0x3000;
}

std::string_view trim_end(std::string_view s) {
  // Walk forward and remember where the last non-space character ended: UTF-8 is
  // easier to read forwards than backwards.
  std::size_t i = 0;
  std::size_t end = 0;
  while (i < s.size()) {
    const auto d = decode_one(s, i);
    if (!d) {
      ++i;
      end = i;
      continue;
    }
    i += d->len;
    if (!is_white_space(d->cp)) end = i;
  }
  return s.substr(0, end);
}

std::string_view trim(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto d = decode_one(s, i);
    if (!d || !is_white_space(d->cp)) break;
    i += d->len;
  }
  return trim_end(s.substr(i));
}

std::string ascii_lowercase(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = ascii_lower(c);
  return out;
}

bool ascii_iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<unsigned char> read_hex_byte(char a, char b) {
  const int lo = hex_value(b);
  if (lo < 0) return std::nullopt;
  if (a == '+') return static_cast<unsigned char>(lo);
  const int hi = hex_value(a);
  if (hi < 0) return std::nullopt;
  return static_cast<unsigned char>(hi * 16 + lo);
}

}  // namespace brisklane::terminal::text
