/*
 * Runs the commands that look for and start agent tools against fake executables in a temporary
 * folder, then checks the tabs, panes and notices left in the app. The fixture lays out a
 * repository and two fake tools, and look_up() runs the refresh command under a chosen PATH and
 * HOME. Its answer fills app.agents.installs, the list that decides which start commands are
 * enabled and which program a new pane runs. Tests that start a found tool therefore call
 * look_up() first, while the last test writes the list by hand.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "agent_fixture.hpp"
#include "app/agents/actions.hpp"
#include "app/command_table.hpp"
#include "app/panes/operations.hpp"
#include "app/update.hpp"
#include "terminal/operations.hpp"

namespace brisklane::app {
namespace {

namespace stdfs = std::filesystem;
using namespace testing;

class StartAgent : public AgentApp {
 protected:
  void SetUp() override {
    AgentApp::SetUp();
    // Tools in a folder whose name a shell would act on; codex only in the
    // per-user folder.
    tools = t.path() / "agent tools;$(touch INJECTED)";
    claude = install_fake_agent(tools, "claude");
    codex = install_fake_agent(t.path() / "home" / ".local" / "bin", "codex");
    stdfs::create_directories(t.path() / "repo" / ".git");
    stdfs::create_directories(t.path() / "repo" / "src" / "deep");
    // Two levels below the folder that holds .git, so an agent that starts in repo shows that the
    // project root was searched for and this folder was not used as it stands.
    app.start_folder = t.path() / "repo" / "src" / "deep";
    app.agents.installs = {AgentInstall{AgentKind::Claude}, AgentInstall{AgentKind::Codex}};
  }

  // PATH names the folder with claude but not the one with codex, so the expected codex path can
  // come only from .local/bin under HOME. run_jobs works through the task of the command, so the
  // answer is already in app.agents.installs on return.
  void look_up() {
    ScopedEnv path("PATH", tools.string() + ":/usr/bin:/bin");
    ScopedEnv home("HOME", (t.path() / "home").string());
    ScopedEnv probes("FAKE_AGENT_PROBE_LOG", (t.path() / "probes").string());
    run_jobs(app, run("ai_refresh"));
  }

  TempFolder t;
  stdfs::path tools, claude, codex;
};

TEST_F(StartAgent, RefreshLooksBothUpAndTheCommandsFollow) {
  // A Missing result and a scanned folder are planted here, so the checks after the refresh prove
  // that it resets both.
  app.agents.installs[0].found = AgentInstall::Found::Missing;
  app.agents.last_scanned_folder = "/somewhere";
  Task refresh = run("ai_refresh");
  // Looking again: neither is installed until the answer.
  ASSERT_EQ(app.agents.installs.size(), 2u);
  EXPECT_EQ(app.agents.installs[0].found, AgentInstall::Found::NotProbed);
  EXPECT_EQ(app.agents.installs[1].found, AgentInstall::Found::NotProbed);
  EXPECT_FALSE(app.agents.last_scanned_folder);
  EXPECT_FALSE(command_enabled(app, *command_from_id("start_claude_code")));

  look_up();
  ASSERT_EQ(app.agents.installs.size(), 2u);
  const AgentInstall& c = app.agents.installs[0];
  EXPECT_EQ(c.kind, AgentKind::Claude);
  EXPECT_EQ(c.found, AgentInstall::Found::WithVersion);
  EXPECT_EQ(c.path, claude);
  EXPECT_EQ(c.version, "fake-agent 1.2.3 (test)");
  EXPECT_EQ(app.agents.installs[1].path, codex);
  for (const char* id : {"start_claude_code", "start_claude_code_split", "start_codex"})
    EXPECT_TRUE(command_enabled(app, *command_from_id(id))) << id;
  // Each tool ran once, claude first.
  EXPECT_EQ(read_text(t.path() / "probes").find(claude.string()) <
                read_text(t.path() / "probes").find(codex.string()),
            true);

  // A version that cannot be read still leaves the tool installed.
  {
    // look_up() leaves this variable alone, so it reaches the fake tool and makes its --version
    // run exit with code 2.
    ScopedEnv broken("FAKE_AGENT_VERSION", "fail");
    look_up();
  }
  EXPECT_EQ(app.agents.installs[0].found, AgentInstall::Found::WithoutVersion);
  EXPECT_EQ(app.agents.installs[0].version_error, "--version failed (exit code: 2)");
  EXPECT_TRUE(command_enabled(app, *command_from_id("start_claude_code")));

  // A lookup that ended without an answer: not found.
  run("ai_refresh");
  // The jobs of this refresh are not run; the failure message stands in for their answer. The
  // refresh had put the entry back to NotProbed, so Missing comes from this message.
  update(app, msg::TaskFailed{kFindAgentsJob});
  EXPECT_EQ(app.agents.installs[0].found, AgentInstall::Found::Missing);
  EXPECT_FALSE(command_enabled(app, *command_from_id("start_claude_code")));
}

TEST_F(StartAgent, TheAgentRunsAloneInTheProjectRootAndTakesKeys) {
  look_up();
  const stdfs::path log = t.path() / "agent.log";
  // Must be set before the agent's process is spawned, because a child gets its environment at
  // that moment.
  ScopedEnv agent_log("FAKE_AGENT_LOG", log.string());
  run("start_claude_code");
  ASSERT_EQ(app.tabs.size(), 1u);
  const std::uint64_t id = app.tabs[0].focused;
  const TerminalPane& pane = app.terminals.at(id);
  EXPECT_EQ(pane.agent, AgentKind::Claude);
  EXPECT_EQ(pane.profile.name, "Claude Code");
  EXPECT_EQ(pane.profile.program, claude.string());
  EXPECT_TRUE(pane.profile.args.empty());
  EXPECT_EQ(pane.start_folder, t.path() / "repo");

  resize(id);
  // The agent is a separate process, so its output and its log appear some time later. Waiting for
  // the ready line first means the input goes to a tool that has already started.
  ASSERT_TRUE(pump([&] { return shows(id, "fake agent ready"); }))
      << terminal::testing::screen_text(app.terminals.at(id).snapshot);
  terminal::write_input(*app.terminals.at(id).session, "hello agent\r");
  ASSERT_TRUE(pump([&] { return read_text(log).find("input=hello agent") != std::string::npos; }))
      << read_text(log);
  EXPECT_EQ(read_text(log),
            "argc=0\ncwd=" + (t.path() / "repo").string() + "\ninput=hello agent\n");
  // An expanded $(touch INJECTED) would create the file in the working folder of the shell that
  // ran it, so the agent's own folder is checked as well as the temporary root.
  EXPECT_FALSE(stdfs::exists(t.path() / "INJECTED"));
  EXPECT_FALSE(stdfs::exists(t.path() / "repo" / "INJECTED"));
}

TEST_F(StartAgent, SplitBesideTheFocusedPaneOrNothing) {
  look_up();
  // No tab: nothing to split.
  run("start_codex_split");
  EXPECT_TRUE(app.tabs.empty());
  EXPECT_TRUE(app.terminals.empty());

  handle_now(app, new_tab_with_shell(app, app, std::nullopt, std::nullopt));
  const std::uint64_t shell = app.tabs[0].focused;
  run("start_codex_split");
  ASSERT_EQ(app.tabs.size(), 1u);
  const auto panes = app.tabs[0].panes.panes();
  ASSERT_EQ(panes.size(), 2u);
  EXPECT_EQ(panes[0], shell);
  // The new pane comes second in the tab's order and takes the focus from the shell.
  EXPECT_EQ(app.tabs[0].focused, panes[1]);
  EXPECT_EQ(app.terminals.at(panes[1]).agent, AgentKind::Codex);
  EXPECT_EQ(app.terminals.at(panes[1]).profile.program, codex.string());
}

TEST_F(StartAgent, ARefusedOrMissingToolOpensNothing) {
  // Claude counts as found here, so its refusal comes from the relative path "bin/claude" and is
  // told in the notice.
  app.agents.installs = {
      AgentInstall{AgentKind::Claude, AgentInstall::Found::WithVersion, "bin/claude", "1.0"},
      AgentInstall{AgentKind::Codex, AgentInstall::Found::Missing}};
  run("start_claude_code");
  EXPECT_TRUE(app.tabs.empty());
  EXPECT_EQ(app.notice, "not started: bin/claude is not an absolute path");
  // Cleared so that the last check can tell that a Missing tool adds no notice of its own.
  app.notice.reset();
  EXPECT_TRUE(new_agent_tab(app, AgentKind::Codex, t.path(), false).ops().empty());
  EXPECT_TRUE(app.tabs.empty());
  EXPECT_FALSE(app.notice);
}

}  // namespace
}  // namespace brisklane::app
