/*
 * Sends messages to an App and checks both the state they leave and the Task that comes back. The
 * work in a Task is not carried out by itself: the tests pick operations out of it by type and
 * call their callbacks by hand, standing in for the window, the clipboard or a background thread.
 * Most tests go through dispatch_message. Those on the tab strip and the bells go through update,
 * which also does work that depends on the state after the message.
 */
#include "app/update.hpp"
#include "app/agents/handlers.hpp"
#include "app/compare/handlers.hpp"
#include "app/docker/handlers.hpp"
#include "app/explorer/handlers.hpp"
#include "app/git/handlers.hpp"
#include "app/monitor/handlers.hpp"
#include "app/workspace/handlers.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <type_traits>
#include <variant>

#include "app/boot.hpp"
#include "app/panes/operations.hpp"
#include "app/subscriptions.hpp"

namespace brisklane::app {
namespace {

// The last tab made ends up active, and later tests rely on it: with two tabs, tabs[1] is the one
// on screen.
App app_with_tabs(std::size_t count) {
  App app;
  app.shells = {ShellProfile{"bash", "/bin/bash", {}, ProgramKind::Other}};
  for (std::size_t i = 0; i < count; ++i)
    handle_now(app, new_tab_with_shell(app, app, std::nullopt, std::nullopt));
  return app;
}

template <class Op>
std::size_t count_ops(const Task& t) {
  return t.all<Op>().size();
}

TEST(Message, CopiesAreDeep) {
  Message a = msg::StagePaths{{"a.txt", "b.txt"}};
  Message b = a;
  // The string sits in a vector inside the variant, so a copy that shared its storage would change
  // the original too.
  std::get<msg::StagePaths>(b).paths[0] = "changed";
  EXPECT_EQ(std::get<msg::StagePaths>(a).paths[0], "a.txt");

  // The copy must also keep a failed result with its error text, not only plain values.
  Message d = msg::DiffLoaded{"f.c", DiffMode::Untracked, Result<DiffText>::failure("no repo")};
  Message e = d;
  const auto& got = std::get<msg::DiffLoaded>(e);
  EXPECT_EQ(got.mode, DiffMode::Untracked);
  EXPECT_EQ(got.diff.error(), "no repo");
}

TEST(Update, CloseRequestedClosesTheWindow) {
  App app = app_with_tabs(1);
  Task t = dispatch_message(app, msg::CloseRequested{});
  EXPECT_EQ(count_ops<Task::CloseWindow>(t), 1u);
}

TEST(Update, RegainingFocusTicksAtOnce) {
  App app;
  // An App starts out focused, so this is a real change of state.
  Task lost = dispatch_message(app, msg::WindowFocused{false});
  EXPECT_FALSE(app.window_focused);
  EXPECT_TRUE(lost.empty());

  Task regained = dispatch_message(app, msg::WindowFocused{true});
  EXPECT_TRUE(app.window_focused);
  auto sends = regained.all<Task::Send>();
  // The timers for these two stop without focus, so waiting for them would leave old data on show
  // for up to 2 and 4 seconds. The order is fixed too: Tick before GitTick.
  ASSERT_EQ(sends.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<msg::Tick>(sends[0]->message));
  EXPECT_TRUE(std::holds_alternative<msg::GitTick>(sends[1]->message));

  // Focus reported again without a loss in between is no change.
  EXPECT_TRUE(dispatch_message(app, msg::WindowFocused{true}).empty());
}

TEST(Update, ScreenshotTickAsksForTheWindowImage) {
  App app;
  Task t = dispatch_message(app, msg::ScreenshotTick{});
  auto shots = t.all<Task::TakeScreenshot>();
  ASSERT_EQ(shots.size(), 1u);
  ui::Screenshot s;
  s.width = 2;
  s.height = 1;
  // Two by one pixels at four bytes each make 8 bytes.
  s.rgba.assign(8, 0xFF);
  // There is no window to deliver an image, so the test hands one to the callback itself.
  Message result = shots[0]->then(s);
  ASSERT_TRUE(std::holds_alternative<msg::ScreenshotTaken>(result));
  EXPECT_EQ(std::get<msg::ScreenshotTaken>(result).screenshot.width, 2);
}

// A failure names its job: the subsystem that started it frees that job's
// flag (or a dialog or listing would stay wedged) and no other; every
// failure tells the user.
TEST(Update, TaskFailedFreesTheFlagOfItsJob) {
  // Marks every job as running. The dialog has to be made first, because its flag lives inside it.
  auto busy = [](App& app) {
    app.worktree_dialog = WorktreeDialog{};
    app.worktree_dialog->creating = true;
    app.git.pending_request = "/repo";
    app.git.job_busy = true;
    app.monitor.sampling = true;
    app.explorer.poll_busy = true;
    app.git_dashboard.busy = true;
    app.agents.branch_read_busy = true;
    app.docker.listing_busy = true;
    app.docker.action_busy = true;
    app.compare.busy = true;
  };
  // The order here must match that of the job names below, since one index is used for both. The
  // Git panel's job has no bool: a pending request is what marks it as running.
  auto flags = [](const App& app) {
    return std::vector<bool>{app.worktree_dialog->creating,
                             app.git.pending_request.has_value(),
                             app.git.job_busy,
                             app.monitor.sampling,
                             app.explorer.poll_busy,
                             app.git_dashboard.busy,
                             app.agents.branch_read_busy,
                             app.docker.listing_busy,
                             app.docker.action_busy,
                             app.compare.busy};
  };
  const std::vector<std::string_view> jobs = {
      kWorktreeCreateJob, kGitPanelJob,   kGitChangeJob,  kMonitorSampleJob, kExplorerPollJob,
      kGitDashboardJob,   kBranchReadJob, kDockerListJob, kDockerActionJob,  kCompareJob};
  // Each job gets a fresh App with all flags set, and only its own may fall. At index 2, for
  // instance, kGitChangeJob clears git.job_busy but leaves git.pending_request, although both
  // belong to Git.
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    App app;
    busy(app);
    dispatch_message(app, msg::TaskFailed{jobs[i]});
    std::vector<bool> expected(jobs.size(), true);
    expected[i] = false;
    EXPECT_EQ(flags(app), expected) << jobs[i];
    EXPECT_EQ(app.notice, "A background task failed unexpectedly; it will be retried.");
  }
  App app;
  busy(app);
  // This job has no flag among the ten, so all of them stay set, but the user is still told.
  dispatch_message(app, msg::TaskFailed{"close-check"});
  EXPECT_EQ(flags(app), std::vector<bool>(jobs.size(), true));
  EXPECT_TRUE(app.notice);
}

TEST(Update, MenuOpenTogglesAndHoverSwitches) {
  App app;
  // With no menu open, moving over the bar must not open one.
  dispatch_message(app, msg::MenuHover{2});
  EXPECT_FALSE(app.menu_bar.is_open());
  dispatch_message(app, msg::MenuOpen{1});
  EXPECT_EQ(app.menu_bar.open_menu, 1u);
  dispatch_message(app, msg::MenuItemHover{3});
  EXPECT_EQ(app.menu_bar.hovered_item, 3u);
  dispatch_message(app, msg::MenuHover{2});
  EXPECT_EQ(app.menu_bar.open_menu, 2u);
  // The hovered index counted items of the menu just left, so it means nothing in the new one.
  EXPECT_FALSE(app.menu_bar.hovered_item);
  // Asking for the menu that is already open closes it.
  dispatch_message(app, msg::MenuOpen{2});
  EXPECT_FALSE(app.menu_bar.is_open());
}

TEST(Update, SimpleStateChanges) {
  App app;
  // The fields are filled first, so each message below has something to clear.
  app.notice = "x";
  app.settings_problems = {"p"};
  app.about_shown = app.shortcuts_shown = true;
  dispatch_message(app, msg::FileHovered{});
  EXPECT_TRUE(app.file_hover);
  // A drop ends the hover by itself; no separate message for leaving the window is needed.
  dispatch_message(app, msg::FileDropped{"/tmp/f"});
  EXPECT_FALSE(app.file_hover);
  dispatch_message(app, msg::DismissNotice{});
  dispatch_message(app, msg::DismissSettingsProblems{});
  dispatch_message(app, msg::CloseAbout{});
  dispatch_message(app, msg::CloseShortcuts{});
  EXPECT_FALSE(app.notice);
  EXPECT_TRUE(app.settings_problems.empty());
  EXPECT_FALSE(app.about_shown || app.shortcuts_shown);
  dispatch_message(app, msg::AskSwitchBranch{"feature"});
  EXPECT_EQ(app.git.switch_branch, "feature");
  dispatch_message(app, msg::CancelSwitchBranch{});
  EXPECT_FALSE(app.git.switch_branch);
}

TEST(Update, PaneResizedSetsTheActiveTabsSplit) {
  App app = app_with_tabs(1);
  // The reference stays good because no tab is added after this; the second pane goes into the
  // grid of the same tab.
  Tab& tab = app.tabs[0];
  std::uint64_t second = new_terminal_pane(app, app, app.shells[0], std::nullopt, AgentKind::None);
  ASSERT_TRUE(tab.panes.split(tab.focused, SplitAxis::SideBySide, second));
  // After the split the root is the split node rather than a pane, so this is the id that a resize
  // names.
  std::uint64_t split_id = *tab.panes.root();
  dispatch_message(app, msg::PaneResized{split_id, 0.3f});
  EXPECT_FLOAT_EQ(std::get<PaneGrid::Split>(*tab.panes.node(split_id)).ratio, 0.3f);
}

TEST(Update, UnhandledMessagesChangeNothing) {
  App app = app_with_tabs(2);
  std::size_t tabs = app.tabs.size();
  // A pane made by mistake would move this counter even if no tab appeared.
  std::uint64_t next = app.next_pane_id;
  Task t = dispatch_message(app, msg::Session{1, 1, SessionEvent{SessionEvent::Bell{}}});
  EXPECT_TRUE(t.empty());
  EXPECT_EQ(app.tabs.size(), tabs);
  EXPECT_EQ(app.next_pane_id, next);
}

TEST(Update, TabStripFollowsTheActiveTab) {
  struct Case {
    std::size_t tabs;
    std::size_t active;
    float x;
  };
  // The expected x is the active index over the last index: 4 of 4 gives 1, 2 of 4 gives 0.5. A
  // single tab has last index 0 and must give 0, not a division by zero.
  for (const Case& c : {Case{1, 0, 0.0f}, Case{5, 4, 1.0f}, Case{5, 2, 0.5f}}) {
    App app = app_with_tabs(c.tabs);
    // Set directly, without a message, so the snap has to come from comparing states and not from
    // a handler for switching tabs.
    app.active_tab = c.active;
    Task t = update(app, msg::Tick{});
    auto snaps = t.all<Task::SnapTo>();
    ASSERT_EQ(snaps.size(), 1u);
    EXPECT_EQ(snaps[0]->id, "brisklane-tabs");
    EXPECT_FLOAT_EQ(snaps[0]->x, c.x);
    EXPECT_FLOAT_EQ(snaps[0]->y, 0.0f);
    EXPECT_EQ(snaps[0]->keep, "tab-entry-" + std::to_string(c.active));  // and never cut
    // Nothing changed since: no second snap.
    EXPECT_TRUE(update(app, msg::Tick{}).all<Task::SnapTo>().empty());
  }
}

TEST(Update, VisiblePanesLoseTheirBellOnlyWhileFocused) {
  App app = app_with_tabs(2);
  std::uint64_t shown = app.tabs[1].focused;
  std::uint64_t hidden = app.tabs[0].focused;
  app.terminals.at(shown).bell = true;
  app.terminals.at(hidden).bell = true;
  // A bell that rings while the user is elsewhere must still be seen on return, so an update
  // without focus keeps it even on the visible pane.
  app.window_focused = false;
  update(app, msg::GitTick{});
  EXPECT_TRUE(app.terminals.at(shown).bell);
  // The message that brings focus back clears the bell in the same update; the pane in the other
  // tab keeps its own.
  update(app, msg::WindowFocused{true});
  EXPECT_FALSE(app.terminals.at(shown).bell);
  EXPECT_TRUE(app.terminals.at(hidden).bell);
}

}  // namespace
}  // namespace brisklane::app

namespace brisklane::app {
namespace {

TEST(SaveScreenshot, WritesPngAndRefusesMalformedFrames) {
  // The process id keeps test runs at the same time out of each other's folder.
  auto dir =
      std::filesystem::temp_directory_path() / ("appcore-shot-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  ui::Screenshot good;
  good.width = 3;
  good.height = 2;
  good.rgba.assign(3 * 2 * 4, 0x80);
  struct Case {
    int width, height;
    std::size_t bytes;
  };
  // An empty image, one with 20 bytes where 3 x 2 x 4 = 24 are needed, and one with a negative
  // width.
  for (const Case& c : {Case{0, 0, 0}, Case{3, 2, 20}, Case{-1, 2, 8}}) {
    ui::Screenshot bad;
    bad.width = c.width;
    bad.height = c.height;
    bad.rgba.assign(c.bytes, 0);
    save_screenshot(bad, dir / "bad.png");
    // The cases share one path, so a file written by one of them would make the later ones fail as
    // well.
    EXPECT_FALSE(std::filesystem::exists(dir / "bad.png")) << c.width << "x" << c.height;
  }

  ::setenv(kScreenshotEnv, (dir / "shot.png").c_str(), 1);
  App app;
  // The handler takes the target path from the variable, so it must stay set until this call
  // returns. The file is read straight after, so it has to be written within the call.
  dispatch_message(app, msg::ScreenshotTaken{good});
  ::unsetenv(kScreenshotEnv);
  std::ifstream in(dir / "shot.png", std::ios::binary);
  std::string head(8, '\0');
  in.read(head.data(), 8);
  // These eight bytes are the signature that opens every PNG file. If the file could not be read,
  // the buffer would still hold zeros and the comparison would fail.
  EXPECT_EQ(head, std::string("\x89PNG\r\n\x1a\n", 8));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace brisklane::app

namespace brisklane::app {
namespace {

TEST(Update, FocusPaneOnlyWithinTheActiveTab) {
  App app = app_with_tabs(2);
  // The second of two tabs is the active one, so the split below puts both panes within reach of
  // the message.
  Tab& tab = app.tabs[1];
  std::uint64_t first = tab.focused;
  std::uint64_t second = new_terminal_pane(app, app, app.shells[0], std::nullopt, AgentKind::None);
  tab.panes.split(first, SplitAxis::Stacked, second);
  dispatch_message(app, msg::FocusPane{second});
  EXPECT_EQ(tab.focused, second);
  dispatch_message(app, msg::FocusPane{app.tabs[0].focused});  // a pane of another tab
  EXPECT_EQ(tab.focused, second);
}

TEST(Update, PasteRequestedReadsTheClipboard) {
  App app;
  Task t = dispatch_message(app, msg::PasteRequested{});
  auto reads = t.all<Task::ReadClipboard>();
  ASSERT_EQ(reads.size(), 1u);
  EXPECT_EQ(reads[0]->which, ui::Selection::Clipboard);
  // Text with no error becomes a ClipboardRead message, which a later dispatch would paste.
  Message m = reads[0]->then(ui::ClipboardText{std::string("ls"), {}});
  EXPECT_EQ(std::get<msg::ClipboardRead>(m).text, "ls");

  // A middle click reads the primary selection.
  Task primary = dispatch_message(app, msg::PasteRequested{true});
  ASSERT_EQ(primary.all<Task::ReadClipboard>().size(), 1u);
  EXPECT_EQ(primary.all<Task::ReadClipboard>()[0]->which, ui::Selection::Primary);
}

TEST(Update, AClipboardThatCannotBeReadIsANotice) {
  App app;
  // The reason comes without a full stop; the notice puts its own words before it and the stop
  // after it.
  dispatch_message(app, msg::ClipboardRead{std::nullopt, std::string("it is larger than 64 MiB")});
  EXPECT_EQ(app.notice,
            "Nothing pasted: the clipboard could not be read: it is larger than 64 MiB.");
  app.notice.reset();
  dispatch_message(app, msg::ClipboardRead{});  // nothing there: nothing said
  EXPECT_FALSE(app.notice);
}

TEST(Update, FindQueryDebouncesByGeneration) {
  App app;
  EXPECT_TRUE(dispatch_message(app, msg::FindQueryChanged{"x"}).empty());  // bar closed

  app.find_bar = FindBar{};
  // Both start as true to show that a changed query throws away the old search result.
  app.find_bar->searched = app.find_bar->found = true;
  dispatch_message(app, msg::FindQueryChanged{"e"});
  Task t = dispatch_message(app, msg::FindQueryChanged{"er"});
  EXPECT_EQ(app.find_bar->query, "er");
  // The count starts at 0 and rises with each change: "e" makes it 1 and "er" 2.
  EXPECT_EQ(app.find_bar->generation, 2u);
  EXPECT_FALSE(app.find_bar->searched || app.find_bar->found);
  auto jobs = t.all<Task::Job>();
  ASSERT_EQ(jobs.size(), 1u);
  // The job's message carries the generation it was made for, so the one from "e", with 1, can be
  // told from the current 2 and ignored.
  Message m = jobs[0]->run();
  EXPECT_EQ(std::get<msg::FindDebounced>(m).generation, 2u);
  // A job that fails must still end in a message, or nothing would learn of it.
  EXPECT_TRUE(std::holds_alternative<msg::TaskFailed>(jobs[0]->on_failure("boom")));
}

TEST(Update, ExplorerScrollOffsetIsClamped) {
  struct Case {
    float offset, viewport, content, want;
  };
  // The largest offset is content less viewport: 400 - 100 = 300, so 900 becomes 300. Content of
  // 50 in a viewport of 100 would give -50, so the limit is then 0 and the offset 20 becomes 0.
  for (const Case& c : {Case{50, 100, 400, 50}, Case{-5, 100, 400, 0}, Case{900, 100, 400, 300},
                        Case{20, 100, 50, 0}}) {
    App app;
    dispatch_message(app, msg::ExplorerScrolled{ScrollViewport{c.offset, c.viewport, c.content}});
    EXPECT_FLOAT_EQ(app.explorer.scroll_offset, c.want) << c.offset;
    EXPECT_FLOAT_EQ(app.explorer.viewport_height, c.viewport);
  }
}

TEST(Update, DialogInputsNeedTheirDialog) {
  App app;
  // Text that arrives after its dialog has closed must not bring the dialog back.
  dispatch_message(app, msg::GoToFolderInput{"/tmp"});
  dispatch_message(app, msg::WorktreeBranchInput{"agent/x"});
  EXPECT_FALSE(app.explorer.go_to_folder || app.worktree_dialog);

  // Starts with an error on show, since typing has to remove it along with storing the text.
  app.explorer.go_to_folder = GoToFolder{"", "Type a folder path."};
  dispatch_message(app, msg::GoToFolderInput{"/tmp"});
  EXPECT_EQ(app.explorer.go_to_folder->text, "/tmp");
  EXPECT_FALSE(app.explorer.go_to_folder->error);

  app.worktree_dialog = WorktreeDialog{};
  app.worktree_dialog->error = "Type a branch name.";
  app.worktree_dialog->creating = true;
  dispatch_message(app, msg::WorktreeBranchInput{"agent/x"});
  EXPECT_EQ(app.worktree_dialog->branch, "agent/x");
  EXPECT_FALSE(app.worktree_dialog->error);
  dispatch_message(app, msg::WorktreeCancel{});
  EXPECT_TRUE(app.worktree_dialog);  // creating: stays
  // Stands in for the end of the creating job, after which Cancel may close the dialog.
  app.worktree_dialog->creating = false;
  dispatch_message(app, msg::WorktreeCancel{});
  EXPECT_FALSE(app.worktree_dialog);
}

TEST(Update, WorktreeRemovedClearsOnlyItsOwnNotice) {
  App app;
  app.notice = "Something else.";
  // Without an error text the message reports success, which must leave a notice from elsewhere
  // alone.
  dispatch_message(app, msg::WorktreeRemoved{});
  EXPECT_EQ(app.notice, "Something else.");
  dispatch_message(app, msg::WorktreeRemoved{"worktree is dirty"});
  EXPECT_EQ(app.notice, "git did not remove the worktree: worktree is dirty");
  // The notice on show is now the one about the failed removal, so a later success takes it away.
  dispatch_message(app, msg::WorktreeRemoved{});
  EXPECT_FALSE(app.notice);
}

TEST(Update, ProjectScanStoredOnlyForTheFolderAsked) {
  App app;
  app.agents.last_scanned_folder = "/repo";
  // A scan that ends after the user has moved to another folder arrives with the old folder's name
  // and is dropped.
  dispatch_message(app, msg::ProjectContextScanned{"/other", ProjectContext{"/other"}});
  EXPECT_FALSE(app.agents.project);
  // std::filesystem holds "/repo/" and "/repo" to be different paths, so a plain comparison would
  // drop this result. The trailing slash must not count.
  dispatch_message(app, msg::ProjectContextScanned{"/repo/", ProjectContext{"/repo"}});
  ASSERT_TRUE(app.agents.project);
  EXPECT_EQ(app.agents.project->folder, std::filesystem::path("/repo"));
}

}  // namespace
}  // namespace brisklane::app
