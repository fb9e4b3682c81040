/*
 * Counts, cuts and splits UTF-8 text by character, and picks the short texts built on that.
 * Counting, offset lookup and run splitting each repeat one stepping rule: a byte, then up to
 * three continuation bytes. The three loops must agree, because a count from one serves as a
 * position in another.
 */
#include "app/style/view_text.hpp"

#include <algorithm>
#include <cstdlib>

#include "fs/path_equal.hpp"

namespace brisklane::app {
namespace {

bool is_continuation(unsigned char c) {
  // Continuation bytes have the top bits 10, so 0x80 to 0xBF; "…" is E2 80 A6, one lead and two of
  // these.
  return (c & 0xC0) == 0x80;
}

// Byte offset where character `n` starts (or the size).
std::size_t offset_of_char(std::string_view s, std::size_t n) {
  std::size_t i = 0;
  std::size_t seen = 0;
  while (i < s.size()) {
    if (seen == n) return i;
    ++i;
    // A lead byte takes at most three continuation bytes with it.
    for (int k = 0; k < 3 && i < s.size() && is_continuation(static_cast<unsigned char>(s[i])); ++k)
      ++i;
    ++seen;
  }
  // An `n` past the end lands here, which keeps the callers' `substr` in range.
  return s.size();
}

}  // namespace

std::size_t char_count(std::string_view s) {
  std::size_t n = 0;
  std::size_t i = 0;
  while (i < s.size()) {
    ++i;
    for (int k = 0; k < 3 && i < s.size() && is_continuation(static_cast<unsigned char>(s[i])); ++k)
      ++i;
    ++n;
  }
  return n;
}

std::string first_chars(std::string_view s, std::size_t n) {
  return std::string(s.substr(0, offset_of_char(s, n)));
}

std::string last_chars(std::string_view s, std::size_t n) {
  const std::size_t total = char_count(s);
  // Also keeps `total - n` from wrapping below zero.
  if (n >= total) return std::string(s);
  return std::string(s.substr(offset_of_char(s, total - n)));
}

std::string shorten_label(std::string_view title) {
  // 28 characters pass whole; 29 become 27 plus the ellipsis, 28 again.
  if (char_count(title) <= 28) return std::string(title);
  return first_chars(title, 27) + "…";
}

std::optional<StatusWord> tab_status_word(const std::vector<terminal::AgentStatus>& summaries,
                                          bool bell) {
  using terminal::StatusState;
  const terminal::AgentStatus* summary = nullptr;
  // Urgency is the numeric order of StatusState, so reordering its enumerators changes which pane
  // wins; `>=` lets the later equal one replace the earlier.
  for (const auto& s : summaries)
    if (!summary || s.state >= summary->state) summary = &s;
  if (!summary) return bell ? std::optional(StatusWord{"bell", UiSlot::Yellow}) : std::nullopt;
  switch (summary->state) {
    case StatusState::Blocked:
      return StatusWord{"needs you", UiSlot::Yellow};
    case StatusState::Error:
      return StatusWord{"failed", UiSlot::Red};
    case StatusState::Done:
      return StatusWord{"done", UiSlot::Green};
    default:
      break;
  }
  // The bell outranks a working program but not the three states returned above.
  if (bell) return StatusWord{"bell", UiSlot::Yellow};
  if (summary->state == StatusState::Working) {
    if (summary->progress)
      return StatusWord{std::to_string(*summary->progress) + "%", UiSlot::Accent};
    return StatusWord{"working", UiSlot::Accent};
  }
  return std::nullopt;
}

std::string truncate_label(std::string_view text, std::size_t max) {
  // Without this, `max - 1` would wrap to a huge count.
  if (max == 0) return {};
  if (char_count(text) <= max) return std::string(text);
  return "…" + last_chars(text, max - 1);
}

std::string folder_text(const std::filesystem::path& folder,
                        const std::optional<std::filesystem::path>& home) {
  std::string text;
  if (home && !home->empty() && fs::path_starts_with(folder, *home)) {
    const std::filesystem::path rest = folder.lexically_relative(*home);
    // A folder equal to the home gives ".", shown as "~" and not "~/.".
    if (rest.empty() || rest == ".")
      text = "~";
    else
      text = "~/" + rest.generic_string();
  } else {
    text = folder.string();
  }
  // The cut drops the front, so the innermost folder stays visible.
  return truncate_label(text, 48);
}

std::optional<std::filesystem::path> home_folder() {
  const char* h = std::getenv("HOME");
  if (!h || !*h) return std::nullopt;
  return std::filesystem::path(h);
}

std::size_t paste_line_count(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  if (text.empty()) return 0;
  std::size_t breaks = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++breaks;
    } else if (text[i] == '\r') {
      ++breaks;
      // Skips the LF of a CR LF pair so it counts once: a, CR LF, b, CR, c has two breaks, three
      // lines.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
  }
  return breaks + 1;
}

float menu_title_width(std::string_view name) {
  return static_cast<float>(char_count(name)) * 7.5f + 22.0f;
}

std::vector<TextRun> marked_runs(std::string_view text,
                                 const std::vector<std::uint32_t>& positions) {
  std::vector<TextRun> runs;
  std::size_t i = 0;
  std::uint32_t index = 0;
  while (i < text.size()) {
    const std::size_t start = i;
    ++i;
    for (int k = 0;
         k < 3 && i < text.size() && is_continuation(static_cast<unsigned char>(text[i])); ++k)
      ++i;
    // A linear search, so `positions` may be unsorted or hold duplicates, and indexes past the end
    // match nothing.
    const bool marked = std::find(positions.begin(), positions.end(), index) != positions.end();
    ++index;
    // A run opens only when the mark flips: "abcd" with positions 1 and 2 gives "a", marked "bc",
    // "d".
    if (runs.empty() || runs.back().marked != marked) runs.push_back({{}, marked});
    runs.back().text.append(text.substr(start, i - start));
  }
  return runs;
}

}  // namespace brisklane::app
