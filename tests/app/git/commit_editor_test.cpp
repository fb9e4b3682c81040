// The git panel's commit message editor, typed into in a window-less
// toolkit context, committing with real git in a temporary repository.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../fs/temp_dir.hpp"
#include "app/git/actions.hpp"
#include "app/git/views.hpp"
#include "app/update.hpp"
#include "git/runner.hpp"
#include "git_app_fixture.hpp"
#include "ui/headless.hpp"

namespace brisklane::app {
namespace {

namespace stdfs = std::filesystem;

using testing::drain;
using CommitEditorTest = testing::GitRepoTest;

TEST_F(CommitEditorTest, EnterStartsALineAndTheCommitKeepsEveryLine) {
  fs::test::spit(repo_ / "a.txt", "a\n");
  // The panel's state is read before anything is staged, and drain runs the jobs on this thread,
  // so each line finds the results of the one before it.
  drain(app_, refresh_git_panel(app_, app_, true));
  drain(app_, update(app_, msg::StagePaths{{"a.txt"}}));
  app_.side_panel = SidePanel::Git;

  // Typed into the panel's own editor, each edit going through update.
  ui::Headless h({1200, 760});
  // Draws the panel from the current state and feeds the messages it produced back through update,
  // so the next frame sees the edited text.
  auto frame = [&] {
    for (Message& m : h.frame(git_panel(app_))) drain(app_, update(app_, std::move(m)));
  };
  // Press and release get a frame each, so the new line has reached app_ before more text is
  // typed.
  auto enter = [&] {
    h.key(ui::NamedKey::Enter, true);
    frame();
    h.key(ui::NamedKey::Enter, false);
    frame();
  };
  h.ops().focus("git-commit-message");
  for (int i = 0; i < 3; ++i) frame();
  h.type_text("Subject line");
  frame();
  enter();
  // The first Enter ends the subject and the second leaves the blank line that git expects before
  // a body.
  enter();
  h.type_text("Body line");
  frame();
  frame();
  ASSERT_EQ(app_.git.commit_message.text, "Subject line\n\nBody line");
  EXPECT_TRUE(can_commit(app_));

  drain(app_, update(app_, msg::RunCommand{Command(CommandKind::GitCommit)}));
  ASSERT_TRUE(app_.git.last_result && app_.git.last_result->ok());
  auto log = git::run_git(repo_, {"log", "-1", "--format=%B"}, std::chrono::seconds(30));
  ASSERT_TRUE(log.ok());
  // The stored message ends with one newline and git log adds another after the entry, hence two
  // at the end.
  EXPECT_EQ(log.value().stdout, "Subject line\n\nBody line\n\n");
  EXPECT_TRUE(app_.git.commit_message.text.empty());
  // The cursor must go back along with the text, or it would point past the end of the emptied
  // message.
  EXPECT_EQ(app_.git.commit_message.cursor, 0u);
}

}  // namespace
}  // namespace brisklane::app
