/*
 * Checks the helpers that turn labels, folders, pasted text and agent reports into the short
 * strings and styled runs the views show. Each test feeds plain values to one function and
 * compares the result, with no window or application state. Shortening works on whole characters
 * and counts the ellipsis towards the limit; titles keep their start, while labels and folders
 * keep their end. The cases sit on both sides of each limit, so changing a limit means changing
 * the strings here as well.
 */
#include "app/style/view_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brisklane::app {
namespace {

// Repeats a whole string rather than a byte, so multi-byte letters stay intact and n is the number
// of characters when s is one character.
std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(ViewText, TitlesShortenAtTwentyEightCharacters) {
  EXPECT_EQ(shorten_label(""), "");
  EXPECT_EQ(shorten_label("bash"), "bash");
  EXPECT_EQ(shorten_label(repeat("a", 28)), repeat("a", 28));
  // The ellipsis takes one of the 28 places, which leaves 27 letters.
  EXPECT_EQ(shorten_label(repeat("a", 29)), repeat("a", 27) + "…");
  // Characters, not bytes: 29 two-byte letters keep 27 whole letters.
  EXPECT_EQ(shorten_label(repeat("é", 28)), repeat("é", 28));
  EXPECT_EQ(shorten_label(repeat("é", 29)), repeat("é", 27) + "…");
  EXPECT_EQ(shorten_label(repeat("日", 40)), repeat("日", 27) + "…");
}

// Labels keep their end: "…" and the last limit − 1 characters. A limit of
// 0 gives nothing rather than reaching before the text's start.
TEST(ViewText, TruncateLabelKeepsTheEnd) {
  const std::string path = "C:/work/project";  // 15 characters
  struct Case {
    std::string text;
    std::size_t limit;
    std::string want;
  };
  // This takes 40 × 2 + 30 × 3 = 170 bytes. Limit 68 keeps 67 characters, the 30 wide ones and 37
  // before them, so counting bytes would cut elsewhere.
  const std::string wide = repeat("\u00e9", 40) + repeat("\u2603", 30);  // 70 characters
  const std::vector<Case> cases = {
      {path, 0, ""},
      {path, 1, "\u2026"},
      {path, 10, "\u2026k/project"},
      {path, 15, path},
      {path, 16, path},
      {"", 0, ""},
      {"", 1, ""},
      {"ab", 1, "\u2026"},
      {wide, 68, "\u2026" + repeat("\u00e9", 37) + repeat("\u2603", 30)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(truncate_label(c.text, c.limit), c.want) << c.text << " " << c.limit;
}

TEST(ViewText, FolderUnderHomeByComponent) {
  const std::filesystem::path home = "/home/user";
  struct Case {
    const char* folder;
    std::string shown;
  } cases[] = {
      {"/home/user", "~"},
      {"/home/user/", "~"},
      {"/home/user/src/app", "~/src/app"},
      {"/home/user2", "/home/user2"},  // a sibling, not below home
      {"/tmp", "/tmp"},
  };
  for (const auto& c : cases) EXPECT_EQ(folder_text(c.folder, home), c.shown) << c.folder;
  // Without a home folder, or with an empty one, there is nothing to shorten against and the path
  // stays as it is.
  EXPECT_EQ(folder_text("/home/user/x", std::nullopt), "/home/user/x");
  EXPECT_EQ(folder_text("/home/user/x", std::filesystem::path()), "/home/user/x");
}

TEST(ViewText, FolderTextKeepsTheLastFortySevenCharacters) {
  const std::string exact = "/" + repeat("d", 47);  // 48 characters
  EXPECT_EQ(folder_text(exact, std::nullopt), exact);
  const std::string longer = "/" + repeat("d", 47) + "é";  // 49 characters
  // At 49 characters the text is one over: the ellipsis and the last 47, here 46 d and the é, make
  // 48 again.
  EXPECT_EQ(folder_text(longer, std::nullopt), "…" + repeat("d", 46) + "é");
}

TEST(ViewText, PasteLinesCountEveryKindOfLineBreak) {
  struct Case {
    const char* text;
    std::size_t lines;
  } cases[] = {
      {"a", 1},        {"a\nb\n\n", 2}, {"a\r\nb", 2}, {"a\rb\rc", 3},
      {"\r\n\n\r", 0}, {"", 0},         {"a\n\nb", 3}, {"a\r\n\r\nb\r\n", 3},
  };
  // A carriage return with its line feed is one break. Blank lines in the middle count, those at
  // the end don't, so breaks alone give 0.
  for (const auto& c : cases) EXPECT_EQ(paste_line_count(c.text), c.lines) << c.text;
}

TEST(ViewText, MenuTitleWidths) {
  // The widths grow by 7.5 a letter on a base of 22: four letters give 30 + 22 = 52.
  EXPECT_FLOAT_EQ(menu_title_width("File"), 52);
  EXPECT_FLOAT_EQ(menu_title_width("Terminal"), 82);
  EXPECT_FLOAT_EQ(menu_title_width("AI"), 37);
  EXPECT_FLOAT_EQ(menu_title_width("Git"), 44.5f);
}

TEST(ViewText, MarkedRunsByCharacterIndex) {
  struct Case {
    std::string text;
    std::vector<std::uint32_t> positions;
    std::vector<TextRun> runs;
  };
  // Positions may come unsorted, and neighbours merge into one run. An index past the end is
  // ignored, and empty text gives no runs at all.
  const std::vector<Case> cases = {
      {"", {0}, {}},
      {"abc", {}, {{"abc", false}}},
      {"abc", {2, 0, 1}, {{"abc", true}}},
      {"Split Right", {0, 6}, {{"S", true}, {"plit ", false}, {"R", true}, {"ight", false}}},
      // Positions count characters: "é" is two bytes but one index.
      {"café bar", {3, 5}, {{"caf", false}, {"é", true}, {" ", false}, {"b", true}, {"ar", false}}},
      {"ab", {7}, {{"ab", false}}},
  };
  for (const Case& c : cases) EXPECT_EQ(marked_runs(c.text, c.positions), c.runs) << c.text;
}

TEST(ViewText, TabStatusWordFollowsTheMostUrgentReportThenTheBell) {
  using terminal::StatusState;
  auto st = [](StatusState state, std::optional<std::uint8_t> progress = std::nullopt) {
    terminal::AgentStatus s;
    s.state = state;
    s.progress = progress;
    return s;
  };
  using W = std::optional<StatusWord>;
  // Blocked outranks done in either order. The bell gives way to failed and done, but wins over
  // working and idle. Between two working reports the later one decides, even if it has no
  // percentage and the earlier one does.
  const struct {
    std::vector<terminal::AgentStatus> summaries;
    bool bell;
    W word;
  } cases[] = {
      {{}, false, std::nullopt},
      {{}, true, StatusWord{"bell", UiSlot::Yellow}},
      {{st(StatusState::Done), st(StatusState::Blocked)},
       false,
       StatusWord{"needs you", UiSlot::Yellow}},
      {{st(StatusState::Blocked), st(StatusState::Done)},
       false,
       StatusWord{"needs you", UiSlot::Yellow}},
      {{st(StatusState::Error)}, true, StatusWord{"failed", UiSlot::Red}},
      {{st(StatusState::Done)}, true, StatusWord{"done", UiSlot::Green}},
      {{st(StatusState::Working)}, true, StatusWord{"bell", UiSlot::Yellow}},
      // Equals: the later pane's report counts.
      {{st(StatusState::Working, 40), st(StatusState::Working, 70)},
       false,
       StatusWord{"70%", UiSlot::Accent}},
      {{st(StatusState::Working, 70), st(StatusState::Working)},
       false,
       StatusWord{"working", UiSlot::Accent}},
      {{st(StatusState::Idle)}, false, std::nullopt},
      {{st(StatusState::Idle)}, true, StatusWord{"bell", UiSlot::Yellow}},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(tab_status_word(cases[i].summaries, cases[i].bell), cases[i].word) << "case " << i;
}

}  // namespace
}  // namespace brisklane::app
