// The new-agent-worktree dialog: its default names, its update rules, and
// creating worktrees with real git in temporary repositories.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "agent_fixture.hpp"
#include "app/agents/handlers.hpp"
#include "app/agents/worktree_dialog.hpp"
#include "app/command_table.hpp"
#include "app/git/actions.hpp"
#include "git/runner.hpp"

namespace brisklane::app {
namespace {

namespace stdfs = std::filesystem;
using namespace testing;

msg::KeyEvent escape() {
  msg::KeyEvent key;
  key.key = ui::NamedKey::Escape;
  return key;
}

TEST(WorktreeNames, DefaultIsTheFirstFreeNumber) {
  struct Case {
    AgentKind agent;
    std::vector<std::string> taken;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {AgentKind::Claude, {}, "agent/claude-1"},
      {AgentKind::Codex, {}, "agent/codex-1"},
      {AgentKind::Claude, {"agent/claude-1", "agent/claude-2", "main"}, "agent/claude-3"},
      // A gap is filled; other agents' and other forms do not count.
      {AgentKind::Claude, {"agent/claude-2", "agent/codex-1", "agent/claude-01"}, "agent/claude-1"},
      {AgentKind::Codex, {"agent/codex-1", "origin/agent/codex-2"}, "agent/codex-2"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(default_agent_branch(c.agent, c.taken), c.expected) << c.expected;
}

TEST(WorktreeNames, OnlyGeneratedFormsCountAsDefault) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"agent/claude-1", true},      {"agent/codex-42", true},
      {"  agent/claude-7 \t", true}, {"", false},
      {"agent/claude-", false},      {"agent/claude", false},
      {"agent/claude-1a", false},    {"my-branch", false},
      {"agent/gemini-1", false},     {"agent/claude-+1", false},
      {"xagent/claude-1", false},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(is_default_agent_branch(text), expected) << '"' << text << '"';
}

// A real repository, its panel read, and the fake agent tools.
class WorktreeDialogTest : public AgentApp {
 protected:
  void SetUp() override {
    AgentApp::SetUp();
    home = t.path() / "home";
    write_text(home / ".gitconfig",
               "[user]\n\tname = Test User\n\temail = test@example.org\n"
               "[init]\n\tdefaultBranch = main\n");
    env.emplace_back(std::make_unique<ScopedEnv>("HOME", home.string()));
    env.emplace_back(std::make_unique<ScopedEnv>("XDG_CONFIG_HOME", (home / ".config").string()));
    env.emplace_back(std::make_unique<ScopedEnv>("GIT_CONFIG_NOSYSTEM", "1"));
    repo = t.path() / "repo";
    stdfs::create_directories(repo);
    git({"init", "-q"});
    write_text(repo / "a.txt", "a\n");
    git({"add", "-A"});
    git({"commit", "-q", "-m", "first"});
    app.start_folder = repo;
    claude = install_fake_agent(t.path() / "tools", "claude");
    app.agents.installs = {
        AgentInstall{AgentKind::Claude, AgentInstall::Found::WithVersion, claude},
        AgentInstall{AgentKind::Codex, AgentInstall::Found::Missing}};
    run_jobs(app, refresh_git_panel(app, app, true));
    ASSERT_TRUE(ready_root(app.git));
  }

  void git(std::vector<std::string> args) {
    auto run = git::run_git(repo, args, std::chrono::seconds(30));
    ASSERT_TRUE(run.ok()) << run.error();
    ASSERT_EQ(run.value().code, 0) << args.front() << ": " << run.value().stderr;
  }
  bool has_branch(const std::string& name) {
    auto run = git::run_git(repo, {"rev-parse", "--verify", "--quiet", "refs/heads/" + name},
                            std::chrono::seconds(30));
    return run.ok() && run.value().code == 0;
  }
  // Opens the dialog, types `branch` and presses Create; runs every job.
  void create(const std::string& branch) {
    run_jobs(app, run("agent_worktree"));
    ASSERT_TRUE(app.worktree_dialog);
    update(app, msg::WorktreeBranchInput{branch});
    run_jobs(app, update(app, msg::WorktreeSubmit{}));
  }

  TempFolder t;
  stdfs::path home, repo, claude;
  std::vector<std::unique_ptr<ScopedEnv>> env;
};

TEST_F(WorktreeDialogTest, OpensWithAFreeNameOnlyForAReadyRepositoryWithAnAgent) {
  git({"branch", "agent/claude-1"});
  Task open = run("agent_worktree");
  ASSERT_TRUE(app.worktree_dialog);
  EXPECT_EQ(app.worktree_dialog->repo_root, repo);
  EXPECT_EQ(app.worktree_dialog->agent, AgentKind::Claude);
  EXPECT_FALSE(app.worktree_dialog->creating);
  // The panel's list was not read (panel hidden): the branch job brings the
  // names and the untouched default moves past the taken one.
  EXPECT_EQ(app.worktree_dialog->branch, "agent/claude-1");
  run_jobs(app, std::move(open));
  EXPECT_EQ(app.worktree_dialog->branch, "agent/claude-2");

  // A name the user typed survives both the list and a change of agent.
  update(app, msg::WorktreeBranchInput{"feature"});
  update(app, msg::WorktreeBranchesLoaded{{"main", "agent/claude-1", "agent/claude-2"}});
  update(app, msg::WorktreeAgentChosen{AgentKind::Codex});
  EXPECT_EQ(app.worktree_dialog->branch, "feature");
  EXPECT_EQ(app.worktree_dialog->agent, AgentKind::Codex);
  update(app, msg::WorktreeBranchInput{" agent/claude-9 "});
  update(app, msg::WorktreeAgentChosen{AgentKind::Codex});
  EXPECT_EQ(app.worktree_dialog->branch, "agent/codex-1");

  // No agent found, or a repository that is not ready: nothing opens.
  app.worktree_dialog.reset();
  app.agents.installs[0].path.reset();
  EXPECT_FALSE(command_enabled(app, *command_from_id("agent_worktree")));
  run("agent_worktree");
  EXPECT_FALSE(app.worktree_dialog);
  app.agents.installs[0].path = claude;
  app.git.snapshot = GitPaused{repo, {"core.fsmonitor"}};
  EXPECT_FALSE(command_enabled(app, *command_from_id("agent_worktree")));
  run("agent_worktree");
  EXPECT_FALSE(app.worktree_dialog);
}

TEST_F(WorktreeDialogTest, CreatesTheWorktreeBesideTheRepositoryAndStartsTheAgentThere) {
  const stdfs::path log = t.path() / "agent.log";
  ScopedEnv agent_log("FAKE_AGENT_LOG", log.string());
  app.screen.page = Page::ControlCenter;
  create("agent/claude-1");

  const stdfs::path folder = t.path() / "repo-worktrees" / "agent-claude-1";
  EXPECT_FALSE(app.worktree_dialog);
  EXPECT_FALSE(app.screen.shows(Page::ControlCenter));
  EXPECT_TRUE(stdfs::is_directory(folder));
  EXPECT_TRUE(has_branch("agent/claude-1"));
  ASSERT_EQ(app.tabs.size(), 1u);
  const std::uint64_t id = app.tabs[0].focused;
  const TerminalPane& pane = app.terminals.at(id);
  EXPECT_EQ(pane.agent, AgentKind::Claude);
  EXPECT_EQ(pane.profile.program, claude.string());
  EXPECT_TRUE(pane.profile.args.empty());
  EXPECT_EQ(pane.start_folder, folder);

  resize(id);
  ASSERT_TRUE(pump([&] { return read_text(log).find("cwd=") != std::string::npos; }))
      << read_text(log);
  EXPECT_EQ(read_text(log), "argc=0\ncwd=" + folder.string() + "\n");
}

TEST_F(WorktreeDialogTest, GitsRefusalStaysInTheDialog) {
  git({"branch", "taken"});
  create("taken");
  ASSERT_TRUE(app.worktree_dialog);
  EXPECT_FALSE(app.worktree_dialog->creating);
  ASSERT_TRUE(app.worktree_dialog->error);
  EXPECT_NE(app.worktree_dialog->error->find("taken"), std::string::npos)
      << *app.worktree_dialog->error;
  EXPECT_NE(app.worktree_dialog->error->find("already exists"), std::string::npos)
      << *app.worktree_dialog->error;
  EXPECT_TRUE(app.tabs.empty());

  // Editing clears the error; a name that gives no folder asks for one.
  update(app, msg::WorktreeBranchInput{"x"});
  EXPECT_FALSE(app.worktree_dialog->error);
  for (const char* blank : {"", "   ", "///", " - . "}) {
    update(app, msg::WorktreeBranchInput{blank});
    run_jobs(app, update(app, msg::WorktreeSubmit{}));
    ASSERT_TRUE(app.worktree_dialog);
    EXPECT_EQ(app.worktree_dialog->error, "Type a branch name.") << '"' << blank << '"';
    EXPECT_FALSE(app.worktree_dialog->creating);
  }
}

TEST_F(WorktreeDialogTest, NamesAShellWouldActOnReachGitAsText) {
  const std::vector<std::string> names = {"x; touch INJECTED", "y$(touch INJECTED)",
                                          "z`touch INJECTED`", "w|touch${IFS}INJECTED"};
  for (const std::string& name : names) {
    app.tabs.clear();
    create(name);
    // Either git took the name as it is, or refused it with its own text.
    if (app.worktree_dialog) {
      ASSERT_TRUE(app.worktree_dialog->error) << name;
      EXPECT_FALSE(has_branch(name)) << name;
      app.worktree_dialog.reset();
    } else {
      EXPECT_TRUE(has_branch(name)) << name;
    }
  }
  for (const auto& entry : stdfs::recursive_directory_iterator(t.path()))
    EXPECT_NE(entry.path().filename(), "INJECTED") << entry.path();
  EXPECT_FALSE(stdfs::exists(stdfs::current_path() / "INJECTED"));
}

TEST_F(WorktreeDialogTest, WhileCreatingOnlyTheResultCloses) {
  run_jobs(app, run("agent_worktree"));
  Task job = update(app, msg::WorktreeSubmit{});
  ASSERT_TRUE(app.worktree_dialog->creating);
  // Cancel, Esc, edits, agent choice and another create wait for the job.
  update(app, msg::WorktreeCancel{});
  run_jobs(app, update(app, escape()));
  EXPECT_TRUE(app.worktree_dialog);
  update(app, msg::WorktreeBranchesLoaded{{"agent/claude-1"}});
  EXPECT_EQ(app.worktree_dialog->branch, "agent/claude-1");
  EXPECT_TRUE(update(app, msg::WorktreeSubmit{}).ops().empty());

  // A job that ends without an answer frees the dialog.
  update(app, msg::TaskFailed{kWorktreeCreateJob});
  EXPECT_FALSE(app.worktree_dialog->creating);
  run_jobs(app, update(app, escape()));
  EXPECT_FALSE(app.worktree_dialog);

  // The agent tool gone since: the worktree stays, the notice tells.
  run_jobs(app, run("agent_worktree"));
  app.agents.installs[0].path.reset();
  run_jobs(app, update(app, msg::WorktreeSubmit{}));
  EXPECT_FALSE(app.worktree_dialog);
  EXPECT_TRUE(app.tabs.empty());
  const stdfs::path folder = t.path() / "repo-worktrees" / "agent-claude-1";
  EXPECT_EQ(app.notice, "Worktree created at " + folder.string() +
                            ", but Claude Code was not found: no agent started.");
  // A late answer with no dialog is dropped.
  update(app, msg::WorktreeCreated{NewWorktree{folder, "agent/claude-1"}});
  EXPECT_TRUE(app.tabs.empty());
}

// The agent's terminal takes the keys from the explorer and from every text
// input; when no terminal opens, the inputs are left alone.
TEST_F(WorktreeDialogTest, TheAgentsTerminalTakesTheKeys) {
  const stdfs::path folder = t.path() / "repo-worktrees" / "agent-claude-1";
  run_jobs(app, run("agent_worktree"));
  app.screen.focus.to_explorer();
  Task opened = update(app, msg::WorktreeCreated{NewWorktree{folder, "agent/claude-1"}});
  ASSERT_EQ(app.tabs.size(), 1u);
  EXPECT_EQ(app.terminals.at(app.tabs[0].focused).agent, AgentKind::Claude);
  EXPECT_FALSE(app.screen.focus.explorer);
  EXPECT_EQ(opened.all<Task::UnfocusAll>().size(), 1u);

  run_jobs(app, run("agent_worktree"));
  app.agents.installs[0].path.reset();
  Task not_found = update(app, msg::WorktreeCreated{NewWorktree{folder, "agent/claude-1"}});
  EXPECT_EQ(app.tabs.size(), 1u);
  EXPECT_TRUE(not_found.all<Task::UnfocusAll>().empty());
}

}  // namespace
}  // namespace brisklane::app
