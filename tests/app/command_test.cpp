/*
 * Checks that command_id and command_from_id undo each other, that command equality looks at the
 * payload, and that container keys hash as expected. A sampler walks the numeric range of
 * CommandKind to build one command per kind, and the round-trip test sends each through its id and
 * back. The later tests pin exact spellings and the strings the parser must refuse. The tests
 * share no state, so their order does not matter.
 */
#include "app/command.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace brisklane::app {
namespace {

// One representative of every kind, with a payload where the kind has one.
std::vector<Command> one_of_each_kind() {
  std::vector<Command> out;
  // The cast needs the kinds numbered from zero without gaps, kCommandKindCount being one past the
  // last. A new kind then joins the round trip without an edit here.
  for (std::size_t i = 0; i < kCommandKindCount; ++i) {
    const auto kind = static_cast<CommandKind>(i);
    switch (kind) {
      case CommandKind::NewTabWithShell:
        out.push_back(Command::new_tab_with_shell(0));
        break;
      case CommandKind::SelectTab:
        out.push_back(Command::select_tab(8));
        break;
      case CommandKind::FocusPane:
        out.push_back(Command::focus_pane(PaneDirection::Up));
        break;
      case CommandKind::StartAgent:
        out.push_back(Command::start_agent(kAgentCodex, true));
        break;
      case CommandKind::Theme:
        out.push_back(Command::theme(settings::kAllThemes[4]));
        break;
      default:
        // Item kinds such as DockerShell land here too. Their id leaves the payload out, so only
        // the default payload can come back equal from the parser.
        out.push_back(Command(kind));
        break;
    }
  }
  return out;
}

TEST(CommandId, EveryKindRoundTripsThroughItsId) {
  std::set<std::string> seen;
  for (const Command& c : one_of_each_kind()) {
    const std::string id = command_id(c);
    ASSERT_FALSE(id.empty());
    EXPECT_TRUE(seen.insert(id).second) << "duplicate id " << id;
    auto back = command_from_id(id);
    // Fatal, because the next lines dereference the optional.
    ASSERT_TRUE(back.has_value()) << id;
    EXPECT_EQ(*back, c) << id;
    EXPECT_EQ(command_id(*back), id);
  }
  EXPECT_EQ(seen.size(), kCommandKindCount);
}

TEST(CommandId, PayloadForms) {
  struct Case {
    Command command;
    std::string id;
  };
  // Numbers are zero-based in the command and one-based in the id: select_tab(8) is written
  // select_tab_9, and reading that back must give index 8 again.
  const std::vector<Case> cases = {
      {Command::new_tab_with_shell(0), "new_tab_with_shell_1"},
      {Command::new_tab_with_shell(11), "new_tab_with_shell_12"},
      {Command::select_tab(0), "select_tab_1"},
      {Command::select_tab(8), "select_tab_9"},
      {Command::focus_pane(PaneDirection::Left), "focus_pane_left"},
      {Command::focus_pane(PaneDirection::Right), "focus_pane_right"},
      {Command::focus_pane(PaneDirection::Up), "focus_pane_up"},
      {Command::focus_pane(PaneDirection::Down), "focus_pane_down"},
      {Command::start_agent(kAgentClaude, false), "start_claude_code"},
      {Command::start_agent(kAgentCodex, false), "start_codex"},
      {Command::start_agent(kAgentClaude, true), "start_claude_code_split"},
      {Command::start_agent(kAgentCodex, true), "start_codex_split"},
      {Command::theme(settings::kAllThemes[0]), "theme_midnight"},
      {Command::theme(settings::kAllThemes[1]), "theme_graphite"},
      {Command::theme(settings::kAllThemes[2]), "theme_arctic"},
      {Command::theme(settings::kAllThemes[3]), "theme_cyber"},
      {Command::theme(settings::kAllThemes[4]), "theme_high_contrast"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(command_id(c.command), c.id);
    auto back = command_from_id(c.id);
    ASSERT_TRUE(back.has_value()) << c.id;
    EXPECT_EQ(*back, c.command) << c.id;
  }
}

// These ids name the kind but not the item, so close_tab_at(0) and close_tab_at(7) share one
// string and the id alone cannot restore the index.
TEST(CommandId, ItemCommandsHaveOneIdForEveryPayload) {
  EXPECT_EQ(command_id(Command::close_tab_at(0)), "close_tab_at");
  EXPECT_EQ(command_id(Command::close_tab_at(7)), "close_tab_at");
  EXPECT_EQ(command_id(Command::new_ssh_tab(3)), "new_ssh_tab");
  EXPECT_EQ(command_id(Command::with_key(CommandKind::DockerShell, container_key("abc"))),
            "docker_shell");
  EXPECT_EQ(command_id(Command::with_key(CommandKind::GoToTerminal, 42)), "go_to_terminal");
}

TEST(CommandId, RejectsWhatNoCommandWrites) {
  // A string is refused unless command_id could have written it. Numbers start at 1, so _0 fails,
  // and _01 would be a second spelling of _1. The long run of nines exceeds 64 bits and must fail
  // rather than wrap round to some valid index.
  for (const char* id : {"", "new_tab_with_shell_0", "new_tab_with_shell_01", "select_tab_",
                         "select_tab_x", "select_tab_-1", "focus_pane_north", "theme_high-contrast",
                         "theme_", "start_claude", "start_codex_split_split", "start__split",
                         "New_Tab", "new_tab ", "quit2", "select_tab_99999999999999999999999"}) {
    EXPECT_FALSE(command_from_id(id).has_value()) << id;
  }
}

TEST(CommandEquality, ComparesThePayloadTheKindCarries) {
  EXPECT_EQ(Command(CommandKind::NewTab), Command(CommandKind::NewTab));
  EXPECT_NE(Command(CommandKind::NewTab), Command(CommandKind::CloseTab));
  EXPECT_NE(Command::select_tab(1), Command::select_tab(2));
  // The same number under another kind is a different command.
  EXPECT_NE(Command::select_tab(1), Command::close_tab_at(1));
  EXPECT_NE(Command::start_agent(kAgentClaude, false), Command::start_agent(kAgentClaude, true));
  EXPECT_NE(Command::start_agent(kAgentClaude, true), Command::start_agent(kAgentCodex, true));
  EXPECT_NE(Command::theme(settings::kAllThemes[1]), Command::theme(settings::kAllThemes[2]));
  EXPECT_NE(Command::with_key(CommandKind::DockerStart, 1),
            Command::with_key(CommandKind::DockerStart, 2));
  // A stray field on a payload-free kind does not split equal commands.
  Command stray(CommandKind::Quit);
  stray.target = 9;
  EXPECT_EQ(stray, Command(CommandKind::Quit));
}

// FNV-1a xors each byte in before multiplying. Swapping the two steps gives another hash for "a",
// so these values pin the order as well as the constants.
TEST(ContainerKey, IsFnv1aOfTheIdBytes) {
  EXPECT_EQ(container_key(""), 0xcbf29ce484222325ull);
  EXPECT_EQ(container_key("a"), 0xaf63dc4c8601ec8cull);
  EXPECT_EQ(container_key("foobar"), 0x85944171f73967e8ull);
}

}  // namespace
}  // namespace brisklane::app
