/*
 * Checks the timers chosen from the App's state, the window and pane titles, and the messages made
 * from window events. The timer tests change a field, ask for the subscriptions again and search
 * the returned list, so no timer has to fire. The title tests need a tab whose focused id is also
 * a key in the map of panes, because the title is found through that link.
 */
#include "app/subscriptions.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <variant>

#include "app/boot.hpp"
#include "app/panes/operations.hpp"

namespace brisklane::app {
namespace {

using namespace std::chrono_literals;
using Subs = ui::Subscriptions<Message>;

// Period and message type must match in the same entry. The period alone would not do: Tick and
// ExplorerPollTick both run every 2000 ms.
template <class M>
bool has_timer(const Subs& subs, std::chrono::milliseconds period) {
  for (const auto& t : subs)
    if (t.period == period && std::holds_alternative<M>(t.message)) return true;
  return false;
}

// A state with one tab whose focused pane has the given title and profile.
App app_with_pane(std::optional<std::string> pane_title_text, std::string profile_name) {
  App app;
  ShellProfile profile{std::move(profile_name), "/bin/bash", {}, ProgramKind::Other};
  app.shells = {profile};
  // The pane record comes first, because the tab needs its id twice: as the only pane of its grid
  // and as the focused one.
  std::uint64_t id = new_terminal_pane(app, app, profile, std::nullopt, AgentKind::None);
  app.terminals.at(id).title = std::move(pane_title_text);
  app.tabs.push_back(Tab{PaneGrid::single(id), id});
  return app;
}

TEST(Subscription, FocusDrivesTickAndGitTick) {
  App app;
  Subs focused = subscription(app, false);
  EXPECT_TRUE(has_timer<msg::Tick>(focused, 2000ms));
  EXPECT_TRUE(has_timer<msg::GitTick>(focused, 4000ms));
  // The count shows that a default App runs no timer besides these two.
  EXPECT_EQ(focused.size(), 2u);

  app.window_focused = false;
  EXPECT_TRUE(subscription(app, false).empty());
}

TEST(Subscription, ExplorerPollRunsWhileUnfocused) {
  App app;
  // Without focus the two general timers are gone, so the one timer left must be the explorer's.
  app.window_focused = false;
  app.side_panel = SidePanel::Explorer;
  Subs subs = subscription(app, false);
  ASSERT_EQ(subs.size(), 1u);
  EXPECT_TRUE(has_timer<msg::ExplorerPollTick>(subs, 2000ms));

  app.side_panel = SidePanel::Git;
  EXPECT_TRUE(subscription(app, false).empty());
}

TEST(Subscription, EachPageRunsItsOwnTimer) {
  App app;
  app.screen.page = Page::MissionControl;
  Subs subs = subscription(app, false);
  EXPECT_TRUE(has_timer<msg::MissionTick>(subs, 1000ms));
  EXPECT_FALSE(has_timer<msg::FastTick>(subs, 500ms));
  app.screen.page = Page::Compare;
  subs = subscription(app, false);
  EXPECT_FALSE(has_timer<msg::MissionTick>(subs, 1000ms));
  EXPECT_TRUE(has_timer<msg::FastTick>(subs, 500ms));
}

TEST(Subscription, WaitingTestCommandsNeedTheFastTick) {
  App app;
  // A default App has no fast tick, so the one found below comes from the pending command alone.
  EXPECT_FALSE(has_timer<msg::FastTick>(subscription(app, false), 500ms));
  app.pending_test_commands.push_back({"make test", {}, 1});
  EXPECT_TRUE(has_timer<msg::FastTick>(subscription(app, false), 500ms));
}

TEST(Subscription, TimersOfEqualPeriodAreDistinct) {
  App app;
  app.side_panel = SidePanel::Explorer;
  Subs subs = subscription(app, true);
  // Focus gives two timers, the explorer one, and the true argument adds the fourth.
  ASSERT_EQ(subs.size(), 4u);
  for (std::size_t i = 0; i < subs.size(); ++i)
    for (std::size_t j = i + 1; j < subs.size(); ++j)
      EXPECT_FALSE(same_identity(subs[i], subs[j])) << i << " " << j;
}

TEST(Subscription, ScreenshotVariablePresentEvenWhenEmpty) {
  App app;
  // Lack of focus empties the list, so the only timer that can appear is the screenshot's.
  app.window_focused = false;
  ::unsetenv(kScreenshotEnv);
  // This form reads the environment itself, so the variable is cleared first in case the test run
  // inherited it.
  EXPECT_TRUE(subscription(app).empty());
  ::setenv(kScreenshotEnv, "", 1);
  Subs subs = subscription(app);
  ::unsetenv(kScreenshotEnv);
  // The variable is already removed here, since a failed ASSERT leaves the test at once and would
  // otherwise keep it set for later tests.
  ASSERT_EQ(subs.size(), 1u);
  EXPECT_TRUE(has_timer<msg::ScreenshotTick>(subs, 4000ms));
}

TEST(Title, NoFocusedTerminalIsTheProductName) {
  App app;
  EXPECT_EQ(title(app), "Brisklane");
  // A tab whose focused id is not in the pane map has no focused terminal.
  app.tabs.push_back(Tab{PaneGrid::single(7), 7});
  EXPECT_EQ(title(app), "Brisklane");
}

TEST(Title, PaneTitleThenSuffix) {
  App app = app_with_pane("vim notes.txt", "bash");
  // The three escaped bytes are the em dash in UTF-8.
  EXPECT_EQ(title(app), "vim notes.txt \xE2\x80\x94 Brisklane");
  std::string suffix = " \u2014 Brisklane";
  // One space, three bytes of dash, one space and nine letters make 14, which holds only if the
  // compiler encodes the literal as UTF-8.
  EXPECT_EQ(suffix.size(), 14u);
}

TEST(Title, EmptyPaneTitleKeepsTheSuffixSpace) {
  // Pane title and profile name are both empty, so nothing stands before the suffix, yet its
  // leading space stays.
  App app = app_with_pane(std::nullopt, "");
  EXPECT_EQ(title(app), " \xE2\x80\x94 Brisklane");
}

TEST(PaneTitle, Rules) {
  struct Case {
    std::optional<std::string> title;
    std::string want;
  };
  // A missing or blank title, or one that is only a program's path, falls back to the profile name
  // "bash". A program path before " - " is dropped when text follows it, so "/bin/bash - make"
  // gives "make", while "notes - draft" stays whole. Trimming also covers Unicode spaces such as
  // U+3000 and U+00A0.
  const Case cases[] = {
      {std::nullopt, "bash"},
      {"  \t ", "bash"},
      {"\u3000build\u00A0", "build"},
      {"/BIN/BASH", "bash"},
      {"C:\\Tools\\app.exe", "bash"},
      {".exe", ".exe"},
      {"C:\\Windows\\pwsh.exe - npm test", "npm test"},
      {"/bin/bash - make", "make"},
      {"/bin/bash -  ", "/bin/bash -"},
      {"notes - draft", "notes - draft"},
      {"htop", "htop"},
  };
  for (const auto& c : cases) {
    TerminalPane pane;
    pane.profile = ShellProfile{"bash", "/bin/bash", {}, ProgramKind::Other};
    pane.title = c.title;
    EXPECT_EQ(pane_title(pane), c.want) << c.title.value_or("<none>");
  }
}

TEST(WindowEvent, Mapping) {
  ui::KeyEvent key;
  key.key = ui::NamedKey::Character;
  key.character = "1";
  key.modifiers.shift = true;
  // The key and the text it types differ under Shift, so a mapping that mixed up the two fields
  // would show.
  key.text = "!";
  key.captured = true;
  auto m = on_window_event(key);
  ASSERT_TRUE(m && std::holds_alternative<msg::KeyEvent>(*m));
  const auto& k = std::get<msg::KeyEvent>(*m);
  EXPECT_EQ(k.key, ui::NamedKey::Character);
  EXPECT_EQ(k.character, "1");
  EXPECT_TRUE(k.modifiers.shift);
  EXPECT_EQ(k.text, "!");
  EXPECT_TRUE(k.captured);

  auto gained = on_window_event(ui::FocusChanged{true});
  ASSERT_TRUE(gained && std::holds_alternative<msg::WindowFocused>(*gained));
  EXPECT_TRUE(std::get<msg::WindowFocused>(*gained).focused);
  auto lost = on_window_event(ui::FocusChanged{false});
  EXPECT_FALSE(std::get<msg::WindowFocused>(*lost).focused);

  EXPECT_TRUE(std::holds_alternative<msg::FileHovered>(*on_window_event(ui::FileHovered{})));
  EXPECT_TRUE(
      std::holds_alternative<msg::FilesHoveredLeft>(*on_window_event(ui::FilesHoveredLeft{})));
  EXPECT_TRUE(std::holds_alternative<msg::CloseRequested>(*on_window_event(ui::CloseRequested{})));
}

TEST(WindowEvent, EachDroppedFileIsOneMessage) {
  int dropped = 0;
  for (const char* p : {"/tmp/a b.txt", "/tmp/c", "/tmp/d"}) {
    auto m = on_window_event(ui::FileDropped{p});
    ASSERT_TRUE(m && std::holds_alternative<msg::FileDropped>(*m));
    EXPECT_EQ(std::get<msg::FileDropped>(*m).path, std::filesystem::path(p));
    ++dropped;
  }
  EXPECT_EQ(dropped, 3);
}

}  // namespace
}  // namespace brisklane::app
