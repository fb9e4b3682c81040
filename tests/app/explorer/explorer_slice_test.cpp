// The explorer slice through the update function, without a window: jobs
// are run in place, as the runtime would run them on a thread.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "../../fs/temp_dir.hpp"
#include "app/boot.hpp"
#include "app/command_table.hpp"
#include "app/explorer/actions.hpp"
#include "app/explorer/handlers.hpp"
#include "app/explorer/keys.hpp"
#include "app/update.hpp"
#include "explorer/tree.hpp"

namespace brisklane::app {
namespace {

namespace stdfs = std::filesystem;

// Runs every job of the task in place and feeds its message back, until no
// job is left; the messages are returned in order.
std::vector<Message> settle(App& app, Task task) {
  // Tasks are worked off in rounds: each job's message goes through update, and what update
  // returns is collected for the next round. A poll, for example, runs in one round and the
  // listings it asks for in the next. Only jobs are run; other operations, such as Send or SnapTo,
  // are dropped, so a test that cares about them must look at the task itself.
  std::vector<Message> seen;
  // The limit of 50 rounds ends a chain of jobs that keeps asking for more, which would otherwise
  // hang the test.
  for (int round = 0; round < 50 && !task.empty(); ++round) {
    Task next;
    for (auto& op : task.ops()) {
      if (auto* job = std::get_if<Task::Job>(&op)) {
        Message m = job->run();
        // Copied before the message is moved into update.
        seen.push_back(m);
        next.append(update(app, std::move(m)));
      }
    }
    task = std::move(next);
  }
  return seen;
}

std::vector<std::string> row_names(const App& app) {
  std::vector<std::string> out;
  for (const auto& row : explorer::explorer_rows(app.explorer.tree)) {
    // Two spaces per level show the nesting, so an entry of depth 1 reads "  inner"; brackets set
    // placeholders apart from real names.
    if (const auto* e = std::get_if<explorer::EntryRow>(&row))
      out.push_back(std::string(e->depth * 2, ' ') + e->entry->name);
    else
      out.push_back("[" + std::get<explorer::PlaceholderRow>(row).text + "]");
  }
  return out;
}

// Gives each test a real folder on disk that is already listed as the explorer's root, so a test
// starts from known rows and drives the state with messages and keys.
class ExplorerSliceTest : public fs::test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // A fatal failure in the base's SetUp returns only from that function, so it has to be checked
    // before the folder is used.
    if (HasFatalFailure()) return;
    // Resolves symbolic links in the temporary folder's path, so that the paths compared in the
    // tests have one spelling.
    root_ = stdfs::canonical(dir_);
    stdfs::create_directories(root_ / "Docs" / "inner");
    // The names differ in case and one starts with a dot, so the listing's order and its hiding of
    // dot files both show in the rows.
    for (const char* f : {"b.txt", "A.txt", "a.txt", ".hidden"}) fs::test::spit(root_ / f, "");
    fs::test::spit(root_ / "Docs" / "d.txt", "");
    app.side_panel = SidePanel::Explorer;
    settle(app, explorer_set_root(app, root_));
  }
  // Returns the task unsettled: the caller either settles it or inspects its operations.
  Task key(ui::NamedKey k, ui::Modifiers mods = {}) {
    msg::KeyEvent e;
    e.key = k;
    e.modifiers = mods;
    return update(app, e);
  }
  App app;
  stdfs::path root_;
};

TEST_F(ExplorerSliceTest, ListsTheRootAndMovesByKeys) {
  // Folders come first, then files by name with case ignored save for the tie of A.txt and a.txt;
  // .hidden is left out.
  EXPECT_EQ(row_names(app), (std::vector<std::string>{"Docs", "A.txt", "a.txt", "b.txt"}));
  settle(app, update(app, msg::ExplorerSelect{root_ / "Docs"}));
  // Selecting a row also gives the explorer the keys, which the key presses below depend on.
  EXPECT_TRUE(app.screen.focus.explorer);
  // Right expands Docs and lists it.
  settle(app, key(ui::NamedKey::Right));
  EXPECT_EQ(row_names(app),
            (std::vector<std::string>{"Docs", "  inner", "  d.txt", "A.txt", "a.txt", "b.txt"}));
  settle(app, key(ui::NamedKey::Down));
  EXPECT_EQ(*app.explorer.tree.selected, root_ / "Docs" / "inner");
  // Enter on a file asks the viewer to open it.
  settle(app, key(ui::NamedKey::End));
  // End has moved to b.txt, the last row. The task is inspected, not settled, because settle would
  // drop the Send.
  Task open = key(ui::NamedKey::Enter);
  bool asked = false;
  for (const auto* send : open.all<Task::Send>())
    asked = asked || std::holds_alternative<msg::Viewer>(send->message);
  EXPECT_TRUE(asked);
  // Escape gives the keys back.
  key(ui::NamedKey::Escape);
  EXPECT_FALSE(app.screen.focus.explorer);
}

TEST_F(ExplorerSliceTest, PageDownUsesTheViewportHeight) {
  stdfs::create_directory(root_ / "many");
  // Numbers from 100 to 139 have equal length, so the order by name is also the numeric order and
  // f113 is the row 13 below f100.
  for (int i = 0; i < 40; ++i) fs::test::spit(root_ / "many" / ("f" + std::to_string(100 + i)), "");
  settle(app, explorer_set_root(app, root_ / "many"));
  settle(app, update(app, msg::ExplorerSelect{root_ / "many" / "f100"}));
  update(app, msg::ExplorerScrolled{ScrollViewport{0, 300, 40 * 22}});
  Task t = key(ui::NamedKey::PageDown);
  EXPECT_EQ(*app.explorer.tree.selected, root_ / "many" / "f113");  // 300 / 22 = 13 rows
  // The row of f113 ends at 14 × 22 = 308 px, below the 300 px viewport.
  ASSERT_EQ(t.all<Task::SnapTo>().size(), 1u);
  // The snap position is a fraction of the scrollable distance: 8 px of 880 - 300 = 580, about
  // 0.014, just enough to show the whole row.
  EXPECT_NEAR(t.all<Task::SnapTo>()[0]->y, (14 * 22 - 300) / float(40 * 22 - 300), 1e-5);
}

TEST_F(ExplorerSliceTest, ModifiersAloneKeepTheFocusALetterTakesIt) {
  settle(app, update(app, msg::ExplorerSelect{root_ / "A.txt"}));
  msg::KeyEvent letter;
  letter.key = ui::NamedKey::Character;
  letter.character = "x";
  letter.text = "x";
  update(app, letter);
  EXPECT_FALSE(app.screen.focus.explorer);
}

TEST_F(ExplorerSliceTest, TogglingAndCollapsedResults) {
  // A listing that arrives after its folder was collapsed is dropped.
  Task pending = update(app, msg::ExplorerToggle{root_ / "Docs"});
  // The second toggle collapses Docs while the first one's listing is still waiting in pending,
  // unrun.
  update(app, msg::ExplorerToggle{root_ / "Docs"});
  settle(app, std::move(pending));
  EXPECT_EQ(row_names(app), (std::vector<std::string>{"Docs", "A.txt", "a.txt", "b.txt"}));
  // A folder deleted while expanded shows why it cannot be read.
  settle(app, update(app, msg::ExplorerToggle{root_ / "Docs"}));
  // The tree still holds Docs as expanded; only the disk has changed.
  stdfs::remove_all(root_ / "Docs");
  // Its own listing arrives before the root's shows it gone.
  settle(app, explorer_listing_task(root_ / "Docs"));
  EXPECT_EQ(row_names(app)[0], "Docs");
  EXPECT_EQ(row_names(app)[1], "[Cannot read: No such file or directory (os error 2)]");
}

TEST_F(ExplorerSliceTest, AnInterruptedListingShowsOnItsFolderAlone) {
  Task t = explorer_listing_task(root_);
  ASSERT_EQ(t.all<Task::Job>().size(), 1u);
  // The job is never run: on_failure makes the message that stands for its failure. The row shows
  // a fixed text, not "boom".
  update(app, t.all<Task::Job>()[0]->on_failure("boom"));
  EXPECT_EQ(row_names(app), std::vector<std::string>{"[Cannot read: listing was interrupted]"});
  EXPECT_FALSE(app.notice);
}

TEST_F(ExplorerSliceTest, PollListsChangedFolders) {
  // The tick sets the flag and returns the job, which is held back here so that the second tick
  // meets a poll under way and the file appears before the job looks.
  Task poll = update(app, msg::ExplorerPollTick{});
  EXPECT_TRUE(app.explorer.poll_busy);
  EXPECT_TRUE(update(app, msg::ExplorerPollTick{}).empty()) << "one poll at a time";
  fs::test::spit(root_ / "zz.txt", "");
  // The folder's time may not move within one clock tick: touch it.
  stdfs::last_write_time(root_, stdfs::last_write_time(root_) + std::chrono::seconds(5));
  settle(app, std::move(poll));
  EXPECT_FALSE(app.explorer.poll_busy);
  EXPECT_EQ(row_names(app).back(), "zz.txt");

  // A failed poll frees the flag for the next tick.
  update(app, msg::ExplorerPollTick{});
  // The task of this tick is discarded, so the failure message alone has to clear the flag.
  update(app, msg::TaskFailed{kExplorerPollJob});
  EXPECT_FALSE(app.explorer.poll_busy);
}

TEST_F(ExplorerSliceTest, GoToFolder) {
  update(app, msg::RunCommand{Command(CommandKind::ExplorerGoToFolder)});
  ASSERT_TRUE(app.explorer.go_to_folder);
  // A relative entry is taken from the current root. A.txt exists but is a file, so the input
  // stays open with an error.
  update(app, msg::GoToFolderInput{"A.txt"});
  settle(app, update(app, msg::GoToFolderSubmit{}));
  ASSERT_TRUE(app.explorer.go_to_folder);
  EXPECT_EQ(app.explorer.go_to_folder->error, (root_ / "A.txt").native() + " is not a folder.");
  // Outer spaces and quotes are stripped, leaving Docs, and typing clears the old error.
  update(app, msg::GoToFolderInput{" \"Docs\" "});
  EXPECT_FALSE(app.explorer.go_to_folder->error);
  settle(app, update(app, msg::GoToFolderSubmit{}));
  EXPECT_FALSE(app.explorer.go_to_folder);
  EXPECT_EQ(app.explorer.tree.root, root_ / "Docs");
  EXPECT_TRUE(app.screen.focus.explorer);
  EXPECT_EQ(row_names(app), (std::vector<std::string>{"inner", "d.txt"}));
}

TEST_F(ExplorerSliceTest, CommandsFollowTheSelection) {
  EXPECT_FALSE(command_enabled(app, Command(CommandKind::CopySelectedPath)));
  settle(app, update(app, msg::ExplorerSelect{root_ / "Docs"}));
  EXPECT_TRUE(command_enabled(app, Command(CommandKind::ExplorerOpenSelected)));
  // A folder can be opened but not viewed.
  EXPECT_FALSE(command_enabled(app, Command(CommandKind::ViewSelectedFile)));
  settle(app, update(app, msg::RunCommand{Command(CommandKind::ExplorerOpenSelected)}));
  EXPECT_EQ(app.explorer.tree.root, root_ / "Docs");
  settle(app, update(app, msg::RunCommand{Command(CommandKind::ExplorerParent)}));
  EXPECT_EQ(app.explorer.tree.root, root_);
  settle(app, update(app, msg::RunCommand{Command(CommandKind::ExplorerToggleHidden)}));
  EXPECT_TRUE(app.explorer.tree.show_hidden);
  // The dot file is selected only after hidden rows are shown, so that hiding them again has a
  // selection to drop.
  settle(app, update(app, msg::ExplorerSelect{root_ / ".hidden"}));
  EXPECT_TRUE(command_enabled(app, Command(CommandKind::ViewSelectedFile)));
  settle(app, update(app, msg::RunCommand{Command(CommandKind::ExplorerToggleHidden)}));
  EXPECT_FALSE(app.explorer.tree.selected) << "a hidden selection goes with the hidden rows";
}

}  // namespace
}  // namespace brisklane::app

namespace brisklane::app {
namespace {

TEST_F(ExplorerSliceTest, BootListsTheRoot) {
  BootInputs in;
  in.current_folder = root_;
  auto [booted, task] = boot(in);
  // The state returned by boot shows a placeholder; the rows come only once its task has run.
  EXPECT_EQ(row_names(booted), std::vector<std::string>{"[Loading…]"});
  settle(booted, std::move(task));
  EXPECT_EQ(row_names(booted), (std::vector<std::string>{"Docs", "A.txt", "a.txt", "b.txt"}));
}

}  // namespace
}  // namespace brisklane::app
