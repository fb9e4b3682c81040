#include "app/find/find.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../terminal/session_test_util.hpp"
#include "app/boot.hpp"
#include "app/panes/operations.hpp"
#include "app/update.hpp"
#include "terminal/operations.hpp"
#include "terminal/session.hpp"

namespace brisklane::app {
namespace {

using terminal::testing::bash_options;
using terminal::testing::EventLog;
using terminal::testing::grid_text;
using terminal::testing::wait_until;

const ShellProfile kBash{"Bash", "/bin/bash", {}, ProgramKind::Other};

// One tab whose pane runs a real bash that has printed found-1 .. found-3.
class FindBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pane = new_terminal_pane(app, app, kBash, std::nullopt, AgentKind::None);
    app.tabs.push_back(Tab{PaneGrid::single(pane), pane});
    auto started = terminal::spawn_session(bash_options(100, 24), log.sender());
    ASSERT_TRUE(started.ok());
    app.terminals.at(pane).session.emplace(std::move(started).value());
    ASSERT_TRUE(wait_until([&] { return terminal::waiting_at_prompt(session()); }));
    terminal::write_input(session(), "for i in 1 2 3; do echo \"found-$i\"; done\r");
    ASSERT_TRUE(wait_until([&] {
      const std::string g = grid_text(session());
      const std::size_t output = g.find("\nfound-3"), prompt = g.rfind("\n$");
      return output != std::string::npos && prompt != std::string::npos && prompt > output;
    })) << grid_text(session());
  }

  terminal::TerminalSession& session() { return *app.terminals.at(pane).session; }

  // The whole line that holds the start of the selection; empty without one.
  std::string selected_line() {
    auto term = session().term->lock();
    auto range = term->selection_range();
    if (!range) return {};
    std::string line = term->text_range(vt::Point{range->start.line, 0},
                                        vt::Point{range->start.line, term->columns() - 1});
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
  }

  // Types the query one edit at a time, as the bar's input does.
  std::uint64_t type(const std::string& query) {
    for (std::size_t n = 1; n <= query.size(); ++n)
      update(app, msg::FindQueryChanged{query.substr(0, n)});
    return app.find_bar->generation;
  }

  App app;
  EventLog log;
  std::uint64_t pane = 0;
};

TEST_F(FindBarTest, OnlyTheLastEditSearchesAndOnlyOnce) {
  app.find_bar = FindBar{};
  const std::uint64_t last = type("found-2");
  ASSERT_EQ(last, 7u);
  // The waits of older edits find a newer generation.
  update(app, msg::FindDebounced{last - 1});
  update(app, msg::FindDebounced{last - 6});
  EXPECT_FALSE(app.find_bar->searched);
  EXPECT_EQ(selected_line(), "");

  update(app, msg::FindDebounced{last});
  EXPECT_TRUE(app.find_bar->searched);
  EXPECT_EQ(app.find_bar->outcome, FindOutcome::Found);
  EXPECT_TRUE(app.find_bar->found);
  EXPECT_EQ(selected_line(), "found-2");
  // A second wait for the same edit does not search again (it would move on
  // to the command line above).
  update(app, msg::FindDebounced{last});
  EXPECT_EQ(selected_line(), "found-2");

  // The debounce job itself answers with its generation.
  Task task = update(app, msg::FindQueryChanged{"found-"});
  auto jobs = task.all<Task::Job>();
  ASSERT_EQ(jobs.size(), 1u);
  Message waited = jobs[0]->run();
  ASSERT_TRUE(std::holds_alternative<msg::FindDebounced>(waited));
  EXPECT_EQ(std::get<msg::FindDebounced>(waited).generation, app.find_bar->generation);
}

TEST_F(FindBarTest, NextAndPreviousWalkTheMatches) {
  app.find_bar = FindBar{};
  type("found-");
  // F3 before the debounced search ran: the first search, from the cursor
  // backwards, with the old selection dropped.
  update(app, msg::FindNext{true});
  EXPECT_TRUE(app.find_bar->searched);
  EXPECT_EQ(selected_line(), "found-3");
  update(app, msg::FindNext{true});
  EXPECT_EQ(selected_line(), "found-2");
  update(app, msg::FindNext{true});
  EXPECT_EQ(selected_line(), "found-1");
  // The typed command holds the text too.
  update(app, msg::FindNext{true});
  EXPECT_NE(selected_line().find("echo \"found-$i\""), std::string::npos) << selected_line();
  // Shift+F3 goes the other way.
  update(app, msg::FindNext{false});
  EXPECT_EQ(selected_line(), "found-1");
  update(app, msg::FindNext{false});
  EXPECT_EQ(selected_line(), "found-2");
  EXPECT_EQ(app.find_bar->outcome, FindOutcome::Found);

  // A new query starts from the cursor again.
  type("found-9");
  update(app, msg::FindDebounced{app.find_bar->generation});
  EXPECT_EQ(app.find_bar->outcome, FindOutcome::NotFound);
  EXPECT_FALSE(app.find_bar->found);
  EXPECT_TRUE(app.find_bar->searched);
  EXPECT_EQ(selected_line(), "") << "the first search drops the old selection";
}

TEST_F(FindBarTest, NoSearchWithoutQueryPaneOrSession) {
  EXPECT_EQ(find_in_focused_pane(app, "", true), FindOutcome::NoSearch);
  EXPECT_EQ(find_in_focused_pane(app, "found", true), FindOutcome::Found);

  // A closed bar ignores next and previous.
  terminal::TerminalSession& s = session();
  s.term->lock()->clear_selection();
  update(app, msg::FindNext{true});
  EXPECT_FALSE(app.find_bar);
  EXPECT_EQ(selected_line(), "");

  // An empty query searches nothing and keeps the selection.
  app.find_bar = FindBar{};
  update(app, msg::FindNext{true});
  EXPECT_EQ(app.find_bar->outcome, FindOutcome::NoSearch);
  EXPECT_TRUE(app.find_bar->searched);

  app.terminals.at(pane).session.reset();
  EXPECT_EQ(find_in_focused_pane(app, "found", true), FindOutcome::NoSearch);
  app.tabs.clear();
  EXPECT_EQ(find_in_focused_pane(app, "found", true), FindOutcome::NoSearch);
}

}  // namespace
}  // namespace brisklane::app
