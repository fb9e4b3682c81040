// What the window lets a user build is what the session file keeps: splits
// and tabs stop at the reader's limits, with a notice, and a full tab comes
// back whole after a restart.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../../fs/temp_dir.hpp"
#include "app/boot.hpp"
#include "app/command_table.hpp"
#include "app/panes/commands.hpp"
#include "app/panes/operations.hpp"
#include "app/session_store.hpp"
#include "app/update.hpp"
#include "settings/session.hpp"

namespace brisklane::app {
namespace {

const ShellProfile kBash{"Bash", "/bin/bash", {}, ProgramKind::Other};

// The pane gets no size message, so no shell starts: these tests work on records and layout alone.
// The folder /work is only a name and need not exist.
App app_with_one_tab() {
  App app;
  app.shells = {kBash};
  handle_now(app, new_tab_with_shell(app, app, std::nullopt, std::string("/work")));
  return app;
}

// Counts the active tab only.
std::size_t pane_count(const App& app) {
  return app.tabs.at(app.active_tab).panes.panes().size();
}

class PaneLimits : public fs::test::TempDirTest {};

// One pane takes fifteen splits to become sixteen; the last round, i = 15, is the one refused.
// Rows and columns alternate, so the saved layout nests both directions.
TEST_F(PaneLimits, SixteenSplitsKeepSixteenPanesAndTheLayoutSurvivesARestart) {
  App app = app_with_one_tab();
  for (int i = 0; i < 16; ++i) {
    run_command(app, Command(i % 2 ? CommandKind::SplitDown : CommandKind::SplitRight));
    // Checked in each round, so that a refusal that comes too early is reported with its split
    // number.
    if (i < 15) {
      EXPECT_FALSE(app.notice) << "split " << i;
    }
  }
  EXPECT_EQ(pane_count(app), settings::kSessionMaxPanesPerTab);
  EXPECT_EQ(app.notice, std::string(kTooManyPanesNotice));
  EXPECT_EQ(app.terminals.size(), settings::kSessionMaxPanesPerTab);  // no stray record

  // Saved and read back, then rebuilt: the same sixteen panes.
  const settings::SavedSession saved = current_session(app);
  const auto path = dir_ / "session.toml";
  ASSERT_TRUE(settings::write_session(path, saved));
  const settings::SavedSession read = settings::read_session(path);
  ASSERT_EQ(read.tabs.size(), 1u);
  EXPECT_EQ(read, saved);

  App again;
  again.shells = {kBash};
  // The callback accepts every folder, so the restore does not depend on /work being present on
  // the machine.
  restore_session_layout(again, read, [](const std::filesystem::path&) { return true; });
  ASSERT_EQ(again.tabs.size(), 1u);
  EXPECT_EQ(pane_count(again), settings::kSessionMaxPanesPerTab);
  // Saving the rebuilt app must give an equal session, which checks the layout as well as the
  // number of panes.
  EXPECT_EQ(current_session(again), saved);
}

TEST_F(PaneLimits, TabsStopAtTheLimitWithANotice) {
  App app = app_with_one_tab();
  // One tab exists already, so this runs kSessionMaxTabs + 2 commands, of which kSessionMaxTabs -
  // 1 fit and three are refused.
  for (std::size_t i = 1; i < settings::kSessionMaxTabs + 3; ++i)
    run_command(app, Command(CommandKind::NewTab));
  EXPECT_EQ(app.tabs.size(), settings::kSessionMaxTabs);
  EXPECT_EQ(app.terminals.size(), settings::kSessionMaxTabs);
  EXPECT_EQ(app.notice, std::string(kTooManyTabsNotice));

  // The lower-level way in refuses as well and leaves no pane record behind.
  const std::uint64_t id = new_terminal_pane(app, app, kBash, std::nullopt, AgentKind::None);
  // The pane record exists before push_tab is called, so a refusal has to erase it again.
  handle_now(app, push_tab(app, app, id));
  EXPECT_EQ(app.tabs.size(), settings::kSessionMaxTabs);
  EXPECT_FALSE(app.terminals.contains(id));

  settings::SavedSession saved = current_session(app);
  // The reader must accept as many tabs as the window allows, or a restart would lose some.
  EXPECT_EQ(settings::parse_session(settings::session_text(saved)).tabs.size(),
            settings::kSessionMaxTabs);
}

// Two panes of the least size need one cell more than twice that size: 2 * kMinPaneColumns + 1
// columns split, one fewer does not. Only the direction of the split counts, so the third case is
// too narrow for SplitRight and still splits down.
TEST_F(PaneLimits, APaneTooSmallToShareIsNotSplit) {
  struct Case {
    std::uint16_t cols, rows;
    CommandKind kind;
    bool splits;
  };
  const Case cases[] = {
      {2 * kMinPaneColumns + 1, 24, CommandKind::SplitRight, true},
      {2 * kMinPaneColumns, 24, CommandKind::SplitRight, false},
      {2 * kMinPaneColumns, 2 * kMinPaneRows + 1, CommandKind::SplitDown, true},
      {200, 2 * kMinPaneRows, CommandKind::SplitDown, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cols << "x" << c.rows);
    App app = app_with_one_tab();
    TerminalPane& pane = app.terminals.at(app.tabs[0].focused);
    pane.cols = c.cols;
    pane.rows = c.rows;
    // With these fields set by hand the pane looks as if it had been shown at this size, and still
    // no shell runs.
    pane.awaiting_first_size = false;
    run_command(app, Command(c.kind));
    EXPECT_EQ(pane_count(app), c.splits ? 2u : 1u);
    EXPECT_EQ(app.notice.has_value(), !c.splits);
    if (!c.splits) {
      EXPECT_EQ(*app.notice, std::string(kPaneTooSmallNotice));
    }
    // A refused split must not leave the record of a pane that no grid holds.
    EXPECT_EQ(app.terminals.size(), pane_count(app));
  }
}

}  // namespace
}  // namespace brisklane::app
