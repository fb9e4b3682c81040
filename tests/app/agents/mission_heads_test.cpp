// The heads Mission Control shows for agent folders, read from real
// repositories and worktrees.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../git/git_fixture.hpp"
#include "../view_fixture.hpp"
#include "app/agents/mission.hpp"
#include "app/agents/mission_jobs.hpp"
#include "app/agents/mission_views.hpp"
#include "app/update.hpp"

namespace brisklane::app {
namespace {

namespace stdfs = std::filesystem;
using git::test::RepoTest;
using testing::has;
using testing::texts;

class MissionHeads : public RepoTest {};

TEST_F(MissionHeads, BranchDetachedAndLinkedWorktree) {
  git({"checkout", "-q", "-b", "main"});
  // Comes before the worktrees because they are checked out from HEAD, which needs a commit to
  // point at.
  commit_all("first");
  const auto linked = dir_ / "repo-worktrees" / "agent-claude-1";
  const auto detached = dir_ / "detached";
  git({"worktree", "add", "-q", "-b", "agent/claude-1", linked.string()});
  git({"worktree", "add", "-q", "--detach", detached.string()});
  // Eight digits are what a card shows for a detached head, so the full hash is cut to the same
  // length.
  const std::string commit = git({"rev-parse", "HEAD"}).substr(0, 8);
  // Two levels below the repository root, so its branch is found only by looking upwards. The
  // folder "plain" lies beside the repository and should have no head at all.
  stdfs::create_directories(repo_ / "src" / "deep");
  stdfs::create_directories(dir_ / "plain");

  // Tab n holds pane n; the agents sit in these folders.
  App app = testing::workspace(6);
  const std::vector<stdfs::path> folders = {repo_ / "src" / "deep", linked, detached,
                                            dir_ / "plain", repo_};
  // Pane 1 gets no agent, which is why five heads are expected from six panes. Pane id maps to
  // folders[id - 2], so pane 2 sits in src/deep and pane 6 in the repository root.
  for (std::uint64_t id = 2; id <= 6; ++id) {
    TerminalPane& p = app.terminals.at(id);
    p.agent = AgentKind::Codex;
    p.start_folder = folders[id - 2];
    p.awaiting_first_size = false;
  }
  // The job's own work, as the fifth tick starts it.
  const std::vector<FolderHead> heads = read_folder_heads(agent_folders(app));
  ASSERT_EQ(heads.size(), 5u);
  // The heads reach the app as a message, the same way a finished job would deliver them.
  update(app, msg::BranchesRead{heads});

  struct Want {
    std::uint64_t pane;
    std::string head;
    bool worktree;
  };
  const std::vector<Want> wants = {
      {2, "\u2387 main", false},
      {3, "\u2387 agent/claude-1", true},
      {4, "\u2387 detached @ " + commit, true},
      {5, "no git", false},
      {6, "\u2387 main", false},
  };
  // The loop below skips cards of other panes, so a wrong number of cards has to stop the test
  // here.
  std::vector<MissionCard> cards = mission_cards(app, std::chrono::steady_clock::now());
  ASSERT_EQ(cards.size(), wants.size());
  for (const Want& w : wants) {
    for (MissionCard& c : cards) {
      if (c.pane_id != w.pane) continue;
      const std::vector<std::string> t = texts(agent_card(c));
      EXPECT_TRUE(has(t, w.head)) << w.pane << " " << w.head;
      // Compares both ways: the main checkout must not carry the worktree mark, while the detached
      // folder must, being a linked worktree too.
      EXPECT_EQ(has(t, "worktree"), w.worktree) << w.pane;
    }
  }
}

}  // namespace
}  // namespace brisklane::app
