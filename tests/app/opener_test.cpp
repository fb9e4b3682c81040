#include "app/opener.hpp"
#include "app/explorer/commands.hpp"
#include "app/focus.hpp"
#include "app/prompts_folder.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "opener_fixture.hpp"

namespace brisklane::app {
namespace {

namespace stdfs = std::filesystem;
using testing::FakeOpener;

TEST(SelectedFolder, FileGivesItsParentFolderGivesItself) {
  EXPECT_EQ(selected_folder("/w/src/a.txt", false), stdfs::path("/w/src"));
  EXPECT_EQ(selected_folder("/w/src", true), stdfs::path("/w/src"));
  EXPECT_EQ(selected_folder("a.txt", false), stdfs::path("a.txt"));
}

TEST(PromptsFolder, BesideTheSettingsFile) {
  EXPECT_EQ(prompts_folder("/home/u/.config/Brisklane/settings.toml"),
            stdfs::path("/home/u/.config/Brisklane/prompts"));
  EXPECT_EQ(prompts_folder("settings.toml"), std::nullopt);
}

// One pane on top, two side by side below it.
Tab top_and_two_below() {
  PaneGrid grid;
  auto top = grid.add_leaf(1);
  auto left = grid.add_leaf(2);
  auto right = grid.add_leaf(3);
  auto bottom = grid.add_split(SplitAxis::SideBySide, 0.5f, left, right);
  grid.set_root(grid.add_split(SplitAxis::Stacked, 0.5f, top, bottom));
  return Tab{grid, 3};
}

TEST(FocusAdjacent, MovesToThePaneThatWay) {
  struct Case {
    std::uint64_t from;
    PaneDirection dir;
    bool moved;
    std::uint64_t to;
  };
  const Case cases[] = {
      {3, PaneDirection::Up, true, 1},     {3, PaneDirection::Left, true, 2},
      {2, PaneDirection::Left, false, 2},  {2, PaneDirection::Right, true, 3},
      {1, PaneDirection::Down, true, 2},   {1, PaneDirection::Up, false, 1},
      {3, PaneDirection::Right, false, 3}, {3, PaneDirection::Down, false, 3},
  };
  for (const Case& c : cases) {
    Tab tab = top_and_two_below();
    tab.focused = c.from;
    EXPECT_EQ(focus_adjacent(tab, c.dir), c.moved) << c.from << " " << int(c.dir);
    EXPECT_EQ(tab.focused, c.to) << c.from << " " << int(c.dir);
  }
  Tab none = top_and_two_below();
  none.focused = 0;
  EXPECT_FALSE(focus_adjacent(none, PaneDirection::Up));
  Tab empty;
  EXPECT_FALSE(focus_adjacent(empty, PaneDirection::Up));
}

TEST(PaneSlotInTab, FindsTheLeafOfAPane) {
  Tab tab = top_and_two_below();
  EXPECT_TRUE(pane_slot_in_tab(tab, 2));
  EXPECT_NE(pane_slot_in_tab(tab, 2), pane_slot_in_tab(tab, 3));
  EXPECT_FALSE(pane_slot_in_tab(tab, 9));
  EXPECT_FALSE(pane_slot_in_tab(Tab{}, 1));
}

TEST(UnfocusTask, TakesTheKeysFromEveryInput) {
  EXPECT_EQ(unfocus_task().all<Task::UnfocusAll>().size(), 1u);
}

TEST(OpenLink, OnlyPlainWebAddressesReachTheOpener) {
  FakeOpener opener;
  EXPECT_EQ(open_link("HTTPS://example.com/x"), std::nullopt);
  EXPECT_EQ(opener.wait_for_calls(1), (std::vector<std::string>{"HTTPS://example.com/x"}));

  for (const char* refused :
       {"ftp://example.com/file", "file:///etc/passwd", "javascript:x", "https://{}.example/%s"}) {
    EXPECT_EQ(open_link(refused),
              "not opened: " + std::string(refused) + " is not a plain http(s) link");
  }
  EXPECT_EQ(opener.calls().size(), 1u);
}

TEST(OpenLink, MissingOpenerIsNamed) {
  FakeOpener opener(/*install=*/false);
  EXPECT_EQ(open_link("https://example.com"),
            "could not open the link with xdg-open: it was not found on PATH");
}

// The opener's exit status in plain words; a signal and an unknown status
// are told as they are.
TEST(RunOpener, TellsHowTheOpenerEnded) {
  struct Case {
    std::string script;
    OpenTarget target;
    std::optional<std::string> reason;
  };
  const Case cases[] = {
      {"", OpenTarget::Link, std::nullopt},
      {"echo 'some noise' >&2\n", OpenTarget::Link, std::nullopt},
      {"exit 2\n", OpenTarget::Folder, "it does not exist"},
      {"exit 3\n", OpenTarget::Link, "no program is set up to open links"},
      {"exit 3\n", OpenTarget::Folder, "no program is set up to open folders"},
      {"exit 4\n", OpenTarget::Link, "the program set up to open links failed"},
      {"exit 1\n", OpenTarget::Link, "it exited with status 1"},
      {"kill -9 $$\n", OpenTarget::Link, "it was ended by signal 9"},
  };
  for (const Case& c : cases) {
    FakeOpener opener;
    opener.then(c.script);
    EXPECT_EQ(run_opener(kOpener, "https://example.com/", c.target), c.reason) << c.script;
    EXPECT_EQ(opener.calls(), std::vector<std::string>{"https://example.com/"});
  }
}

// An opener that runs the browser in its own place is not waited for past
// the limit: it is taken as opened and left running.
TEST(RunOpener, AnOpenerStillRunningAtTheLimitCountsAsOpened) {
  FakeOpener opener;
  const stdfs::path pid_file = opener.dir() / "pid";
  opener.then("echo $$ > '" + pid_file.string() + "'\nexec /bin/sleep 30\n");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(
      run_opener(kOpener, "https://example.com/", OpenTarget::Link, std::chrono::milliseconds(300)),
      std::nullopt);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  pid_t pid = 0;
  std::ifstream(pid_file) >> pid;
  ASSERT_GT(pid, 0);
  EXPECT_EQ(::kill(pid, 0), 0);  // still running
  ::kill(pid, SIGKILL);
}

TEST(OpenWithDefaultApp, PassesThePathAsOneArgument) {
  FakeOpener opener;
  const stdfs::path odd = opener.dir() / "it's {} here; $(date).toml";
  EXPECT_EQ(open_with_default_app(odd), std::nullopt);
  EXPECT_EQ(opener.wait_for_calls(1), (std::vector<std::string>{odd.string()}));
}

TEST(OpenWithDefaultApp, FailureNamesFileAndOpener) {
  FakeOpener opener(/*install=*/false);
  // A name with braces shows them as they are: it is never a format string.
  EXPECT_EQ(open_with_default_app("/x/{}.toml"),
            "could not open /x/{}.toml with xdg-open: it was not found on PATH");
}

TEST(OpenTemplatesFolder, CreatesTheFolderAndExampleOnlyWhenMissing) {
  FakeOpener opener;
  const stdfs::path folder = opener.dir() / "cfg" / "prompts";
  EXPECT_EQ(open_templates_folder(folder), std::nullopt);
  const stdfs::path example = folder / "example.md";
  ASSERT_TRUE(stdfs::exists(example));
  EXPECT_EQ(stdfs::file_size(example), 193u);
  std::ifstream in(example);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), kExampleTemplate);
  EXPECT_EQ(opener.wait_for_calls(1), (std::vector<std::string>{folder.string()}));

  // An existing folder without the example is left as it is.
  stdfs::remove(example);
  EXPECT_EQ(open_templates_folder(folder), std::nullopt);
  EXPECT_FALSE(stdfs::exists(example));
  opener.wait_for_calls(2);

  // Deleting the whole folder brings both back.
  stdfs::remove_all(folder);
  EXPECT_EQ(open_templates_folder(folder), std::nullopt);
  EXPECT_TRUE(stdfs::exists(example));
}

TEST(OpenTemplatesFolder, ReportsAFolderThatCannotBeCreated) {
  FakeOpener opener;
  const stdfs::path blocker = opener.dir() / "file";
  std::ofstream(blocker) << "x";
  auto failure = open_templates_folder(blocker / "prompts");
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->rfind("could not create " + (blocker / "prompts").string() + ": ", 0), 0u)
      << *failure;
  EXPECT_TRUE(opener.calls().empty());
}

}  // namespace
}  // namespace brisklane::app
