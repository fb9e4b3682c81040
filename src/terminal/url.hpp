#pragma once
// Web addresses in one row of terminal text. Positions are indices of
// Unicode scalar values into the row (one per grid cell, wide characters
// once); ends are exclusive.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/ascii.hpp"
#include "terminal/text_scan.hpp"

namespace brisklane::terminal {

struct UrlMatch {
  std::string text;  // UTF-8
  std::size_t start = 0;
  std::size_t end = 0;
  friend bool operator==(const UrlMatch&, const UrlMatch&) = default;
};

// URLs longer than this (in characters; in bytes for is_openable_url) are
// not links.
inline constexpr std::size_t kMaxUrlLength = 2048;

// Everything but white space, control characters and " ' < > \ ^ ` { | }.
bool is_url_char(char32_t c);

// http:// and https:// addresses, left to right.
std::vector<UrlMatch> find_urls(std::u32string_view text);
std::vector<UrlMatch> find_urls(std::string_view utf8);

// The URL that contains the character at `index`.
std::optional<UrlMatch> url_at(std::u32string_view text, std::size_t index);

// Only plain http and https addresses with a host are opened; the opener
// refuses anything else.
bool is_openable_url(std::string_view text);

// Character classes and conversions shared by the link finders.
namespace link_chars {

using base::ascii_lower;
using base::is_unicode_space;
using text::is_control;
// Unicode letters and numbers (general categories L* and N*).
bool is_alphanumeric(char32_t c);
inline bool is_ascii_digit(char32_t c) {
  return c >= U'0' && c <= U'9';
}
inline bool is_ascii_alpha(char32_t c) {
  return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}

using text::decode;
using text::encode;

}  // namespace link_chars

}  // namespace brisklane::terminal
