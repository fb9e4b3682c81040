// Mission Control's cards for fake agents in real pseudo-terminals: each
// state from the agent's own reports, its bell and its exit, with the
// card's chip, stop button, output line and CPU figure.

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "../view_fixture.hpp"
#include "agent_fixture.hpp"
#include "agents/durations.hpp"
#include "app/agents/mission.hpp"
#include "app/agents/mission_views.hpp"
#include "app/panes/operations.hpp"
#include "app/update.hpp"

namespace brisklane::app {
namespace {

namespace stdfs = std::filesystem;
using namespace testing;

constexpr const char* kWaiting = "V2FpdGluZyBmb3IgYXBwcm92YWw=";  // "Waiting for approval"
constexpr const char* kFailed = "VGVzdHMgZmFpbGVk";               // "Tests failed"

// The doubled backslashes leave the escapes as readable text, so "state=done" becomes
// \033]7501;state=done\007 in printable characters and can be handed over in an environment
// variable.
std::string report(const std::string& fields) {
  return "\\033]7501;" + fields + "\\007";
}

// One agent and what its card must show. An empty exit_now means the agent is not told to exit,
// missing_program makes its start fail, and live says whether its process should still be running
// when the cards are checked.
struct Case {
  std::string name;
  std::string reports;
  std::optional<std::string> exit_now;
  bool missing_program = false;
  // What the card shows while Mission Control is open, then after the tab
  // was looked at.
  std::string state, after;
  bool live;
  std::string reported;
};

class MissionStates : public AgentApp {
 protected:
  // The base class has to go first, as it installs the wake sink that pump() depends on.
  void SetUp() override {
    AgentApp::SetUp();
    agent = install_fake_agent(t.path() / "bin", "claude");
    stdfs::create_directories(t.path() / "work");
  }

  // Builds all cards anew on each call, so the result reflects the app at this moment. A pane
  // without a card, for instance one already closed, gives nullopt.
  std::optional<MissionCard> card_of(std::uint64_t id) {
    for (MissionCard& c : mission_cards(app, std::chrono::steady_clock::now()))
      if (c.pane_id == id) return std::move(c);
    return std::nullopt;
  }

  TempFolder t;
  stdfs::path agent;
};

TEST_F(MissionStates, EachStateWithItsChipButtonOutputAndCpu) {
  // Done, error and bell fall back to "Running" once the tab has been looked at, while blocked,
  // working and idle stay as they are. The row for exit 0 has no states because its pane closes by
  // itself and leaves no card.
  const std::vector<Case> cases = {
      {"blocked",
       report(std::string("state=blocked:msg=") + kWaiting),
       {},
       false,
       "Needs you",
       "Needs you",
       true,
       "Waiting for approval"},
      {"error",
       report(std::string("state=error:msg=") + kFailed),
       {},
       false,
       "Failed",
       "Running",
       true,
       "Tests failed"},
      {"done", report("state=done"), {}, false, "Done", "Running", true, ""},
      {"working", report("state=working"), {}, false, "Working", "Working", true, ""},
      {"idle", report("state=idle"), {}, false, "Idle", "Idle", true, ""},
      {"bell", "\\007", {}, false, "Bell", "Running", true, ""},
      {"exit 3", "", "3", false, "Failed", "Failed", false, ""},
      {"exit 0", "", "0", false, "", "", false, ""},
      {"start failure", "", {}, true, "Failed", "Failed", false, ""},
  };
  std::vector<std::uint64_t> ids;
  for (const Case& c : cases) {
    // The folder "gone" is not created, so this program cannot be started.
    const stdfs::path program = c.missing_program ? t.path() / "gone" / "claude" : agent;
    const std::uint64_t id = new_terminal_pane(
        app, app, terminal::shell_profile_new("Claude Code", program.string(), {}),
        t.path() / "work", AgentKind::Claude);
    handle_now(app, push_tab(app, app, id));
    ASSERT_EQ(app.tabs.back().focused, id);
    // Keeps ids[i] in step with cases[i], which the loops below rely on.
    ids.push_back(id);
  }
  // Nothing is in view while the page is open: reports and bells stay.
  run("mission_control");
  ASSERT_TRUE(app.screen.shows(Page::MissionControl));
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // The agents start when their pane gets its first size, so the variables are set around each
    // resize. Scoping them to one pass gives every agent its own reports and exit code.
    ScopedEnv reports("FAKE_AGENT_REPORTS", cases[i].reports);
    ScopedEnv exit_now("FAKE_AGENT_EXIT_NOW", cases[i].exit_now);
    resize(ids[i]);
  }
  auto settled = [&](std::size_t i) {
    const Case& c = cases[i];
    auto it = app.terminals.find(ids[i]);
    // This has to come before the general check for a missing pane: here the closed pane is the
    // wanted result, for the others it is a failure.
    if (c.name == "exit 0") return it == app.terminals.end();
    if (it == app.terminals.end()) return false;
    const TerminalPane& p = it->second;
    // For an ended or unstarted agent it is enough that the pane has left the active state.
    if (!c.live) return !std::holds_alternative<PaneState::Active>(p.state.state);
    if (c.name == "bell") return p.bell;
    // Requires a received report as well as the right label, so that a card's state before the
    // first report cannot pass for the expected one.
    return p.status && std::string(agents::agent_state_label(card_of(ids[i])->state)) == c.state;
  };
  // Waits for all agents together, so they share one time limit instead of adding up nine.
  const bool all = pump([&] {
    for (std::size_t i = 0; i < cases.size(); ++i)
      if (!settled(i)) return false;
    return true;
  });
  // Names each case that did not settle and prints its screen before the assertion below stops the
  // test.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto it = app.terminals.find(ids[i]);
    EXPECT_TRUE(settled(i)) << cases[i].name << ": "
                            << (it == app.terminals.end()
                                    ? std::string("closed")
                                    : terminal::testing::screen_text(it->second.snapshot));
  }
  ASSERT_TRUE(all);

  // A sample measures the live agents' process trees.
  SystemSample sample;
  for (std::uint64_t id : ids) {
    auto it = app.terminals.find(id);
    // Panes that closed, or that have no running process, have no pid to sample.
    if (it != app.terminals.end() && it->second.session && it->second.session->pid)
      sample.process_trees[*it->second.session->pid] =
          system::ProcessTreeUsage{{"claude"}, 12.5f, 3u << 20, 2};
  }
  update(app, msg::MonitorSampled{sample});

  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    if (c.name == "exit 0") {
      // The pane is gone by now, so its outcome can be read only from the list of ended agents.
      // The label is the last part of the start folder, "work".
      ASSERT_FALSE(app.recently_ended.empty());
      EXPECT_EQ(ended_outcome(app.recently_ended.front()).first, "finished \u00b7 exit 0");
      EXPECT_EQ(app.recently_ended.front().label, "work");
      continue;
    }
    std::optional<MissionCard> card = card_of(ids[i]);
    ASSERT_TRUE(card);
    EXPECT_EQ(agents::agent_state_label(card->state), c.state);
    EXPECT_EQ(card->live, c.live);
    EXPECT_EQ(card->reported_text.value_or(""), c.reported);
    // Worked out before the card is moved into the view on the next line. The button check further
    // down fetches a new card for the same reason.
    const auto output = card->live ? agents::output_age_text(card->output_age) : std::string();
    const std::vector<std::string> t = texts(agent_card(std::move(*card)));
    EXPECT_TRUE(has(t, c.state));
    EXPECT_TRUE(button_with(agent_card(*card_of(ids[i])), c.live ? "Stop" : "Close"));
    // The sample gave 12.5 percent and 3 << 20 bytes, which is 3 MB. Ended agents were not sampled
    // and show dashes.
    EXPECT_TRUE(has(t, c.live ? "12.5 %" : "\u2014"));
    EXPECT_TRUE(has(t, c.live ? "3 MB" : "\u2014"));
    if (c.live) {
      EXPECT_TRUE(has(t, output)) << output;
      // One sample has been delivered, so the history holds exactly one reading.
      EXPECT_EQ(app.agents.cpu_histories.at(ids[i]).readings, std::deque<float>{12.5f});
    } else {
      // Searches each text for the word, so no wording of the output line can slip through.
      for (const std::string& s : t) EXPECT_EQ(s.find("output"), std::string::npos) << s;
    }
  }

  // Looking at each tab (page closed, window focused) clears bells and the
  // done and error reports; what still asks for the user stays.
  run("mission_control");
  // The command that opened the page also closes it. While the page is open no tab counts as
  // looked at.
  ASSERT_FALSE(app.screen.shows(Page::MissionControl));
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // Skips the agent that exited with 0, whose pane no longer exists.
    if (!app.terminals.contains(ids[i])) continue;
    for (std::size_t tab = 0; tab < app.tabs.size(); ++tab)
      if (app.tabs[tab].panes.contains(ids[i])) app.active_tab = tab;
    // The active tab was set directly, behind the app's back. A message has to pass through
    // update() before the app takes note of the tab now in view.
    update(app, msg::DismissNotice{});
    EXPECT_EQ(agents::agent_state_label(card_of(ids[i])->state), cases[i].after) << cases[i].name;
  }
}

}  // namespace
}  // namespace brisklane::app
