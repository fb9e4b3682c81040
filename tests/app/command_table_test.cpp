/*
 * Runs commands and messages against an App and checks both what changed in it and what the
 * returned Task asks for. Requests such as clipboard writes, focus moves and background jobs are
 * read out of the Task with all<>, and a test that needs a job's result runs the job itself. Tests
 * start from app_with_tabs, whose panes have no session until attach_offline gives them an
 * emulator. Those that open files, folders or links put a FakeOpener in place of the desktop's
 * opener and read back the calls it recorded.
 */
#include "app/command_table.hpp"
#include "app/update.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "../terminal/session_test_util.hpp"
#include "app/boot.hpp"
#include "app/panes/operations.hpp"
#include "app/settings/apply_settings.hpp"
#include "app/style/theme.hpp"
#include "app/workspace/commands.hpp"
#include "opener_fixture.hpp"
#include "settings/settings.hpp"
#include "terminal/operations.hpp"

namespace brisklane::app {
namespace {

namespace stdfs = std::filesystem;
using K = CommandKind;
using terminal::testing::offline_session;

// Each new tab becomes the active one, so the index is set back to 0 to give every test the same
// start. With 0 tabs the App still has a shell, which the tab cycling table uses.
App app_with_tabs(std::size_t tabs) {
  App app;
  app.shells = {terminal::shell_profile_new("bash", "/bin/bash", {})};
  for (std::size_t i = 0; i < tabs; ++i)
    handle_now(app, new_tab_with_shell(app, app, std::nullopt, std::nullopt));
  app.active_tab = 0;
  return app;
}

// An emulator without a program, attached to the pane: output is fed by the
// test, input goes nowhere.
terminal::TerminalSession& attach_offline(App& app, std::uint64_t pane, int rows) {
  TerminalPane& p = app.terminals.at(pane);
  // Pane and emulator get the same row count, so a page has the same height whichever of the two a
  // command reads.
  p.rows = static_cast<std::uint16_t>(rows);
  // The reference points into the optional held by the pane, so it lasts only as long as that pane
  // and its session do.
  return p.session.emplace(offline_session(40, rows, 1000));
}

TEST(RunCommand, EveryCommandClosesTheMenuBar) {
  for (Command c : {Command(K::About), Command(K::ZoomIn), Command(K::NextTab), Command(K::Quit),
                    Command::theme(ThemeId::Cyber), Command(K::GitHistory)}) {
    // A fresh App for each command keeps the effects of one, such as Quit, away from the next.
    App app = app_with_tabs(1);
    app.menu_bar = MenuBar{2, 1};
    run_command(app, c);
    EXPECT_FALSE(app.menu_bar.is_open()) << command_id(c);
  }
}

// Running a command again moves it to the front instead of listing it twice: in, out, in leaves
// in, out.
TEST(RunCommand, RecentListMostRecentFirstWithoutRepeats) {
  App app = app_with_tabs(1);
  run_command(app, Command(K::ZoomIn));
  run_command(app, Command(K::ZoomOut));
  run_command(app, Command(K::ZoomIn));
  EXPECT_EQ(app.recent_commands, (std::vector<Command>{Command(K::ZoomIn), Command(K::ZoomOut)}));

  // Together with the two already listed these make six, one more than the limit. The oldest is
  // dropped, and that is ZoomOut, because ZoomIn was run again after it.
  for (K k : {K::About, K::ToggleViewer, K::KeyboardShortcuts, K::ZoomReset})
    run_command(app, Command(k));
  ASSERT_EQ(app.recent_commands.size(), kRecentCommandLimit);
  EXPECT_EQ(app.recent_commands.front(), Command(K::ZoomReset));
  EXPECT_EQ(app.recent_commands.back(), Command(K::ZoomIn));  // zoom_out went

  // Chosen-item commands stay out; a numbered shell goes in with its index.
  const auto before = app.recent_commands;
  // The palette command stays out as well. Tab 5 and terminal 99 don't exist, so this also runs
  // commands whose target is missing.
  for (Command c :
       {Command::select_tab(0), Command::close_tab_at(5), Command::with_key(K::DockerStart, 1),
        Command::with_key(K::StopTerminal, 99), Command(K::CommandPalette)}) {
    run_command(app, c);
    // The palette command leaves its list open; it is closed here so that it can't affect the
    // steps that follow.
    if (app.palette) app.palette.reset();
  }
  EXPECT_EQ(app.recent_commands, before);
  // Only one shell is detected, so this opens nothing, yet it is listed: a command is recorded
  // whether or not it had an effect.
  run_command(app, Command::new_tab_with_shell(3));
  EXPECT_EQ(app.recent_commands.front(), Command::new_tab_with_shell(3));
}

// A full-window page covers the terminals, so a command aimed at a terminal has to leave the page
// for its effect to be seen. Themes, the about box and the Git panel don't need that, and the page
// stays.
TEST(RunCommand, TerminalCommandsCloseFullWindowPages) {
  struct Case {
    Command command;
    bool closes;
  };
  const Case cases[] = {
      {Command(K::SplitRight), true},          {Command(K::Paste), true},
      {Command::select_tab(0), true},          {Command(K::FindInTerminal), true},
      {Command::theme(ThemeId::Cyber), false}, {Command(K::About), false},
      {Command(K::ToggleGitPanel), false},
  };
  for (const Case& c : cases) {
    for (const Page page : {Page::ControlCenter, Page::MissionControl, Page::Compare}) {
      App app = app_with_tabs(1);
      app.screen.page = page;
      run_command(app, c.command);
      EXPECT_EQ(app.screen.shows(page), !c.closes) << command_id(c.command);
    }
  }
}

// Cycling wraps at both ends: of three tabs, going back from 0 gives 2 and going on from 2 gives
// 0. Selecting index 3 of three is ignored and leaves 1. With no tabs the index stays 0, so the
// wrap must not take a remainder by zero.
TEST(RunCommand, TabsCycleAndSelect) {
  struct Case {
    std::size_t tabs;
    std::size_t active;
    Command command;
    std::size_t expected;
  };
  const Case cases[] = {
      {3, 0, Command(K::PreviousTab), 2}, {3, 2, Command(K::NextTab), 0},
      {3, 1, Command(K::NextTab), 2},     {3, 0, Command::select_tab(2), 2},
      {3, 1, Command::select_tab(3), 1},  {0, 0, Command(K::NextTab), 0},
  };
  for (const Case& c : cases) {
    App app = app_with_tabs(c.tabs);
    app.active_tab = c.active;
    EXPECT_TRUE(run_command(app, c.command).empty());
    EXPECT_EQ(app.active_tab, c.expected) << command_id(c.command);
  }
}

// Shell indexes count from 0, so with one shell detected only index 0 opens a tab.
TEST(RunCommand, NewTabsAndNumberedShells) {
  App app = app_with_tabs(1);
  run_command(app, Command(K::NewTab));
  EXPECT_EQ(app.tabs.size(), 2u);
  EXPECT_EQ(app.active_tab, 1u);
  run_command(app, Command::new_tab_with_shell(1));  // only one shell detected
  EXPECT_EQ(app.tabs.size(), 2u);
  run_command(app, Command::new_tab_with_shell(0));
  EXPECT_EQ(app.tabs.size(), 3u);
}

TEST(RunCommand, SplitsUnzoomAndFocusTheNewPane) {
  for (auto [kind, axis] : {std::pair{K::SplitRight, SplitAxis::SideBySide},
                            std::pair{K::SplitDown, SplitAxis::Stacked}}) {
    App app = app_with_tabs(1);
    const std::uint64_t first = app.tabs[0].focused;
    // This is the folder the shell says it is in now; the new pane must start there, just as a new
    // tab does.
    app.terminals.at(first).reported_folder = "/srv/work";
    run_command(app, Command(kind));
    Tab& tab = app.tabs[0];
    ASSERT_EQ(tab.panes.panes().size(), 2u);
    EXPECT_NE(tab.focused, first);
    EXPECT_EQ(app.terminals.at(tab.focused).start_folder, stdfs::path("/srv/work"));
    // get_if gives null for a leaf, so a root that was not split fails at the next line instead of
    // being dereferenced.
    const auto* split = std::get_if<PaneGrid::Split>(tab.panes.node(*tab.panes.root()));
    ASSERT_TRUE(split);
    EXPECT_EQ(split->axis, axis);
    EXPECT_EQ(split->ratio, 0.5f);

    // Zoomed: the split un-zooms first.
    tab.panes.maximize(tab.focused);
    run_command(app, Command(kind));
    EXPECT_FALSE(app.tabs[0].panes.maximized());
    // The pane made by the first split is itself split, so the tab goes from two panes to three.
    EXPECT_EQ(app.tabs[0].panes.panes().size(), 3u);
  }
}

// With one pane there is nothing to hide, so the command leaves maximized() empty. With two it
// holds the id of the focused pane until the command is run again.
TEST(RunCommand, ZoomNeedsTwoPanesAndToggles) {
  App app = app_with_tabs(1);
  run_command(app, Command(K::TogglePaneZoom));
  EXPECT_FALSE(app.tabs[0].panes.maximized());
  run_command(app, Command(K::SplitRight));
  run_command(app, Command(K::TogglePaneZoom));
  EXPECT_EQ(app.tabs[0].panes.maximized(), app.tabs[0].focused);
  run_command(app, Command(K::TogglePaneZoom));
  EXPECT_FALSE(app.tabs[0].panes.maximized());
}

TEST(RunCommand, FocusMovesBetweenPanesAndClearsZoom) {
  App app = app_with_tabs(1);
  const std::uint64_t left = app.tabs[0].focused;
  run_command(app, Command(K::SplitRight));
  const std::uint64_t right = app.tabs[0].focused;
  // While the right pane is zoomed it hides the left one, so moving the focus has to clear the
  // zoom or the focused pane would be out of sight.
  app.tabs[0].panes.maximize(right);
  run_command(app, Command::focus_pane(PaneDirection::Left));
  EXPECT_EQ(app.tabs[0].focused, left);
  EXPECT_FALSE(app.tabs[0].panes.maximized());
  // No pane lies further left, so the focus stays where it is; unlike tabs, panes do not wrap
  // round.
  run_command(app, Command::focus_pane(PaneDirection::Left));
  EXPECT_EQ(app.tabs[0].focused, left);
  run_command(app, Command::focus_pane(PaneDirection::Right));
  EXPECT_EQ(app.tabs[0].focused, right);
}

TEST(RunCommand, FontZoomStepsClampsAndResets) {
  App app = app_with_tabs(1);
  // The size in settings is the one ZoomReset returns to, while app.font_size is the size in use,
  // which set_font_metrics changes.
  app.settings.font_size = 14.0f;
  set_font_metrics(app, 14.0f);
  run_command(app, Command(K::ZoomIn));
  EXPECT_EQ(app.font_size, 15.0f);
  // Forty steps of 1 from 15 would reach 55, so this shows the upper limit of 32. The forty steps
  // down from 14 below likewise stop at 8.
  for (int i = 0; i < 40; ++i) run_command(app, Command(K::ZoomIn));
  EXPECT_EQ(app.font_size, 32.0f);
  run_command(app, Command(K::ZoomReset));
  EXPECT_EQ(app.font_size, 14.0f);
  for (int i = 0; i < 40; ++i) run_command(app, Command(K::ZoomOut));
  EXPECT_EQ(app.font_size, 8.0f);
}

TEST(RunCommand, ThemesSwitchWithoutWritingSettings) {
  App app = app_with_tabs(1);
  run_command(app, Command::theme(ThemeId::Arctic));
  EXPECT_EQ(current_theme(), ThemeId::Arctic);
  run_command(app, Command::theme(ThemeId::Midnight));
  EXPECT_EQ(current_theme(), ThemeId::Midnight);
  Command bad = Command::theme(ThemeId::Midnight);
  // The choice is a plain number, so it can name a theme that does not exist; such a command must
  // leave the current theme alone.
  bad.choice = 9;
  run_command(app, bad);
  EXPECT_EQ(current_theme(), ThemeId::Midnight);
}

// A page keeps one row in view for context, so 30 rows scroll by 29. For a single row that would
// be 0 and the command would do nothing, so at least one line is scrolled.
TEST(RunCommand, PageScrollIsTheVisibleRowsLessOne) {
  for (auto [rows, lines] : {std::pair{1, 1}, std::pair{30, 29}}) {
    App app = app_with_tabs(1);
    terminal::TerminalSession& s = attach_offline(app, app.tabs[0].focused, rows);
    {
      // The guard sits in its own block so that the emulator is unlocked again before the commands
      // and checks below need it.
      auto term = s.term->lock();
      // Far more lines than the pane has rows, so there is enough history for two full pages up.
      for (int i = 0; i < 200; ++i) term->advance("line\r\n");
    }
    run_command(app, Command(K::ScrollPageUp));
    EXPECT_EQ(s.term->lock()->display_offset(), lines) << rows;
    // Up again and then down once ends one page above the bottom, so the offset must be back at
    // the same value: 29, 58, 29 for 30 rows.
    run_command(app, Command(K::ScrollPageUp));
    run_command(app, Command(K::ScrollPageDown));
    EXPECT_EQ(s.term->lock()->display_offset(), lines) << rows;
    run_command(app, Command(K::ScrollToTop));
    // The offset counts lines up from the bottom, so at the top it equals the history size and at
    // the bottom it is 0.
    const int history = s.term->lock()->history_size();
    EXPECT_EQ(s.term->lock()->display_offset(), history);
    run_command(app, Command(K::ScrollToBottom));
    EXPECT_EQ(s.term->lock()->display_offset(), 0);
    run_command(app, Command(K::ClearScrollback));
    EXPECT_EQ(s.term->lock()->history_size(), 0);
  }
  // Without a session nothing happens.
  App bare = app_with_tabs(1);
  EXPECT_TRUE(run_command(bare, Command(K::ScrollPageUp)).empty());
}

TEST(RunCommand, CopyGoesToTheClipboardThroughATask) {
  App app = app_with_tabs(1);
  terminal::TerminalSession& s = attach_offline(app, app.tabs[0].focused, 5);
  s.term->lock()->advance("hello world");
  EXPECT_TRUE(run_command(app, Command(K::Copy)).empty());  // no selection
  // From the left edge of column 0 to the right edge of column 4, so both end cells belong to the
  // selection and the text is "hello".
  terminal::selection_start(s, 0, 0, vt::Side::Left);
  terminal::selection_update(s, 4, 0, vt::Side::Right);
  Task task = run_command(app, Command(K::Copy));
  auto writes = task.all<Task::WriteClipboard>();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0]->text, "hello");
  EXPECT_EQ(terminal::selection_text(s), "hello");  // the selection stays
}

// The command only sends a request, so it works even though this pane has no session to paste into
// yet.
TEST(RunCommand, PasteAsksForTheClipboard) {
  App app = app_with_tabs(1);
  Task task = run_command(app, Command(K::Paste));
  auto sends = task.all<Task::Send>();
  ASSERT_EQ(sends.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<msg::PasteRequested>(sends[0]->message));
}

TEST(RunCommand, CopyLastOutputWithoutMarksSaysWhy) {
  App app = app_with_tabs(1);
  // The session exists but has received no output and so no command marks; that is a different
  // case from a pane without a session.
  attach_offline(app, app.tabs[0].focused, 5);
  // A notice is already there, so the check below also shows that the new one replaces it.
  app.notice = "old";
  EXPECT_TRUE(run_command(app, Command(K::CopyLastOutput)).empty());
  EXPECT_EQ(app.notice,
            "Nothing copied: this shell does not mark its commands (no shell integration for "
            "it).");
}

// The second run must keep the open bar with its query and only ask for the focus again. If it
// made a new bar, "needle" would be lost.
TEST(RunCommand, FindOpensOnceAndAlwaysFocuses) {
  App app = app_with_tabs(1);
  Task first = run_command(app, Command(K::FindInTerminal));
  ASSERT_TRUE(app.find_bar);
  EXPECT_EQ(app.find_bar->query, "");
  app.find_bar->query = "needle";
  Task second = run_command(app, Command(K::FindInTerminal));
  EXPECT_EQ(app.find_bar->query, "needle");
  for (const Task* t : {&first, &second}) {
    auto focus = t->all<Task::Focus>();
    ASSERT_EQ(focus.size(), 1u);
    EXPECT_EQ(focus[0]->id, "brisklane-terminal-find");
  }
}

TEST(RunCommand, PaletteOpensFocusedAndClosesOnSecondPress) {
  App app = app_with_tabs(1);
  run_command(app, Command(K::ZoomIn));
  Task open = run_command(app, Command(K::CommandPalette));
  ASSERT_TRUE(app.palette);
  EXPECT_FALSE(app.palette->items.empty());
  // The palette gets the recent list as it stands when it opens, and the command that opened it is
  // not in it.
  EXPECT_EQ(app.palette->recent, (std::vector<Command>{Command(K::ZoomIn)}));
  auto focus = open.all<Task::Focus>();
  ASSERT_EQ(focus.size(), 1u);
  EXPECT_EQ(focus[0]->id, "brisklane-command-palette");
  EXPECT_TRUE(run_command(app, Command(K::CommandPalette)).empty());
  EXPECT_FALSE(app.palette);
}

TEST(PaletteSubmit, RunsTheChosenRowOrOnlyCloses) {
  App app = app_with_tabs(1);
  run_command(app, Command(K::CommandPalette));
  ASSERT_TRUE(app.palette);
  palette_set_query(*app.palette, "about");
  ASSERT_FALSE(app.palette->rows.empty());
  EXPECT_EQ(app.palette->rows[0].item.command, Command(K::About));
  // Submitted without a row number, the palette runs its first row here, which the query has made
  // the about command.
  dispatch_message(app, msg::PaletteSubmit{std::nullopt});
  EXPECT_FALSE(app.palette);
  EXPECT_TRUE(app.about_shown);

  app.about_shown = false;
  run_command(app, Command(K::CommandPalette));
  // The row count is one past the last valid index, so this row names nothing: the palette closes
  // and no command runs. The about flag was cleared above so that its old value can't hide a
  // mistake.
  const std::size_t past = app.palette->rows.size();
  dispatch_message(app, msg::PaletteSubmit{past});
  EXPECT_FALSE(app.palette);
  EXPECT_FALSE(app.about_shown);
}

TEST(MenuItemClick, RunsOnlyEnabledItemsOfTheOpenMenu) {
  App app = app_with_tabs(1);
  // The menus must be built before size() - 1 is taken below, since that would wrap round to a
  // huge index on an empty list.
  build_menus(app, app, std::nullopt);
  // The Help menu: find the about item.
  const std::size_t help = app.menus.size() - 1;
  auto items = menu_items(app, help);
  std::optional<std::size_t> about;
  // The position is searched for rather than written down, so a change in the order of the Help
  // menu does not break the test.
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].command == Command(K::About)) about = i;
  ASSERT_TRUE(about);
  dispatch_message(app, msg::MenuItemClick{*about});  // no menu open: nothing
  EXPECT_FALSE(app.about_shown);
  // The click carries only an item index; which menu it belongs to comes from menu_bar. That is
  // why the same click did nothing before and runs the about command now.
  app.menu_bar = MenuBar{help, std::nullopt};
  dispatch_message(app, msg::MenuItemClick{*about});
  EXPECT_TRUE(app.about_shown);
  EXPECT_FALSE(app.menu_bar.is_open());
}

// There is one place for a side panel: a command for another panel replaces the one shown, and a
// command for the shown one closes it.
TEST(RunCommand, PanelsToggle) {
  App app = app_with_tabs(1);
  Task t = run_command(app, Command(K::ToggleExplorer));
  EXPECT_EQ(app.side_panel, SidePanel::Explorer);
  EXPECT_TRUE(app.screen.focus.explorer);
  // Whether the explorer has the keyboard is kept in app.screen.focus, so the task has to make any
  // widget that holds the focus let go of it.
  EXPECT_EQ(t.all<Task::UnfocusAll>().size(), 1u);
  run_command(app, Command(K::ToggleExplorer));
  EXPECT_FALSE(app.side_panel);
  run_command(app, Command(K::ToggleAiPanel));
  EXPECT_EQ(app.side_panel, SidePanel::AiWorkspace);
  run_command(app, Command(K::ToggleAiPanel));
  EXPECT_FALSE(app.side_panel);
  run_command(app, Command(K::ToggleGitPanel));
  EXPECT_EQ(app.side_panel, SidePanel::Git);
  run_command(app, Command(K::ToggleMonitor));
  EXPECT_EQ(app.side_panel, SidePanel::Monitor);
  run_command(app, Command(K::ToggleMonitor));
  EXPECT_FALSE(app.side_panel);

  run_command(app, Command(K::GitDashboard));
  EXPECT_TRUE(app.screen.shows(Page::ControlCenter));
  run_command(app, Command(K::CompareWorktrees));
  // Full-window pages replace each other as well, so opening this one takes the place of the
  // control center.
  EXPECT_TRUE(app.screen.shows(Page::Compare));
  EXPECT_FALSE(app.screen.shows(Page::ControlCenter));

  Task go = run_command(app, Command(K::ExplorerGoToFolder));
  ASSERT_TRUE(app.explorer.go_to_folder);
  // The text of the field is selected as it opens, so typing replaces it at once.
  EXPECT_EQ(go.all<Task::SelectAll>().size(), 1u);
}

TEST(OpenSettings, CreatesTheDefaultFileAndOpensIt) {
  testing::FakeOpener opener;
  App app = app_with_tabs(1);
  // The test does not make the cfg folder, so the command has to create it before it can write the
  // file.
  app.settings_path = opener.dir() / "cfg" / "settings.toml";
  // Opening the file successfully says nothing about its contents, so a problem already listed
  // must stay.
  app.settings_problems = {"kept"};
  run_command(app, Command(K::OpenSettings));
  ASSERT_TRUE(stdfs::exists(*app.settings_path));
  std::ifstream in(*app.settings_path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), settings::default_settings_text());
  EXPECT_EQ(app.settings_problems, (std::vector<std::string>{"kept"}));
  // The opener may not have recorded its call yet when run_command returns, so the test waits for
  // one call before it compares.
  EXPECT_EQ(opener.wait_for_calls(1), (std::vector<std::string>{app.settings_path->string()}));
}

TEST(OpenSettings, AFailureReplacesEveryListedProblem) {
  // With install false there is no xdg-open to find. Both listed problems then give way to the
  // single message about the failure.
  testing::FakeOpener opener(/*install=*/false);
  App app = app_with_tabs(1);
  app.settings_path = opener.dir() / "settings.toml";
  app.settings_problems = {"one", "two"};
  run_command(app, Command(K::OpenSettings));
  EXPECT_EQ(app.settings_problems,
            (std::vector<std::string>{"could not open " + app.settings_path->string() +
                                      " with xdg-open: it was not found on PATH"}));
}

TEST(OpenSettings, ACreateFailureIsShownInTheBanner) {
  testing::FakeOpener opener;
  App app = app_with_tabs(1);
  // A plain file stands where a folder is needed, so creating anything below it fails with "Not a
  // directory", whatever rights the user running the test has.
  std::ofstream(opener.dir() / "plain") << "x";
  app.settings_path = opener.dir() / "plain" / "settings.toml";
  app.settings_problems = {"one", "two"};
  run_command(app, Command(K::OpenSettings));
  EXPECT_EQ(app.settings_problems,
            (std::vector<std::string>{"could not create " + app.settings_path->string() +
                                      ": Not a directory"}));
  // When the file could not be created there is nothing to open, so the opener must not be
  // started.
  EXPECT_EQ(opener.wait_for_calls(0), std::vector<std::string>{});
}

// "Open Website" and "Open Prompts Folder" wait for the opener on a job, not
// on the window's thread, and tell in plain words why it did not open.
TEST(OpenerCommands, TheOpenersVerdictBecomesTheNotice) {
  struct Case {
    K command;
    std::optional<std::string> script;  // none: no opener on PATH
    std::optional<std::string> notice;  // with "{}" for the prompts folder
  };
  // Writes xdg-open's own complaint about the target to stderr and exits with 3. The notice puts
  // this case in plain words, whereas a bare "exit 7" is reported by its number.
  const std::string no_method =
      "echo \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n";
  const Case cases[] = {
      {K::Website, "", std::nullopt},
      {K::Website, no_method,
       "could not open the link with xdg-open: no program is set up to open links"},
      {K::Website, std::nullopt, "could not open the link with xdg-open: it was not found on PATH"},
      {K::OpenPromptsFolder, "", std::nullopt},
      {K::OpenPromptsFolder, no_method,
       "could not open {} with xdg-open: no program is set up to open folders"},
      {K::OpenPromptsFolder, "exit 7\n",
       "could not open {} with xdg-open: it exited with status 7"},
      {K::OpenPromptsFolder, std::nullopt,
       "could not open {} with xdg-open: it was not found on PATH"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(command_id(Command(c.command))) + " " + c.script.value_or("none"));
    // Made anew for each case, so every case has its own folder and its own list of calls.
    testing::FakeOpener opener(c.script.has_value());
    if (c.script) opener.then(*c.script);
    App app = app_with_tabs(1);
    app.settings_path = opener.dir() / "settings.toml";
    // A marker: a successful opening must leave the notice alone, so "before" is also the expected
    // text for cases without a notice.
    app.notice = "before";
    // The prompts folder lies next to the settings file, so setting settings_path above decides
    // where it is made.
    const stdfs::path folder = opener.dir() / "prompts";
    Task t = update(app, msg::RunCommand{Command(c.command)});
    const auto jobs = t.all<Task::Job>();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(app.notice, "before");  // nothing has run yet
    // Runs the job by hand and gives its message back to update, as the application's loop would.
    // The notice can change only in this second step.
    update(app, jobs[0]->run());
    std::optional<std::string> expected = c.notice;
    if (expected) {
      // The folder is different for each opener, so its path is filled in here, over the two
      // characters of the placeholder. The link notices have none and stay as they are.
      if (auto at = expected->find("{}"); at != std::string::npos)
        expected->replace(at, 2, folder.string());
    } else {
      expected = "before";
    }
    EXPECT_EQ(app.notice, expected);
    const std::string target = c.command == K::Website ? std::string(kWebsiteUrl) : folder.string();
    if (c.script) {
      // The job waited for the opener to finish, so its call is already recorded and no waiting is
      // needed here.
      EXPECT_EQ(opener.calls(), std::vector<std::string>{target});
    }
    // The folder and its example file are made before the opener is tried, so they must exist even
    // in the cases where opening fails.
    if (c.command == K::OpenPromptsFolder) {
      EXPECT_TRUE(stdfs::exists(folder / "example.md"));
    }
  }
}

}  // namespace
}  // namespace brisklane::app
