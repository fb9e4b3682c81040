// Mission Control's cards and the keys that go from a card to its terminal.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "../view_fixture.hpp"
#include "app/agents/actions.hpp"
#include "app/agents/mission.hpp"
#include "app/command_table.hpp"
#include "app/update.hpp"

namespace brisklane::app {
namespace {

using namespace std::chrono_literals;
using panes::PaneState;

msg::KeyEvent key(ui::NamedKey k) {
  msg::KeyEvent e;
  e.key = k;
  return e;
}

// Tab n (1-based) holds pane n; tabs 2.. run agents.
App agents_in_tabs(std::size_t tabs) {
  App app = testing::workspace(tabs);
  for (std::uint64_t id = 2; id <= tabs; ++id) {
    TerminalPane& p = app.terminals.at(id);
    p.agent = id % 2 ? AgentKind::Codex : AgentKind::Claude;
    p.start_folder = "/work/p" + std::to_string(id);
    p.awaiting_first_size = false;
  }
  return app;
}

TEST(MissionCards, StatesOfProcessesWithoutReports) {
  App app = agents_in_tabs(6);
  const auto now = std::chrono::steady_clock::now();
  TerminalPane& starting = app.terminals.at(2);
  starting.awaiting_first_size = true;
  starting.bell = true;
  TerminalPane& exited0 = app.terminals.at(3);
  exited0.state.state = PaneState::Exited{true, 0};
  exited0.started_at = now - 100s;
  exited0.exited_at = now - 40s;
  exited0.last_output_at = now - 50s;
  TerminalPane& exited3 = app.terminals.at(4);
  exited3.state.state = PaneState::Exited{true, 3};
  TerminalPane& failed = app.terminals.at(5);
  failed.state.state = PaneState::StartFailed{"no such file"};
  TerminalPane& bell = app.terminals.at(6);
  bell.bell = true;
  bell.started_at = now - 5s;

  const std::vector<MissionCard> cards = mission_cards(app, now);
  std::vector<std::pair<std::uint64_t, std::string>> got;
  for (const MissionCard& c : cards)
    got.emplace_back(c.pane_id, std::string(agents::agent_state_label(c.state)));
  // Failed (tab order), Bell, Starting, Exited.
  EXPECT_EQ(got, (std::vector<std::pair<std::uint64_t, std::string>>{
                     {4, "Failed"}, {5, "Failed"}, {6, "Bell"}, {2, "Starting"}, {3, "Exited"}}));
  for (const MissionCard& c : cards) {
    EXPECT_EQ(c.live, c.pane_id == 6) << c.pane_id;
    if (c.pane_id == 3) {
      EXPECT_EQ(c.run_time, 60s);
      EXPECT_EQ(c.output_age, 50s);
      EXPECT_EQ(*c.folder, "/work/p3");
    }
    if (c.pane_id == 5) {
      EXPECT_FALSE(c.run_time);
    }
  }
}

TEST(MissionCards, OnlyLocalAgentPanesWithAFolder) {
  App app = agents_in_tabs(4);
  app.terminals.at(2).profile.kind = ProgramKind::Remote;
  app.terminals.at(3).start_folder.reset();
  app.terminals.at(4).reported_folder = "/elsewhere";
  const auto cards = mission_cards(app, std::chrono::steady_clock::now());
  ASSERT_EQ(cards.size(), 1u);
  EXPECT_EQ(cards[0].pane_id, 4u);
  EXPECT_EQ(*cards[0].folder, "/elsewhere");
  EXPECT_EQ(cards[0].tab_index, 3u);
  EXPECT_FALSE(cards[0].focused);
  app.active_tab = 3;
  EXPECT_TRUE(mission_cards(app, std::chrono::steady_clock::now())[0].focused);
  EXPECT_TRUE(mission_pane_order(testing::workspace(3)).empty());
}

TEST(MissionControl, OpeningSelectsAndEnterGoesToTheTerminal) {
  App app = agents_in_tabs(4);
  app.terminals.at(3).bell = true;  // first in the order
  update(app, msg::RunCommand{Command(CommandKind::MissionControl)});
  ASSERT_TRUE(app.mission_open);
  EXPECT_EQ(app.mission_selection, 3u);

  // Right moves to the next card; Enter goes to its terminal.
  update(app, key(ui::NamedKey::Right));
  EXPECT_EQ(app.mission_selection, mission_pane_order(app)[1]);
  const std::uint64_t chosen = *app.mission_selection;
  update(app, key(ui::NamedKey::Enter));
  EXPECT_FALSE(app.mission_open);
  EXPECT_EQ(app.tabs[app.active_tab].focused, chosen);

  // A selection whose pane is gone is replaced by the first card.
  app.mission_selection = 99;
  update(app, msg::RunCommand{Command(CommandKind::MissionControl)});
  EXPECT_EQ(app.mission_selection, 3u);
  update(app, msg::RunCommand{Command(CommandKind::MissionControl)});
  EXPECT_FALSE(app.mission_open);

  // Going to a pane that does not exist changes nothing.
  go_to_terminal(app, 42);
  EXPECT_EQ(app.tabs[app.active_tab].focused, chosen);
}

}  // namespace
}  // namespace brisklane::app
