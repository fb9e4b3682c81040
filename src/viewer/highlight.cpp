/*
 * Turns display lines into coloured spans: a tokenizer splits a line into tokens with scope
 * stacks, and the theme turns those stacks into a palette slot with bold or italic.
 * highlight_document checks the size limits, picks a grammar when the caller gave none, and hands
 * over to highlight_lines, which runs one tokenizer over the lines in document order. The theme is
 * a shared constant table; the tokenizer and the style cache live for a single call. A failure on
 * any line gives up the whole result.
 */
#include "viewer/highlight.hpp"

#include <unordered_map>

#include "base/utf8.hpp"
#include "viewer/syntax/tokenizer.hpp"
#include "viewer/syntax_set.hpp"

namespace brisklane::viewer {
namespace {

// Decodes one UTF-8 code point at `i`; a stray byte counts as itself.
char32_t next_code_point(std::string_view s, std::size_t& i) {
  auto c = static_cast<unsigned char>(s[i]);
  int n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
  // A sequence cut off by the end of the string falls back to one byte, which keeps the loop below
  // within bounds and still moves `i` forward.
  if (i + static_cast<std::size_t>(n) > s.size()) n = 1;
  // Keeps the payload bits of the lead byte; the loop then adds six bits per following byte. For
  // C3 A9, n is 2 and cp starts as 3, then (3 << 6) | 0x29 gives 0xE9.
  char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
  for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  i += static_cast<std::size_t>(n);
  return cp;
}

// True for an empty string as well.
bool blank(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    if (!base::is_unicode_space(next_code_point(s, i))) return false;
  }
  return true;
}

}  // namespace

std::optional<ThemeStyle> ViewerTheme::match(std::string_view scope) const {
  const Row* best = nullptr;
  std::size_t best_len = 0;
  for (const auto& row : rows_) {
    for (const auto& sel : row.selectors) {
      // Skips selectors that could not win before the costlier match. On equal length the earlier
      // row stays. For "keyword.operator.assignment", "keyword" (7) is taken first and
      // "keyword.operator" (16) then replaces it, giving slot 5.
      if (sel.size() <= best_len && best) continue;
      if (syntax::scope_matches(scope, sel)) {
        best = &row;
        best_len = sel.size();
      }
    }
  }
  if (!best) return std::nullopt;
  return best->style;
}

ViewerTheme build_viewer_theme() {
  struct Raw {
    const char* selector;
    std::uint8_t slot;
    bool bold;
    bool italic;
  };
  static constexpr Raw table[] = {
      {"comment, punctuation.definition.comment", 1, false, true},
      {"string, string.quoted, punctuation.definition.string", 2, false, false},
      {"constant.numeric, constant.language, constant.character", 3, false, false},
      {"constant.other, variable.other.constant", 3, false, false},
      {"keyword, storage, storage.type, storage.modifier", 4, false, false},
      {"keyword.operator", 5, false, false},
      {"entity.name.function, support.function, meta.function-call", 6, false, false},
      {"entity.name.type, entity.name.class, support.type, support.class", 7, false, false},
      {"entity.name.tag", 8, false, false},
      {"entity.other.attribute-name", 3, false, false},
      {"variable.parameter", 9, false, false},
      {"entity.name.namespace, entity.name.module", 7, false, false},
      {"markup.heading", 6, true, false},
      {"markup.bold", 0, true, false},
      {"markup.italic", 0, false, true},
      {"markup.inserted", 2, false, false},
      {"markup.deleted", 8, false, false},
      {"invalid", 8, false, false},
  };
  std::vector<ViewerTheme::Row> rows;
  for (const auto& r : table) {
    ViewerTheme::Row row;
    std::string_view rest = r.selector;
    while (!rest.empty()) {
      auto comma = rest.find(',');
      // On the last selector `comma` is npos, so substr takes the remainder and `rest` becomes
      // empty, which ends the loop.
      std::string_view one = rest.substr(0, comma);
      while (!one.empty() && one.front() == ' ') one.remove_prefix(1);
      while (!one.empty() && one.back() == ' ') one.remove_suffix(1);
      if (!one.empty()) row.selectors.emplace_back(one);
      rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    row.style = {r.slot, r.bold, r.italic};
    rows.push_back(std::move(row));
  }
  return ViewerTheme(std::move(rows));
}

const ViewerTheme& viewer_theme() {
  static const ViewerTheme theme = build_viewer_theme();
  return theme;
}

std::optional<Highlighting> highlight_lines(const syntax::Grammar& grammar,
                                            const std::vector<std::string>& display_lines) {
  const ViewerTheme& theme = viewer_theme();
  syntax::Tokenizer tokenizer(grammar);
  // Styles cached by node address, so the climb through the parents runs once per distinct node in
  // this call. A node without a match is cached too, with the default slot 0.
  std::unordered_map<const syntax::ScopeNode*, ThemeStyle> styles;
  auto style_of = [&](const syntax::ScopeNode* node) {
    auto it = styles.find(node);
    if (it != styles.end()) return it->second;
    ThemeStyle s;
    for (const syntax::ScopeNode* n = node; n; n = n->parent) {
      if (auto m = theme.match(n->scope)) {
        s = *m;
        break;
      }
    }
    styles.emplace(node, s);
    return s;
  };

  Highlighting out;
  out.reserve(display_lines.size());
  std::vector<syntax::Token> tokens;
  for (const auto& line : display_lines) {
    if (!tokenizer.tokenize_line(line, tokens).ok()) return std::nullopt;
    std::vector<HighlightSpan> spans;
    for (const auto& t : tokens) {
      const auto start = static_cast<std::size_t>(t.start);
      // Clamped to the line's text. With a line of 5 bytes, a token 3..6 becomes 3..5, and a token
      // 5..6 becomes empty and is dropped below.
      const auto end = std::min(static_cast<std::size_t>(t.end), line.size());
      if (end <= start) continue;
      if (blank(std::string_view(line).substr(start, end - start))) continue;
      ThemeStyle s = style_of(t.scopes);
      spans.push_back({start, end, s.slot <= 9 ? s.slot : std::uint8_t{0}, s.bold, s.italic});
    }
    // Pushed even when empty, so that index i of the result belongs to display line i.
    out.push_back(std::move(spans));
  }
  return out;
}

namespace {
// Both limits are inclusive: a document of exactly kHighlightMaxBytes is still coloured.
bool within_limits(const ViewerDocument& d) {
  return d.size <= kHighlightMaxBytes && d.lines.size() <= kHighlightMaxLines;
}
}  // namespace

std::optional<Highlighting> highlight_document(const ViewerDocument& document,
                                               const syntax::Grammar& grammar) {
  if (!within_limits(document)) return std::nullopt;
  return highlight_lines(grammar, document.display_lines);
}

std::optional<Highlighting> highlight_document(const ViewerDocument& document) {
  // Checked before the syntax lookup, so an oversized document costs no grammar.
  if (!within_limits(document)) return std::nullopt;
  std::optional<std::string_view> first;
  if (!document.lines.empty()) first = document.lines.front();
  const Syntax* syntax = syntax_for_path(document.path, first);
  if (!syntax) return std::nullopt;
  const syntax::Grammar* grammar = syntax_set().grammar(*syntax);
  if (!grammar) return std::nullopt;
  return highlight_lines(*grammar, document.display_lines);
}

}  // namespace brisklane::viewer
