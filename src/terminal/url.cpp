/*
 * Finds http and https addresses in text and decides whether a string is acceptable as one to
 * open. find_urls scans from left to right, takes the longest run of permitted characters after a
 * scheme, then trims what belongs to the surrounding prose. url_at repeats that scan and picks the
 * match covering an index, while is_openable_url applies the same scheme and character tests to a
 * whole string. Match positions count code points, with the end exclusive.
 */
#include "terminal/url.hpp"

#include <utf8proc.h>

#include <algorithm>

namespace brisklane::terminal {
namespace link_chars {

bool is_alphanumeric(char32_t c) {
  if (c < 0x80) return is_ascii_alpha(c) || is_ascii_digit(c);
  // Refused before the cast to a signed type, so the category lookup gets only values within the
  // Unicode range.
  if (c > 0x10FFFF) return false;
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(c))) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
    case UTF8PROC_CATEGORY_ND:
    case UTF8PROC_CATEGORY_NL:
    case UTF8PROC_CATEGORY_NO:
      return true;
    default:
      return false;
  }
}

}  // namespace link_chars

namespace {

using namespace link_chars;

// Length of the http:// or https:// scheme starting at i, or 0.
std::size_t scheme_length(std::u32string_view text, std::size_t i) {
  static constexpr std::u32string_view kSchemes[] = {U"https://", U"http://"};
  for (auto scheme : kSchemes) {
    // Keeps the comparison below inside the text; i must not exceed the text's size, or the
    // subtraction would wrap.
    if (text.size() - i < scheme.size()) continue;
    bool match = true;
    for (std::size_t k = 0; k < scheme.size() && match; ++k) {
      match = ascii_lower(text[i + k]) == scheme[k];
    }
    if (match) return scheme.size();
  }
  return 0;
}

bool is_trailing_punctuation(char32_t c) {
  switch (c) {
    case U'!':
    case U'*':
    case U',':
    case U'.':
    case U':':
    case U';':
    case U'?':
      return true;
    default:
      return false;
  }
}

}  // namespace

// Brackets and sentence punctuation are allowed here because they can occur inside an address;
// find_urls trims them from the end. Other non-ASCII characters are allowed too.
bool is_url_char(char32_t c) {
  if (is_unicode_space(c) || is_control(c)) return false;
  switch (c) {
    case U'"':
    case U'\'':
    case U'<':
    case U'>':
    case U'\\':
    case U'^':
    case U'`':
    case U'{':
    case U'|':
    case U'}':
      return false;
    default:
      return true;
  }
}

std::vector<UrlMatch> find_urls(std::u32string_view text) {
  std::vector<UrlMatch> out;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t scheme = scheme_length(text, i);
    if (scheme == 0 || (i > 0 && is_alphanumeric(text[i - 1]))) {
      ++i;
      continue;
    }
    const std::size_t body = i + scheme;
    std::size_t m = body;
    long parens = 0;    // count of ) minus count of (
    long brackets = 0;  // count of ] minus count of [
    while (m < text.size() && is_url_char(text[m])) {
      switch (text[m]) {
        case U'(':
          --parens;
          break;
        case U')':
          ++parens;
          break;
        case U'[':
          --brackets;
          break;
        case U']':
          ++brackets;
          break;
        default:
          break;
      }
      ++m;
    }
    // Sentence punctuation and unbalanced closing brackets after a URL are
    // the surrounding prose, not the address.
    while (m > body) {
      const char32_t last = text[m - 1];
      if (is_trailing_punctuation(last)) {
        --m;
      } else if (last == U')' && parens > 0) {
        --parens;
        --m;
      } else if (last == U']' && brackets > 0) {
        --brackets;
        --m;
      } else {
        break;
      }
    }
    // A bare scheme or an overlong address is dropped entirely, never shortened.
    if (m > body && m - i <= kMaxUrlLength) {
      out.push_back(UrlMatch{encode(text.substr(i, m - i)), i, m});
    }
    i = std::max(m, i + 1);
  }
  return out;
}

std::vector<UrlMatch> find_urls(std::string_view utf8) {
  return find_urls(decode(utf8));
}

std::optional<UrlMatch> url_at(std::u32string_view text, std::size_t index) {
  for (auto& url : find_urls(text)) {
    if (url.start <= index && index < url.end) return std::move(url);
  }
  return std::nullopt;
}

bool is_openable_url(std::string_view text) {
  if (text.size() > kMaxUrlLength) return false;
  // Must precede decode, which turns bad bytes into U+FFFD, a character that is_url_char accepts.
  if (!text::is_valid_utf8(text)) return false;
  const std::u32string chars = decode(text);
  const std::size_t scheme = scheme_length(chars, 0);
  if (scheme == 0) return false;
  const std::u32string_view rest = std::u32string_view(chars).substr(scheme);
  const std::u32string_view host = rest.substr(0, rest.find_first_of(U"#/?"));
  if (host.empty() || host.front() == U'-') return false;
  return std::all_of(chars.begin(), chars.end(), is_url_char);
}

}  // namespace brisklane::terminal
