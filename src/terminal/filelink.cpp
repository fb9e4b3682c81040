/*
 * Finds file references in a row of terminal text and maps a grid column back to the link drawn
 * there. A collector makes two passes, one for quoted traceback paths and one for delimited
 * tokens; both append to one list in which an earlier entry blocks a later one that overlaps it.
 * Candidates are cut out by punctuation and number rules, then judged by looks_like_file_path,
 * which asks for more when no line number came along. The column lookup rebuilds the row as text
 * and tries a URL before a file.
 */
#include "terminal/filelink.hpp"

#include <algorithm>
#include <array>

#include "terminal/url.hpp"

namespace brisklane::terminal {
namespace {

using namespace link_chars;
using Text = std::u32string_view;

constexpr std::size_t npos = Text::npos;

bool ascii_iequals(Text a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(static_cast<char32_t>(static_cast<unsigned char>(b[i])))) {
      return false;
    }
  }
  return true;
}

bool is_separator(char32_t c) {
  return c == U'/' || c == U'\\';
}

// CON, PRN, AUX, NUL, COM0-9 and LPT0-9, ignoring ASCII case.
bool is_reserved_device_name(Text stem) {
  static constexpr std::array<std::string_view, 4> kNames = {"CON", "PRN", "AUX", "NUL"};
  for (auto name : kNames) {
    if (ascii_iequals(stem, name)) return true;
  }
  if (stem.size() == 4 && is_ascii_digit(stem[3])) {
    const Text prefix = stem.substr(0, 3);
    return ascii_iequals(prefix, "COM") || ascii_iequals(prefix, "LPT");
  }
  return false;
}

// Top-level domains and host words that a bare name.ext usually is instead
// of a file.
bool is_domain_word(Text ext) {
  static constexpr std::array<std::string_view, 15> kWords = {
      "io",  "nl",  "de",  "be",  "uk",    "eu",       "com",      "org",
      "net", "dev", "app", "lan", "local", "internal", "localhost"};
  return std::any_of(kWords.begin(), kWords.end(),
                     [&](std::string_view w) { return ascii_iequals(ext, w); });
}

// Accepts 1 to 10 ASCII letters or digits beginning with a letter: "mp3" passes, the "5" of "1.5"
// does not. Domain words count only against a bare name, so "src/example.com" passes and
// "example.com" does not.
bool good_extension(Text ext, bool separated) {
  if (ext.empty() || ext.size() > 10 || !is_ascii_alpha(ext.front())) return false;
  for (char32_t c : ext) {
    if (!is_ascii_alpha(c) && !is_ascii_digit(c)) return false;
  }
  return separated || !is_domain_word(ext);
}

bool colon_allowed(Text path, PathStyle style) {
  const std::size_t first = path.find(U':');
  if (first == npos) return true;
  if (style != PathStyle::Windows) return false;
  // Only a drive prefix: a letter, one colon, a separator.
  return first == 1 && is_ascii_alpha(path[0]) && path.size() > 2 && is_separator(path[2]) &&
         path.find(U':', 2) == npos;
}

// Colons, commas and brackets do not end a token, because token() needs them to read a.c(12,5) and
// a.c:12:5.
bool is_token_delimiter(char32_t c) {
  if (is_unicode_space(c) || is_control(c)) return true;
  switch (c) {
    case U'"':
    case U'\'':
    case U'<':
    case U'>':
    case U'`':
    case U'|':
      return true;
    default:
      return false;
  }
}

// "N" or "N,M" of location numbers; column 0 when there is none.
struct Location {
  std::uint32_t line = 0;
  std::uint32_t column = 0;
};
// "12" gives {12, 0} and "12,5" gives {12, 5}; "1,2,3" is refused because "2,3" is no number.
// Column 0 can stand for none, as parse_location_number never returns 0.
std::optional<Location> line_and_column(Text t) {
  const std::size_t comma = t.find(U',');
  if (comma == npos) {
    if (auto n = parse_location_number(t)) return Location{*n, 0};
    return std::nullopt;
  }
  auto line = parse_location_number(t.substr(0, comma));
  auto column = parse_location_number(t.substr(comma + 1));
  if (line && column) return Location{*line, *column};
  return std::nullopt;
}

class LinkCollector {
 public:
  LinkCollector(Text text, PathStyle style) : text_(text), style_(style) {}

  void tracebacks() {
    static constexpr Text kOpen = U"File \"";
    static constexpr Text kLine = U"\", line ";
    std::size_t from = 0;
    while (true) {
      const std::size_t found = text_.find(kOpen, from);
      if (found == npos) return;
      const std::size_t path_start = found + kOpen.size();
      const std::size_t close = text_.find(U'"', path_start);
      if (close == npos) return;
      if (text_.substr(close).starts_with(kLine)) {
        const std::size_t digits = close + kLine.size();
        std::size_t digits_end = digits;
        while (digits_end < text_.size() && is_ascii_digit(text_[digits_end])) ++digits_end;
        const auto line = parse_location_number(text_.substr(digits, digits_end - digits));
        const Text path = text_.substr(path_start, close - path_start);
        if (line && looks_like_file_path(path, true, style_)) {
          add(path_start, close, line, std::nullopt);
        }
      }
      from = path_start;
    }
  }

  void tokens() {
    std::size_t i = 0;
    while (i < text_.size()) {
      if (is_token_delimiter(text_[i])) {
        ++i;
        continue;
      }
      std::size_t end = i;
      while (end < text_.size() && !is_token_delimiter(text_[end])) ++end;
      token(i, end);
      i = end;
    }
  }

  // Moves the list out, so the collector is spent afterwards. Sorting is needed because traceback
  // links were appended ahead of token links that may stand before them in the row.
  std::vector<FileLink> take() && {
    std::stable_sort(links_.begin(), links_.end(),
                     [](const FileLink& a, const FileLink& b) { return a.start < b.start; });
    return std::move(links_);
  }

 private:
  Text slice(std::size_t a, std::size_t b) const { return text_.substr(a, b - a); }

  void add(std::size_t start, std::size_t end, std::optional<std::uint32_t> line,
           std::optional<std::uint32_t> column) {
    for (const auto& l : links_) {
      // Spans are half-open: [0,4) and [4,8) touch without overlapping.
      if (start < l.end && l.start < end) return;
    }
    links_.push_back(FileLink{encode(slice(start, end)), line, column, start, end});
  }

  // Records slice(a, b) as a located reference when it passes as a path.
  void add_located(std::size_t a, std::size_t b, std::uint32_t line,
                   std::optional<std::uint32_t> column) {
    if (looks_like_file_path(slice(a, b), true, style_)) add(a, b, line, column);
  }

  // Strips surrounding punctuation, then tries path(line,column), path:first-last,
  // path:line:column, path:line and finally a plain path. Once a location form matches, the token
  // is finished even if add_located refuses the path.
  void token(std::size_t a, std::size_t b) {
    while (a < b && (text_[a] == U'(' || text_[a] == U'[' || text_[a] == U'{')) ++a;
    if (a == b) return;
    auto trim_end = [&](std::u32string_view chars) {
      while (b > a && chars.find(text_[b - 1]) != npos) --b;
    };
    // Also drops the colon that compilers put after a location, as in "a.c:12:". The closing
    // parenthesis is not in the set, since the next step needs it to recognise path(12,5).
    trim_end(U",.:;]}");
    if (slice(a, b).find(U"://") != npos) return;

    bool inner_only = false;
    if (b > a && text_[b - 1] == U')') {
      const std::size_t open = slice(a, b - 1).rfind(U'(');
      if (open != npos) {
        const std::size_t p = a + open;
        if (auto loc = line_and_column(slice(p + 1, b - 1))) {
          add_located(a, p, loc->line,
                      loc->column ? std::optional<std::uint32_t>(loc->column) : std::nullopt);
          return;
        }
        // foo(bar): only the text inside can be a reference.
        a = p + 1;
        b = b - 1;
        // Text taken out of parentheses may still be a range such as a.c:10-20 or a plain path,
        // but a single :N suffix is not read as a line there.
        inner_only = true;
      } else {
        // The parenthesis shielded what stood before it from the first trim, so "a.c:12:)" needs a
        // second one.
        --b;
        trim_end(U",.:;");
      }
    }

    const Text tok = slice(a, b);
    const std::size_t last_colon = tok.rfind(U':');
    if (last_colon != npos) {
      // path:10-20
      const Text after = tok.substr(last_colon + 1);
      const std::size_t dash = after.find(U'-');
      if (dash != npos) {
        auto first = parse_location_number(after.substr(0, dash));
        auto second = parse_location_number(after.substr(dash + 1));
        if (first && second) {
          add_located(a, a + last_colon, *first, std::nullopt);
          return;
        }
      }
      // path:line:column or path:line
      if (!inner_only) {
        if (auto last = parse_location_number(after)) {
          const std::size_t earlier = last_colon == 0 ? npos : tok.rfind(U':', last_colon - 1);
          if (earlier != npos && earlier != 0) {
            if (auto middle =
                    parse_location_number(tok.substr(earlier + 1, last_colon - earlier - 1))) {
              add_located(a, a + earlier, *middle, *last);
              return;
            }
          }
          add_located(a, a + last_colon, *last, std::nullopt);
          return;
        }
      }
    }
    if (looks_like_file_path(tok, false, style_)) add(a, b, std::nullopt, std::nullopt);
  }

  Text text_;
  PathStyle style_;
  std::vector<FileLink> links_;
};

}  // namespace

std::optional<std::uint32_t> parse_location_number(std::u32string_view text) {
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char32_t c : text) {
    if (!is_ascii_digit(c)) return std::nullopt;
    // Clamping to one above the limit keeps the multiplication from overflowing however many
    // digits follow, and a clamped value cannot fall back into range. "007" gives 7; "0" and
    // "10000001" are refused.
    value = std::min<std::uint64_t>(value * 10 + (c - U'0'), std::uint64_t{kMaxLocationNumber} + 1);
  }
  if (value < 1 || value > kMaxLocationNumber) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

std::optional<std::uint32_t> parse_location_number(std::string_view text) {
  return parse_location_number(decode(text));
}

// With a location, either a separator or a good extension is enough: "src/Makefile" and "main.rs"
// pass, "Makefile" does not. Without one both are needed: "src/main.rs" passes, "main.rs" does
// not.
bool looks_like_file_path(std::u32string_view path, bool located, PathStyle style) {
  if (path.empty() || path.size() > kMaxLinkPathLength || path.front() == U'-') return false;
  if (std::any_of(path.begin(), path.end(), is_control)) return false;
  if (!colon_allowed(path, style)) return false;

  const std::size_t last_sep = path.find_last_of(U"/\\");
  const Text name = last_sep == npos ? path : path.substr(last_sep + 1);
  // The stem ends at the first dot, so "nul.tar.gz" is refused as well as "nul".
  if (style == PathStyle::Windows && is_reserved_device_name(name.substr(0, name.find(U'.')))) {
    return false;
  }
  const bool separated = last_sep != npos && !name.empty();
  const std::size_t dot = name.rfind(U'.');
  if (dot == npos) return located && separated;
  const bool good = good_extension(name.substr(dot + 1), separated);
  if (located) return good || separated;
  return separated && good;
}

bool looks_like_file_path(std::string_view path, bool located, PathStyle style) {
  return looks_like_file_path(decode(path), located, style);
}

std::vector<FileLink> find_file_links(std::u32string_view text, PathStyle style) {
  LinkCollector collector(text, style);
  collector.tracebacks();
  collector.tokens();
  return std::move(collector).take();
}

std::vector<FileLink> find_file_links(std::string_view utf8, PathStyle style) {
  return find_file_links(decode(utf8), style);
}

std::optional<FileLink> file_link_at(std::u32string_view text, std::size_t index, PathStyle style) {
  if (url_at(text, index)) return std::nullopt;
  for (auto& link : find_file_links(text, style)) {
    if (link.start <= index && index < link.end) return std::move(link);
  }
  return std::nullopt;
}

std::optional<LinkHit> link_at_column(std::span<const RowGlyph> row, std::uint32_t column,
                                      PathStyle style) {
  std::u32string text;
  text.reserve(row.size());
  std::optional<std::size_t> index;
  for (std::size_t i = 0; i < row.size(); ++i) {
    // One code point per glyph keeps text indices equal to row indices, which is what lets a
    // link's span be turned back into columns.
    text.push_back(row[i].ch);
    const std::uint32_t width = std::max<std::uint32_t>(row[i].width, 1);
    // The first comparison guards the unsigned subtraction. A glyph of width 2 at column 4 covers
    // columns 4 and 5.
    if (!index && column >= row[i].column && column - row[i].column < width) index = i;
  }
  if (!index) return std::nullopt;

  auto hit = [&](std::size_t start, std::size_t end) {
    LinkHit h;
    h.first_column = row[start].column;
    // The span must not be empty, as end - 1 picks its last glyph. A wide last glyph at column 8
    // gives an end_column of 10.
    h.end_column = row[end - 1].column + std::max<std::uint32_t>(row[end - 1].width, 1);
    return h;
  };
  if (auto url = url_at(text, *index)) {
    LinkHit h = hit(url->start, url->end);
    h.link = std::move(url->text);
    return h;
  }
  if (auto file = file_link_at(text, *index, style)) {
    LinkHit h = hit(file->start, file->end);
    h.link = std::move(*file);
    return h;
  }
  return std::nullopt;
}

}  // namespace brisklane::terminal
