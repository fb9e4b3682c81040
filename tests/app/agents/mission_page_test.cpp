// Mission Control's page and cards as built for the view, with the figures
// a card shows, and the page drawn without a window.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "../view_fixture.hpp"
#include "agents/durations.hpp"
#include "app/agents/mission_views.hpp"
#include "app/command_table.hpp"
#include "ui/headless.hpp"

namespace brisklane::app {
namespace {

using namespace std::chrono_literals;
using testing::button_with;
using testing::has;
using testing::texts;

// The command a view element sends, when it sends one.
std::optional<Command> command_of(const View* v) {
  // Accepts null so that the result of a lookup such as button_with() can be passed on directly. A
  // missing element, an inert one and one that sends another message all give nullopt.
  if (!v || !v->on_press()) return std::nullopt;
  if (const auto* r = std::get_if<msg::RunCommand>(&*v->on_press())) return r->command;
  return std::nullopt;
}

// The first element, depth first, whose tooltip is `tip`.
const View* with_tooltip(const View& v, const std::string& tip) {
  // The element itself is tested before its children, so an outer match wins over a nested one.
  // The pointer refers into the given tree and is good only as long as that view.
  if (v.tooltip_text() == tip) return &v;
  for (const View& c : v.children())
    if (const View* f = with_tooltip(c, tip)) return f;
  return nullptr;
}

TEST(MissionFigures, GlowAndDot) {
  struct Case {
    std::optional<std::chrono::nanoseconds> age;
    float glow;
  };
  // The glow falls in a straight line from 1 to 0 over 8 seconds: 3.5 s gives 1 - 3.5 / 8 =
  // 0.5625, and 7999 ms leaves 0.000125. No age at all gives 0, and so does a negative age, which
  // the plain formula would push above 1.
  const std::vector<Case> cases = {{3500ms, 0.5625f},   {0ns, 1.0f},       {8s, 0},
                                   {7999ms, 0.000125f}, {std::nullopt, 0}, {-1s, 0}};
  for (const Case& c : cases) EXPECT_NEAR(output_glow(c.age), c.glow, 1e-6);
  // The dot starts from 0.45 and the glow adds up to 0.55 more: 0.45 + 0.55 * 0.5625 = 0.759375.
  EXPECT_NEAR(state_dot_alpha(true, 0.5625f), 0.759375f, 1e-6);
  EXPECT_FLOAT_EQ(state_dot_alpha(true, 0), 0.45f);
  // With the first argument false, even a full glow leaves the dot at its base alpha.
  EXPECT_FLOAT_EQ(state_dot_alpha(false, 1), 0.45f);
}

TEST(MissionFigures, MemoryProcessesAndCpu) {
  // The unit is chosen from the byte count before rounding. One byte short of 2^30 is therefore
  // still written in MB and rounds up to 1024, while 2^30 itself becomes 1.0 GB. The last value is
  // 5 * 2^30 plus half of 2^30, hence 5.5.
  const std::vector<std::pair<std::uint64_t, std::string>> memory = {
      {0, "0 MB"},
      {512ull << 20, "512 MB"},
      {1073741823, "1024 MB"},
      {1073741824, "1.0 GB"},
      {(5ull << 30) + (1ull << 29), "5.5 GB"}};
  for (const auto& [bytes, want] : memory) EXPECT_EQ(memory_text(bytes), want) << bytes;
  EXPECT_EQ(process_count_text(1), "1 process");
  EXPECT_EQ(process_count_text(0), "0 processes");
  EXPECT_EQ(process_count_text(7), "7 processes");

  // 12.46 checks the rounding to one decimal, 12.5.
  system::ProcessTreeUsage measured{{}, 12.46f, 1, 1};
  // A tree that is known but has no CPU figure yet, which must read as measuring and not as zero.
  system::ProcessTreeUsage first{{}, std::nullopt, 1, 1};
  EXPECT_EQ(cpu_text(&measured, true), "12.5 %");
  // An existing figure wins over the flag. The flag matters only when there is no usage: true
  // promises a figure to come, false gives a dash.
  EXPECT_EQ(cpu_text(&measured, false), "12.5 %");
  EXPECT_EQ(cpu_text(&first, true), "measuring\u2026");
  EXPECT_EQ(cpu_text(nullptr, true), "measuring\u2026");
  EXPECT_EQ(cpu_text(nullptr, false), "\u2014");
}

TEST(MissionFigures, MetaLineFolderAndHead) {
  struct Case {
    std::string title;
    std::size_t tab;
    bool focused;
    AgentKind kind;
    std::string want;
  };
  const std::string sixty(60, 'x');
  // A title that merely repeats the agent's name is dropped. Blanks around it, the no-break space
  // included, are ignored, but case counts, so "claude code" stays. Tab indexes start at 0 and are
  // shown from 1. The title of sixty letters is cut to 56 and an ellipsis, with the tab prefix not
  // counted.
  const std::vector<Case> cases = {
      {"Claude Code", 0, false, AgentKind::Claude, "tab 1"},
      {" \u00a0Claude Code\t", 0, false, AgentKind::Claude, "tab 1"},
      {"claude code", 0, false, AgentKind::Claude, "tab 1 \u00b7 claude code"},
      {"Codex", 1, false, AgentKind::Codex, "tab 2"},
      {"fix tests", 2, true, AgentKind::Claude, "tab 3 \u00b7 focused \u00b7 fix tests"},
      {sixty, 0, false, AgentKind::Codex, "tab 1 \u00b7 " + std::string(56, 'x') + "\u2026"},
      {"", 4, true, AgentKind::Codex, "tab 5 \u00b7 focused"},
  };
  for (const Case& c : cases) {
    MissionCard card;
    card.title = c.title;
    card.tab_index = c.tab;
    card.focused = c.focused;
    card.kind = c.kind;
    EXPECT_EQ(card_meta_line(card), c.want) << c.title;
  }
  // A trailing slash must not produce an empty name, and the root, having no last part, names
  // itself.
  EXPECT_EQ(card_folder_name("/work/app/"), "app");
  EXPECT_EQ(card_folder_name("/"), "/");
  // The byte 0xff cannot occur in UTF-8. A path may still hold it, so it is replaced by U+FFFD to
  // keep the text drawable.
  EXPECT_EQ(card_folder_name(std::string("/w/bad\xff")), "bad\ufffd");
  // The second field tells a detached head from a branch and picks the form of the text.
  EXPECT_EQ(head_text(git::HeadInfo{"main", false, false}), "\u2387 main");
  EXPECT_EQ(head_text(git::HeadInfo{"1a2b3c4d", true, false}), "\u2387 detached @ 1a2b3c4d");
}

TEST(MissionFigures, CountsAndEndedOutcomes) {
  // Here the verb changes with the count, not a noun: only 1 takes "needs", and 0 goes with the
  // plural.
  EXPECT_EQ(needs_you_text(0), "0 need you");
  EXPECT_EQ(needs_you_text(1), "1 needs you");
  EXPECT_EQ(needs_you_text(2), "2 need you");
  using E = EndedAgent::End;
  struct Case {
    E end;
    std::int32_t code;
    std::string text;
    UiSlot colour;
  };
  // The exit code is looked at only for Exited, where 0 is green and other values, negative ones
  // too, are red. An agent that ended without a code is yellow because success is unknown, and one
  // the user closed is dimmed rather than shown as a failure.
  const std::vector<Case> cases = {
      {E::Exited, 0, "finished \u00b7 exit 0", UiSlot::Green},
      {E::Exited, 2, "exited with code 2", UiSlot::Red},
      {E::Exited, -1, "exited with code -1", UiSlot::Red},
      {E::ExitedWithoutCode, 0, "ended (no exit code)", UiSlot::Yellow},
      {E::StartFailed, 0, "failed to start", UiSlot::Red},
      {E::ClosedRunning, 0, "closed by you", UiSlot::TextDim},
  };
  for (const Case& c : cases) {
    EndedAgent e;
    e.end = c.end;
    e.exit_code = c.code;
    EXPECT_EQ(ended_outcome(e), std::make_pair(c.text, c.colour)) << c.text;
  }
}

// Builds a card without an App behind it. The card holds plain pointers to its folder, screen and
// cache, so these are static and outlive each card returned. All such cards share one cache, which
// is fine for tests that inspect the view and do not draw it.
MissionCard card_in(CardState state, bool live, std::uint64_t pane = 7) {
  static const std::filesystem::path folder = "/work/app";
  static const terminal::TerminalSnapshot screen;
  static ui::CanvasCache cache;
  MissionCard card;
  card.snapshot = &screen;
  card.preview_cache = &cache;
  card.title = "Claude Code";
  card.folder = &folder;
  card.pane_id = pane;
  card.state = state;
  card.live = live;
  return card;
}

TEST(MissionCardView, ButtonsFollowTheProcess) {
  struct Case {
    CardState state;
    bool live;
    std::string stop, tip;
  };
  // The two Failed rows differ only in the live flag, which shows that the process, not the state,
  // picks the button's label and tooltip.
  const std::vector<Case> cases = {
      {CardState::Running, true, "Stop", "Ends the agent (asks first)"},
      {CardState::Failed, true, "Stop", "Ends the agent (asks first)"},  // reported an error
      {CardState::Failed, false, "Close", "Closes this pane"},
      {CardState::Exited, false, "Close", "Closes this pane"},
  };
  for (const Case& c : cases) {
    MissionCard card = card_in(c.state, c.live);
    // 3500 ms must read "no output for 3s", so parts of a second are cut off, not rounded. The 75
    // s below read "1m 15s".
    card.output_age = 3500ms;
    card.run_time = 75s;
    const View v = agent_card(std::move(card));
    const std::vector<std::string> t = texts(v);
    const View* stop = button_with(v, c.stop);
    ASSERT_TRUE(stop) << c.stop;
    EXPECT_EQ(stop->tooltip_text(), c.tip);
    // Stop and Close send the same command. Its key is the pane id, 7, the default of card_in().
    EXPECT_EQ(command_of(stop), Command::with_key(CommandKind::StopTerminal, 7));
    EXPECT_EQ(command_of(button_with(v, "Open")), Command::with_key(CommandKind::GoToTerminal, 7));
    EXPECT_EQ(command_of(button_with(v, "Files")),
              Command::with_key(CommandKind::TerminalFolder, 7));
    EXPECT_EQ(command_of(button_with(v, "Changes")),
              Command::with_key(CommandKind::TerminalGit, 7));
    // The miniature opens the terminal too.
    EXPECT_EQ(command_of(with_tooltip(v, "Open this terminal")),
              Command::with_key(CommandKind::GoToTerminal, 7));
    EXPECT_TRUE(has(t, "1m 15s"));
    // The output line belongs to a live process only, so for an ended one the text must be absent.
    EXPECT_EQ(has(t, "no output for 3s"), c.live) << c.stop;
    // The card has no usage set, so a live agent is still being measured and an ended one gets a
    // dash.
    EXPECT_TRUE(has(t, c.live ? "measuring\u2026" : "\u2014"));
    EXPECT_TRUE(has(t, "no git"));
    EXPECT_TRUE(has(t, std::string(agents::agent_state_label(c.state))));
  }
}

TEST(MissionCardView, HeadsAndReportedText) {
  MissionCard card = card_in(CardState::Working, true);
  const git::HeadInfo head{"agent/claude-1", false, true};
  // The card keeps a pointer, so the head has to live until the view has been built from it.
  card.head = &head;
  card.reported_text = "Running the tests";
  const std::vector<std::string> t = texts(agent_card(std::move(card)));
  EXPECT_TRUE(has(t, "\u2387 agent/claude-1"));
  EXPECT_TRUE(has(t, "worktree"));
  // The agent's own words appear in curly quotes, which sets them apart from the app's texts.
  EXPECT_TRUE(has(t, "\u201cRunning the tests\u201d"));
  EXPECT_FALSE(has(t, "no git"));
  // The folder shows twice, as its short name and as the full path.
  EXPECT_TRUE(has(t, "app"));
  EXPECT_TRUE(has(t, "/work/app"));
}

// Keeps the fields consistent with the lookup result: a path only for an agent that was found, a
// version only for WithVersion.
AgentInstall install(AgentKind kind, AgentInstall::Found found) {
  AgentInstall i{kind, found};
  if (found == AgentInstall::Found::WithVersion || found == AgentInstall::Found::WithoutVersion)
    i.path = "/opt/agents/" + std::string(kind == AgentKind::Codex ? "codex" : "claude");
  if (found == AgentInstall::Found::WithVersion) i.version = "2.0.1 (Claude Code)";
  return i;
}

TEST(MissionPageView, EmptyStateBeforeAndAfterTheLookup) {
  // The input points at this queue and at the agent list below, so both must outlive it.
  const std::deque<EndedAgent> none;
  std::vector<AgentInstall> agents = {install(AgentKind::Claude, AgentInstall::Found::NotProbed),
                                      install(AgentKind::Codex, AgentInstall::Found::NotProbed)};
  MissionPageInput in;
  in.now = std::chrono::steady_clock::now();
  in.recently_ended = &none;
  in.agents = &agents;
  View page = mission_page(in);
  std::vector<std::string> t = texts(page);
  EXPECT_TRUE(has(t, "No agents running"));
  EXPECT_TRUE(has(t, "0 running"));
  EXPECT_TRUE(has(t, "0 need you"));
  EXPECT_FALSE(has(t, "RECENTLY ENDED"));
  // One for each of the two agents, as neither has been looked up yet.
  EXPECT_EQ(std::count(t.begin(), t.end(), "detecting\u2026"), 2);
  EXPECT_TRUE(has(t, "Start one in the folder of the focused terminal. It opens in its own tab."));
  const View* claude = button_with(page, "+ Claude Code");
  ASSERT_TRUE(claude);
  // The button is there from the start but sends nothing until the lookup has found the agent. The
  // tooltip tells the user why.
  EXPECT_FALSE(claude->on_press());
  EXPECT_EQ(claude->tooltip_text(), "Looking for the agent\u2026");
  const View* worktree = button_with(page, "+ In new worktree\u2026");
  ASSERT_TRUE(worktree);
  EXPECT_FALSE(worktree->on_press());
  EXPECT_EQ(worktree->tooltip_text(), "Needs a Git repository (trusted) and an installed agent");

  // The input still points at this vector, so assigning new contents is enough for the next page
  // to see them.
  agents = {install(AgentKind::Claude, AgentInstall::Found::WithoutVersion),
            install(AgentKind::Codex, AgentInstall::Found::Missing)};
  in.project_folder = "/work/app";
  in.shortcut = "Ctrl+Shift+D";
  in.worktree_allowed = true;
  // Replacing the page ends the life of the elements found in the old one, so the buttons are
  // looked up afresh below.
  page = mission_page(in);
  t = texts(page);
  EXPECT_TRUE(has(t, "found, version unknown"));
  EXPECT_TRUE(has(t, "not installed (not on PATH)"));
  EXPECT_TRUE(has(
      t, "Start one in /work/app. It opens in its own tab; Ctrl+Shift+D brings you back here."));
  claude = button_with(page, "+ Claude Code");
  // An unknown version does not keep an agent from being started.
  EXPECT_EQ(command_of(claude), command_from_id("start_claude_code"));
  EXPECT_EQ(claude->tooltip_text(), "Start Claude Code in /work/app");
  const View* codex = button_with(page, "+ Codex");
  // Inert as before the lookup, but with another reason in the tooltip: the search is over and
  // found nothing.
  EXPECT_FALSE(codex->on_press());
  EXPECT_EQ(codex->tooltip_text(), "`codex` was not found on PATH");
  EXPECT_EQ(command_of(button_with(page, "+ In new worktree\u2026")),
            Command(CommandKind::AgentWorktree));
  // Without a project folder the tooltip has no path to name and falls back to "the project".
  in.project_folder.reset();
  agents[0].found = AgentInstall::Found::WithVersion;
  // The page is a temporary here, so the button pointer must not be used beyond this statement.
  EXPECT_EQ(button_with(mission_page(in), "+ Claude Code")->tooltip_text(),
            "Start Claude Code in the project");
}

TEST(MissionPageView, CountsAndRecentlyEnded) {
  const auto now = std::chrono::steady_clock::now();
  std::deque<EndedAgent> ended(2);
  // Ended 90 s ago after running 65 s, which must read "1m 30s ago" and "ran 1m 05s", with the
  // seconds padded to two digits.
  ended[0] = EndedAgent{"app", EndedAgent::End::ClosedRunning, 0, now - 90s, 65s, AgentKind::Codex};
  // An agent that failed to start has no run time, so that field is empty instead of zero.
  ended[1] =
      EndedAgent{"lib", EndedAgent::End::StartFailed, 0, now - 5s, std::nullopt, AgentKind::Claude};
  const std::vector<AgentInstall> agents;
  struct Case {
    std::vector<std::pair<CardState, bool>> cards;
    std::string running, needing;
  };
  // The two counts are independent. The running count follows the live flag, so three ended cards
  // give 0. The other follows the state: Failed counts even when its process is gone, Done counts
  // as well, and Idle, Starting and Exited do not. The second row therefore has 3 running and 2 in
  // need.
  const std::vector<Case> cases = {
      {{{CardState::Failed, false}, {CardState::Starting, false}, {CardState::Exited, false}},
       "0 running",
       "1 needs you"},
      {{{CardState::Done, true}, {CardState::Failed, true}, {CardState::Idle, true}},
       "3 running",
       "2 need you"},
  };
  for (const Case& c : cases) {
    MissionPageInput in;
    in.now = now;
    in.recently_ended = &ended;
    in.agents = &agents;
    std::uint64_t id = 1;
    // Gives each card its own pane id, counting from 1, instead of the shared default 7.
    for (auto [state, live] : c.cards) in.cards.push_back(card_in(state, live, id++));
    const std::vector<std::string> t = texts(mission_page(std::move(in)));
    EXPECT_TRUE(has(t, c.running)) << c.running;
    EXPECT_TRUE(has(t, c.needing)) << c.needing;
    EXPECT_TRUE(has(t, "2 ended"));
    EXPECT_TRUE(has(t, "RECENTLY ENDED"));
    EXPECT_TRUE(has(t, "closed by you"));
    EXPECT_TRUE(has(t, "ran 1m 05s"));
    EXPECT_TRUE(has(t, "1m 30s ago"));
    EXPECT_TRUE(has(t, "failed to start"));
    EXPECT_FALSE(has(t, "No agents running"));
  }
}

// The whole page drawn without a window: each card's miniature is painted
// into its pane's cache.
TEST(MissionPageView, DrawsCardsAndKeepsTheirMiniatures) {
  App app = testing::workspace(5);
  // Pane 1 is left without an agent, so the cards are those of panes 2 to 5.
  for (std::uint64_t id = 2; id <= 5; ++id) {
    TerminalPane& p = app.terminals.at(id);
    p.agent = AgentKind::Claude;
    p.start_folder = "/work/p" + std::to_string(id);
    p.awaiting_first_size = false;
    p.snapshot.columns = 80;
    p.snapshot.lines = 24;
    // The cell count has to equal columns times lines, here 1920. A single character in the first
    // cell keeps the screen from being blank.
    p.snapshot.cells.resize(80 * 24);
    p.snapshot.cells[0].ch = U'$';
  }
  app.screen.page = Page::MissionControl;
  ui::Headless h({1280, 800});
  const auto now = std::chrono::steady_clock::now();
  // Building the page paints nothing by itself. The headless frame lays it out and draws it, and
  // that fills the caches checked below.
  h.frame(mission_page_view(app, now));
  for (std::uint64_t id = 2; id <= 5; ++id) {
    // The cache is part of the pane, not of the page view, so what was painted can still be read
    // after the frame.
    const ui::CanvasCache& cache = app.terminals.at(id).preview_cache;
    ASSERT_TRUE(cache.key) << id;
    EXPECT_GT(cache.list.quads.size(), 0u);
  }
}

}  // namespace
}  // namespace brisklane::app
