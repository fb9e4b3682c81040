// Find-bar search over the grid: literal matching, case rules, walking
// through occurrences with wrap-around, and scrolling the match into view.

#include "terminal/search.hpp"

#include <gtest/gtest.h>

#include "session_test_util.hpp"

namespace brisklane::terminal {
namespace {

using testing::offline_session;
using testing::OfflineFeeder;

TEST(SearchQuery, EscapesAsciiPunctuationOnly) {
  EXPECT_EQ(escape_search_query("a.b"), "a\\.b");
  EXPECT_EQ(escape_search_query("x\\y (z)"), "x\\\\y \\(z\\)");
  EXPECT_EQ(escape_search_query("~`{}|@[]^_"), "\\~\\`\\{\\}\\|\\@\\[\\]\\^\\_");
  EXPECT_EQ(escape_search_query("\xC3\xA9t\xC3\xA9 9"), "\xC3\xA9t\xC3\xA9 9");
  EXPECT_FALSE(search_is_case_sensitive("error"));
  EXPECT_TRUE(search_is_case_sensitive("Error"));
  EXPECT_TRUE(search_is_case_sensitive("\xC3\x89t\xC3\xA9"));  // É
}

struct Found {
  bool ok;
  std::optional<std::string> text;
  vt::Point start;
};

Found step(TerminalSession& s, std::string_view query, bool backward) {
  Found f{search_grid(s, query, backward), selection_text(s), {}};
  if (auto r = s.term->lock()->selection_range()) f.start = r->start;
  return f;
}

TEST(Search, MatchesLiterallyWithCaseRules) {
  TerminalSession s = offline_session(40, 6);
  OfflineFeeder feed(s);
  feed("axb a.b c\\d\r\nerror Error ERROR\r\n");
  struct Case {
    const char* query;
    std::vector<std::string> texts;  // successive forward matches from the top
  } cases[] = {
      {"a.b", {"a.b", "a.b"}},
      {"c\\d", {"c\\d"}},
      {"error", {"error", "Error", "ERROR", "error"}},
      {"Error", {"Error", "Error"}},
  };
  for (const auto& c : cases) {
    s.term->lock()->clear_selection();
    selection_start(s, 0, 0, vt::Side::Left);  // origin: just after the top-left cell
    s.term->lock()->clear_selection();
    for (const auto& expected : c.texts) {
      auto f = step(s, c.query, false);
      ASSERT_TRUE(f.ok) << c.query;
      EXPECT_EQ(f.text, expected) << c.query;
    }
  }
}

TEST(Search, WalksForwardWithWrapAndBackwardFromTheFirst) {
  TerminalSession s = offline_session(20, 4, 100);
  OfflineFeeder feed(s);
  feed("one hit\r\nhit two\r\nx\r\nhit three\r\n");
  s.term->lock()->clear_selection();
  // Without a selection, the search starts at the cursor (the last line):
  // forward wraps to the first occurrence in the scrollback.
  auto first = step(s, "hit", false);
  ASSERT_TRUE(first.ok);
  EXPECT_EQ(first.start, (vt::Point{s.term->lock()->topmost_line(), 4}));
  auto second = step(s, "hit", false);
  auto third = step(s, "hit", false);
  auto again = step(s, "hit", false);
  EXPECT_LT(first.start, second.start);
  EXPECT_LT(second.start, third.start);
  EXPECT_EQ(again.start, first.start);
  auto back = step(s, "hit", true);
  EXPECT_EQ(back.start, third.start);
}

TEST(Search, ScrollsTheMatchIntoView) {
  TerminalSession s = offline_session(20, 4, 100);
  OfflineFeeder feed(s);
  feed("target\r\n");
  for (int i = 0; i < 30; ++i) feed("filler\r\n");
  ASSERT_TRUE(search_grid(s, "target", true));
  {
    auto term = s.term->lock();
    // The match's line is the top row of the view.
    EXPECT_EQ(-term->display_offset(), term->selection_range()->start.line);
  }
  {
    auto term = s.term->lock();
    term->set_display_offset(term->history_size());
  }
  ASSERT_TRUE(search_grid(s, "filler", true));  // the last filler, below the view
  {
    auto term = s.term->lock();
    const int line = term->selection_range()->start.line;
    EXPECT_EQ(term->rows() - 1 - term->display_offset(), line);
  }
}

TEST(Search, EmptyQueryOrNoMatchChangesNothing) {
  TerminalSession s = offline_session(20, 4);
  OfflineFeeder feed(s);
  feed("abc");
  selection_start(s, 0, 0, vt::Side::Left);
  selection_update(s, 1, 0, vt::Side::Right);
  EXPECT_FALSE(search_grid(s, "", false));
  EXPECT_FALSE(search_grid(s, "zzz", false));
  EXPECT_EQ(selection_text(s), "ab");
}

}  // namespace
}  // namespace brisklane::terminal
