// The two worktree dialogs built without a window.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../view_fixture.hpp"
#include "app/agents/worktree_dialog.hpp"
#include "app/git/views.hpp"
#include "app/view.hpp"

namespace brisklane::app {
namespace {

using testing::button_with;
using testing::has;

// Every text of the tree, long sentences unwrapped.
std::vector<std::string> texts(const View& v) {
  // The qualified name calls the shared helper; a plain texts(v) would call this function again.
  // Turning each line break back into a space lets the tests compare whole sentences without
  // knowing where the view wraps them.
  std::vector<std::string> out = testing::texts(v);
  for (std::string& t : out) std::replace(t.begin(), t.end(), '\n', ' ');
  return out;
}

// The dialog is opened by setting its state directly, so no repository, git or job is needed. Only
// Claude has a path; the agent, creating and error fields keep their defaults until a test changes
// them.
App dialog_app(std::string branch) {
  App app = testing::workspace();
  app.agents.installs = {
      AgentInstall{AgentKind::Claude, AgentInstall::Found::WithVersion, "/opt/tools/claude"},
      AgentInstall{AgentKind::Codex, AgentInstall::Found::Missing}};
  WorktreeDialog d;
  d.repo_root = "/home/u/src/project";
  d.branch = std::move(branch);
  app.worktree_dialog = d;
  return app;
}

// A null pointer, which means that no button was found, counts as not sending, just like a button
// without a message for a press.
bool sends(const View* button) {
  return button && button->on_press().has_value();
}

TEST(NewWorktreeView, ShowsTheChoiceTheNameAndTheFolder) {
  App app = dialog_app("agent/claude-1");
  const View v = new_worktree_overlay(app);
  const std::vector<std::string> all = texts(v);
  // The list is compared whole and in order, so a text that is added, dropped or moved fails the
  // test. The folder name shows two derivations: "project" is the last component of repo_root, and
  // the slash in agent/claude-1 becomes a dash, giving project-worktrees/agent-claude-1.
  const std::vector<std::string> expected = {
      "Agent in a new worktree",
      "A new branch from the current commit of project, checked out in its own folder, so the "
      "agent works without touching your working tree.",
      "AGENT",
      "\u2736",
      "Claude Code",
      "\u25ce",
      "Codex (not installed)",
      "NEW BRANCH",
      "FOLDER (beside the repository)",
      "/home/u/src/project-worktrees/agent-claude-1",
      "Runs git worktree add -b, including the repository's checkout hook, like the git command. "
      "Nothing is forced.",
      "Cancel (Esc)",
      "Create and start (Enter)",
  };
  EXPECT_EQ(all, expected);
  // Only a found tool can be chosen.
  EXPECT_TRUE(sends(button_with(v, "Claude Code")));
  EXPECT_FALSE(sends(button_with(v, "Codex (not installed)")));
  EXPECT_TRUE(sends(button_with(v, "Create and start (Enter)")));
  EXPECT_TRUE(sends(button_with(v, "Cancel (Esc)")));
}

TEST(NewWorktreeView, EmptyNameErrorAndCreatingStates) {
  {
    // Two spaces count as no name: the view asks for one and the create button has nothing to
    // send.
    const View v = new_worktree_overlay(dialog_app("  "));
    EXPECT_TRUE(has(texts(v), "Type a branch name"));
    EXPECT_FALSE(sends(button_with(v, "Create and start (Enter)")));
  }
  {
    App app = dialog_app("taken");
    app.worktree_dialog->error = "fatal: a branch named 'taken' already exists";
    const std::vector<std::string> all = texts(new_worktree_overlay(app));
    // The error sits between the folder line and the note.
    const auto at = std::find(all.begin(), all.end(), *app.worktree_dialog->error);
    // Stops the test when the error is absent, since stepping on from end() would read outside the
    // list.
    ASSERT_NE(at, all.end());
    EXPECT_EQ(*(at - 1), "/home/u/src/project-worktrees/taken");
    // With a start position of 0, rfind can match only at the beginning, so a result of 0 means
    // that the next text starts with these words.
    EXPECT_EQ((at + 1)->rfind("Runs git worktree add -b", 0), 0u);
  }
  {
    App app = dialog_app("agent/claude-1");
    app.worktree_dialog->creating = true;
    const View v = new_worktree_overlay(app);
    // During creation the button changes its label and loses its message, and the agent choice
    // loses its message too, so neither can send a second request or switch the agent under a
    // running job.
    EXPECT_FALSE(has(texts(v), "Create and start (Enter)"));
    EXPECT_FALSE(sends(button_with(v, "Creating\u2026")));
    EXPECT_FALSE(sends(button_with(v, "Claude Code")));
    // Cancel still answers; the update ignores it until the job ends.
    EXPECT_TRUE(sends(button_with(v, "Cancel (Esc)")));
  }
  {
    // No tools listed: an empty agent row, the rest as before.
    App app = dialog_app("agent/claude-1");
    app.agents.installs.clear();
    const std::vector<std::string> all = texts(new_worktree_overlay(app));
    EXPECT_FALSE(has(all, "Claude Code"));
    EXPECT_TRUE(has(all, "NEW BRANCH"));
    EXPECT_TRUE(has(all, "Create and start (Enter)"));
  }
}

TEST(NewWorktreeView, LongFoldersKeepTheirEnd) {
  // "/" + 10 + "-worktrees/" + branch: 80 characters with a 58-character name.
  for (const std::size_t name : {58u, 59u}) {
    App app = dialog_app(std::string(name, 'b'));
    app.worktree_dialog->repo_root = "/" + std::string(10, 'a');
    const std::string folder = "/" + std::string(10, 'a') + "-worktrees/" + std::string(name, 'b');
    // The folder has 1 + 10 + 11 + 58 = 80 characters in the first case and is shown whole. With
    // 59 it has 81, so the last 79 are kept behind one ellipsis, which makes 80 again; the leading
    // "/" and the first "a" are what is lost.
    const std::string shown = name == 58 ? folder : "\u2026" + folder.substr(folder.size() - 79);
    EXPECT_TRUE(has(texts(new_worktree_overlay(app)), shown)) << folder.size();
  }
}

TEST(RemoveWorktreeView, NamesTheBranchOnlyWhenThereIsOne) {
  App app = testing::workspace();
  app.remove_worktree_dialog = RemoveWorktreeDialog{"/r", "/r-worktrees/feature", "feature"};
  std::vector<std::string> all = texts(remove_worktree_overlay(app));
  EXPECT_TRUE(has(all, "/r-worktrees/feature"));
  EXPECT_TRUE(has(all,
                  "The folder is deleted. The branch feature is kept, with all its commits. "
                  "Git refuses if the worktree has uncommitted changes or untracked files; "
                  "nothing is forced."));
  // The branch is optional. Without it the sentence says "The branch" and leaves no gap where the
  // name stood.
  app.remove_worktree_dialog->branch.reset();
  all = texts(remove_worktree_overlay(app));
  EXPECT_TRUE(has(all,
                  "The folder is deleted. The branch is kept, with all its commits. Git "
                  "refuses if the worktree has uncommitted changes or untracked files; "
                  "nothing is forced."));
  // Built after the branch was cleared, so this also shows that removing does not depend on a
  // known branch name.
  const View v = remove_worktree_overlay(app);
  EXPECT_TRUE(sends(button_with(v, "Remove (Enter)")));
  EXPECT_TRUE(sends(button_with(v, "Cancel (Esc)")));
}

TEST(WorktreeDialogs, BothOpenTheRemoveConfirmationLiesAbove) {
  App app = dialog_app("agent/claude-1");
  app.remove_worktree_dialog = RemoveWorktreeDialog{"/r", "/r-worktrees/x", std::nullopt};
  // The whole app view is built because the order of the two overlays is decided there and not in
  // either overlay.
  const View root = app_view(app);
  std::vector<std::string> layers;
  for (const View& layer : root.children())
    if (layer.kind() == View::Kind::Layer) layers.push_back(layer.element_id());
  const auto create = std::find(layers.begin(), layers.end(), "brisklane-new-worktree");
  const auto remove = std::find(layers.begin(), layers.end(), "brisklane-remove-worktree");
  // Both layers must be found before they are compared: a missing remove layer would be end(),
  // which still compares as greater than the position of the other.
  ASSERT_NE(create, layers.end());
  ASSERT_NE(remove, layers.end());
  // Both iterators point into layers, so this compares positions: the confirmation comes later
  // among the children and is therefore drawn above the creation dialog.
  EXPECT_LT(create, remove);
}

}  // namespace
}  // namespace brisklane::app
