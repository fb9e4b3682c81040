#pragma once
// The texts the workspace view formats: shortened titles and folders, the
// status bar's items, the paste line count. Pure functions of their inputs.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/style/theme.hpp"
#include "terminal/status.hpp"

namespace brisklane::app {

// Unicode characters of UTF-8 text (a stray byte counts as one).
std::size_t char_count(std::string_view s);
// The first / last `n` characters, never splitting a UTF-8 sequence.
std::string first_chars(std::string_view s, std::size_t n);
std::string last_chars(std::string_view s, std::size_t n);

// Titles of more than 28 characters become their first 27 and "…".
std::string shorten_label(std::string_view title);
// A tab title is shortened as any label.
inline std::string shorten_title(std::string_view title) {
  return shorten_label(title);
}
// Text of more than `max` characters becomes "…" and its last max − 1; a
// limit of 0 gives an empty text.
std::string truncate_label(std::string_view text, std::size_t max);

// The word a tab shows for its panes' program status summaries (in the
// grid's order; the most urgent counts, the later pane's among equals) and
// whether a bell rang in one of them; nothing when there is neither.
struct StatusWord {
  std::string text;
  UiSlot colour = UiSlot::Text;
  bool operator==(const StatusWord&) const = default;
};
std::optional<StatusWord> tab_status_word(const std::vector<terminal::AgentStatus>& summaries,
                                          bool bell);

// "s" unless the count is exactly 1.
inline std::string_view plural(std::size_t n) {
  return n == 1 ? "" : "s";
}

// The folder as the status bar shows it: under the home folder (compared by
// component) with "~" in front, at most 48 characters. An absent or empty
// home shows the full path.
std::string folder_text(const std::filesystem::path& folder,
                        const std::optional<std::filesystem::path>& home);
// The home folder from HOME; an empty value counts as unset.
std::optional<std::filesystem::path> home_folder();

// Lines a paste would run: trailing CR and LF removed, then line breaks
// (LF, CR LF or a lone CR) plus one; 0 for nothing left.
std::size_t paste_line_count(std::string_view text);

// Maximal runs of characters that are all marked or all unmarked, in
// order; a character is marked when its index (in characters, not bytes)
// is among `positions`. An empty text gives no runs.
struct TextRun {
  std::string text;
  bool marked = false;
  friend bool operator==(const TextRun&, const TextRun&) = default;
};
std::vector<TextRun> marked_runs(std::string_view text,
                                 const std::vector<std::uint32_t>& positions);

// The width of a menu title: 7.5 per character plus 22.
float menu_title_width(std::string_view name);

}  // namespace brisklane::app
