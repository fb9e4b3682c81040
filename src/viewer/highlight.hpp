#pragma once
// Colouring a document by its syntax: spans that name a palette slot of the
// current theme, so a theme change recolours without highlighting again.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/document.hpp"
#include "viewer/syntax/grammar.hpp"

namespace brisklane::viewer {

struct HighlightSpan {
  std::size_t start = 0;  // byte offsets in the display line; start < end
  std::size_t end = 0;
  std::uint8_t slot = 0;  // code colour 0..9 of the theme's palette
  bool bold = false;
  bool italic = false;
  bool operator==(const HighlightSpan&) const = default;
};

using Highlighting = std::vector<std::vector<HighlightSpan>>;

// Limits past which a document is not coloured.
inline constexpr std::uint64_t kHighlightMaxBytes = 2'097'152;
inline constexpr std::size_t kHighlightMaxLines = 50'000;

struct ThemeStyle {
  std::uint8_t slot = 0;
  bool bold = false;
  bool italic = false;
};

// The viewer theme: rows of scope selectors, each with a slot and a style.
// The innermost scope of a stack that some selector matches decides; among
// the selectors that match it (it equals them or they are a dotted prefix of
// it) the longest wins.
class ViewerTheme {
 public:
  struct Row {
    std::vector<std::string> selectors;
    ThemeStyle style;
  };
  explicit ViewerTheme(std::vector<Row> rows) : rows_(std::move(rows)) {}
  const std::vector<Row>& rows() const { return rows_; }
  // The style of one scope, when some row matches it.
  std::optional<ThemeStyle> match(std::string_view scope) const;

 private:
  std::vector<Row> rows_;
};

ViewerTheme build_viewer_theme();
const ViewerTheme& viewer_theme();  // built once, on first use

// Spans of each display line by `grammar`; none when a line fails.
std::optional<Highlighting> highlight_lines(const syntax::Grammar& grammar,
                                            const std::vector<std::string>& display_lines);

// Spans of the document's display lines; none when it is over the limits,
// has no syntax, or a line fails.
std::optional<Highlighting> highlight_document(const ViewerDocument& document);
// The same with a grammar chosen by the caller.
std::optional<Highlighting> highlight_document(const ViewerDocument& document,
                                               const syntax::Grammar& grammar);

}  // namespace brisklane::viewer
