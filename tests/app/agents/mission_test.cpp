// Mission Control's cards and the keys that go from a card to its terminal.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "../view_fixture.hpp"
#include "app/agents/actions.hpp"
#include "app/agents/ended.hpp"
#include "app/agents/handlers.hpp"
#include "app/agents/mission.hpp"
#include "app/agents/mission_jobs.hpp"
#include "app/command_table.hpp"
#include "app/panes/close.hpp"
#include "app/panes/operations.hpp"
#include "app/update.hpp"
#include "fs/path_equal.hpp"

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
  ASSERT_TRUE(app.screen.shows(Page::MissionControl));
  EXPECT_EQ(app.mission_selection, 3u);

  // Right moves to the next card; Enter goes to its terminal.
  update(app, key(ui::NamedKey::Right));
  EXPECT_EQ(app.mission_selection, mission_pane_order(app)[1]);
  const std::uint64_t chosen = *app.mission_selection;
  update(app, key(ui::NamedKey::Enter));
  EXPECT_FALSE(app.screen.shows(Page::MissionControl));
  EXPECT_EQ(app.tabs[app.active_tab].focused, chosen);

  // A selection whose pane is gone is replaced by the first card.
  app.mission_selection = 99;
  update(app, msg::RunCommand{Command(CommandKind::MissionControl)});
  EXPECT_EQ(app.mission_selection, 3u);
  update(app, msg::RunCommand{Command(CommandKind::MissionControl)});
  EXPECT_FALSE(app.screen.shows(Page::MissionControl));

  // Going to a pane that does not exist changes nothing.
  handle_now(app, go_to_terminal(app, app, 42));
  EXPECT_EQ(app.tabs[app.active_tab].focused, chosen);
}

// Closing agent panes, alone or with their tab, leaves the newest twelve in
// "recently ended"; shells leave nothing.
TEST(MissionEnded, ClosedAgentsAreRecordedNewestFirst) {
  App app = agents_in_tabs(16);
  const auto now = std::chrono::steady_clock::now();
  TerminalPane& exited = app.terminals.at(2);
  exited.state.state = PaneState::Exited{true, 2};
  exited.started_at = now - 100s;
  exited.exited_at = now - 30s;
  exited.reported_folder = "/work/moved/";
  app.terminals.at(3).state.state = PaneState::StartFailed{"no such file"};
  app.terminals.at(4).state.state = PaneState::Exited{false, 0};
  app.terminals.at(5).started_at = now - 10s;
  app.terminals.at(6).profile.kind = ProgramKind::Remote;
  app.mission_selection = 5;

  // What the closing asks of the agents slice is done within the update.
  auto close = [&app](CloseTarget target) {
    handle_now(app, perform_close(app, app, std::move(target)));
  };
  close(CloseTarget{CloseTarget::Pane{1}});  // a shell
  EXPECT_TRUE(app.recently_ended.empty());
  for (std::uint64_t id = 2; id <= 5; ++id) close(CloseTarget{CloseTarget::Pane{id}});
  EXPECT_FALSE(app.mission_selection);
  ASSERT_EQ(app.recently_ended.size(), 4u);
  const EndedAgent& running = app.recently_ended[0];
  EXPECT_EQ(running.end, EndedAgent::End::ClosedRunning);
  EXPECT_EQ(running.label, "p5");
  ASSERT_TRUE(running.run_time);
  EXPECT_GE(*running.run_time, 10s);
  EXPECT_EQ(app.recently_ended[1].end, EndedAgent::End::ExitedWithoutCode);
  EXPECT_EQ(app.recently_ended[2].end, EndedAgent::End::StartFailed);
  EXPECT_FALSE(app.recently_ended[2].run_time);
  const EndedAgent& code = app.recently_ended[3];
  EXPECT_EQ(code.end, EndedAgent::End::Exited);
  EXPECT_EQ(code.exit_code, 2);
  EXPECT_EQ(code.label, "moved");
  EXPECT_EQ(code.run_time, 70s);
  EXPECT_EQ(code.kind, AgentKind::Claude);

  // A closed tab records each of its agents; the remote one has no label.
  close(CloseTarget{CloseTarget::Tab{{6}}});
  EXPECT_EQ(app.recently_ended.front().label, "");
  for (std::uint64_t id = 7; id <= 15; ++id) close(CloseTarget{CloseTarget::Tab{{id}}});
  ASSERT_EQ(app.recently_ended.size(), kRecentlyEndedLimit);
  EXPECT_EQ(app.recently_ended.front().label, "p15");
  // Fourteen were closed: the first two (p2, p3) are gone.
  EXPECT_EQ(app.recently_ended.back().label, "p4");
}

SystemSample sample_of(std::vector<std::pair<std::uint32_t, std::optional<float>>> trees) {
  SystemSample s;
  for (auto [pid, cpu] : trees) s.process_trees[pid] = system::ProcessTreeUsage{{}, cpu, 1, 1};
  return s;
}

TEST(MissionHistory, FollowsEachAgentsProcess) {
  App app = agents_in_tabs(3);
  app.terminals.at(2).session.emplace();
  app.terminals.at(2).session->pid = 200;
  app.terminals.at(3).session.emplace();
  app.terminals.at(3).session->pid = 300;

  // The first sample of a process has no CPU reading: nothing is appended.
  record_process_history(app, app, sample_of({{200, std::nullopt}, {300, std::nullopt}}));
  EXPECT_TRUE(app.agents.cpu_histories.empty());
  for (int i = 0; i < 61; ++i)
    record_process_history(app, app, sample_of({{200, float(i)}, {300, 1.0f}}));
  const PaneHistory& h = app.agents.cpu_histories.at(2);
  ASSERT_EQ(h.readings.size(), kPaneHistoryLimit);
  EXPECT_EQ(h.readings.front(), 1.0f);
  EXPECT_EQ(h.readings.back(), 60.0f);

  // A restarted shell has a new process: its history starts again.
  app.terminals.at(2).session->pid = 201;
  record_process_history(app, app, sample_of({{201, 7.5f}}));
  EXPECT_EQ(app.agents.cpu_histories.at(2).readings, std::deque<float>{7.5f});
  EXPECT_EQ(app.agents.cpu_histories.at(2).pid, 201u);

  // A pane without a process loses its history; the card shows the rest.
  app.terminals.at(3).session.reset();
  record_process_history(app, app, sample_of({{201, 8.0f}}));
  EXPECT_FALSE(app.agents.cpu_histories.contains(3));
  for (const MissionCard& c : mission_cards(app, std::chrono::steady_clock::now()))
    EXPECT_EQ(c.cpu_history != nullptr, c.pane_id == 2) << c.pane_id;

  // Readings taken while only the monitor was open are not drawn: opening
  // Mission Control starts every history afresh.
  ASSERT_FALSE(app.agents.cpu_histories.empty());
  app.terminals.at(2).session.reset();  // a stand-in session has no grid to show
  update(app, msg::RunCommand{Command(CommandKind::MissionControl)});
  ASSERT_TRUE(app.screen.shows(Page::MissionControl));
  EXPECT_TRUE(app.agents.cpu_histories.empty());
}

TEST(MissionFolders, EachFolderOnceAndFoundByComponents) {
  App app = agents_in_tabs(6);
  app.terminals.at(2).start_folder = "/work/a";
  app.terminals.at(3).reported_folder = "/work//a/";  // the same folder
  app.terminals.at(4).start_folder = "relative/b";
  app.terminals.at(5).start_folder = std::string("/work/\xff");
  app.terminals.at(6).profile.kind = ProgramKind::Remote;
  app.terminals.at(6).start_folder = "/remote";
  const auto folders = agent_folders(app);
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_TRUE(fs::paths_equal(folders[0], "/work/a"));

  // Every fifth tick reads the heads, one read at a time.
  app.screen.page = Page::MissionControl;
  for (int tick = 1; tick <= 4; ++tick) {
    update(app, msg::MissionTick{});
    EXPECT_FALSE(app.agents.branch_read_busy) << tick;
  }
  update(app, msg::MissionTick{});
  EXPECT_TRUE(app.agents.branch_read_busy);
  EXPECT_TRUE(start_branch_job(app, app).ops().empty());  // one read at a time
  update(app, msg::BranchesRead{{FolderHead{"/work/a/", git::HeadInfo{"main", false, false}}}});
  EXPECT_FALSE(app.agents.branch_read_busy);
  for (const MissionCard& c : mission_cards(app, std::chrono::steady_clock::now())) {
    if (c.pane_id == 2 || c.pane_id == 3) {
      ASSERT_TRUE(c.head) << c.pane_id;
      EXPECT_EQ(c.head->name, "main");
    } else {
      EXPECT_FALSE(c.head) << c.pane_id;
    }
  }
  // A failed read frees the flag for the next tick.
  app.agents.branch_read_busy = true;
  update(app, msg::TaskFailed{kBranchReadJob});
  EXPECT_FALSE(app.agents.branch_read_busy);
}

}  // namespace
}  // namespace brisklane::app
