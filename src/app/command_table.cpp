/*
 * Routes a command to the functions that its table row names and runs it with the steps shared by
 * all commands. The table is generated from the same list as the kinds, so a kind's number finds
 * its row directly. Running a command tidies the view and the recent list first, then calls the
 * row's action, then appends the follow-up tasks that depend on what the action did.
 */
#include "app/command_table.hpp"

#include <algorithm>
#include <array>
#include <type_traits>
#include <utility>

#include "app/agents/commands.hpp"
#include "app/compare/commands.hpp"
#include "app/docker/commands.hpp"
#include "app/explorer/commands.hpp"
#include "app/find/commands.hpp"
#include "app/git/commands.hpp"
#include "app/menus/commands.hpp"
#include "app/monitor/commands.hpp"
#include "app/palette/commands.hpp"
#include "app/panes/commands.hpp"
#include "app/panes/operations.hpp"
#include "app/prompts/commands.hpp"
#include "app/settings/commands.hpp"
#include "app/slices.hpp"
#include "app/update.hpp"
#include "app/viewer/commands.hpp"
#include "app/workspace/commands.hpp"

namespace brisklane::app {
namespace {

// A command of a slice that owns its state takes that record to change and
// the whole state to read: `Task f(DockerSlice&, const App&, const Command&)`.
template <auto F>
Task run_row(App& app, const Command& command) {
  // An action that takes App is called directly. Otherwise App converts to the slice base the
  // action names, and the same object is also passed as const, so changes made through the slice
  // show at once in the state being read.
  if constexpr (std::is_invocable_v<decltype(F), App&, const Command&>)
    return F(app, command);
  else
    return F(app, std::as_const(app), command);
}

// clang-format off
constexpr std::array<CommandRow, kCommandKindCount> kTable = {{
#define BRISKLANE_COMMAND(kind, id, title, category, payload, places, flags, is_enabled, action, \
                          labeler)                                                               \
  {CommandKind::kind, id, title, category, PayloadKind::payload, flags,                          \
   &enabled::is_enabled, &run_row<&run::action>, &labels::labeler},
#include "app/command_table.inc"
#undef BRISKLANE_COMMAND
}};
// clang-format on

// Indexed by kind: each row sits at its own kind's number.
constexpr bool rows_in_kind_order() {
  // command_row uses the kind as an index without comparing it to the row, so a row out of place
  // would run another command. Checked at compile time.
  for (std::size_t i = 0; i < kTable.size(); ++i)
    if (static_cast<std::size_t>(kTable[i].kind) != i) return false;
  return true;
}
static_assert(rows_in_kind_order());

constexpr std::array<std::string_view, 4> kDirectionTitles = {"Focus Pane Left", "Focus Pane Right",
                                                              "Focus Pane Up", "Focus Pane Down"};

void remember(App& app, const Command& command) {
  auto& recent = app.recent_commands;
  // Erasing first keeps a command from appearing twice: running C with A, B, C, D, E listed gives
  // C, A, B, D, E. Equality includes the payload the kind carries, so two different tabs are two
  // entries.
  recent.erase(std::remove(recent.begin(), recent.end(), command), recent.end());
  recent.insert(recent.begin(), command);
  if (recent.size() > kRecentCommandLimit) recent.resize(kRecentCommandLimit);
}

}  // namespace

const CommandRow& command_row(CommandKind kind) {
  const auto i = static_cast<std::size_t>(kind);
  // A kind outside the table gives row 0, so the returned reference is valid for any value.
  return kTable[i < kTable.size() ? i : 0];
}

bool closes_pages(const Command& command) {
  return (command_row(command.kind).flags & kClosesPages) != 0;
}

bool recorded_as_recent(const Command& command) {
  return (command_row(command.kind).flags & kRecent) != 0;
}

std::string_view command_title(const Command& command) {
  if (command.kind == CommandKind::FocusPane && command.choice < kDirectionTitles.size())
    return kDirectionTitles[command.choice];
  return command_row(command.kind).title;
}

std::string_view command_category(const Command& command) {
  return command_row(command.kind).category;
}

std::string command_label(const App& app, const Command& command) {
  std::string label = command_row(command.kind).label(app, command);
  return label.empty() ? std::string(command_title(command)) : label;
}

bool command_enabled(const App& app, const Command& command) {
  return command_row(command.kind).enabled(app, command);
}

Task run_command(App& app, const Command& command) {
  // The menu bar is reset before the action, so whatever the action does to it stays. Pages are
  // closed early too, so a terminal command acts with the terminals back in view.
  app.menu_bar = MenuBar{};
  if (app.screen.any_page_open() && closes_pages(command)) {
    app.screen.close_pages();
    refresh_active_tab(app, app);
  }
  if (recorded_as_recent(command)) remember(app, command);
  // Must be taken before the action runs, because keys_to_new_terminal needs the state from before
  // it. The slices are told last, when the action has already changed the state.
  const KeysBefore before = keys_before(app);
  Task task = handle_now(app, command_row(command.kind).run(app, command));
  task.append(keys_to_new_terminal(app, before));
  task.append(tell_slices(app, CommandRan{command}));
  return task;
}

namespace enabled {

bool always(const App&, const Command&) {
  return true;
}

bool focused_pane_exists(const App& app, const Command&) {
  return focused_terminal(app) != nullptr;
}

bool focused_session(const App& app, const Command&) {
  const TerminalPane* pane = focused_terminal(app);
  // Stricter than focused_pane_exists: a pane remains after its shell has exited, and then this is
  // false.
  return pane && has_live_shell(*pane);
}

bool pane_exists(const App& app, const Command& c) {
  return app.terminals.contains(c.key());
}

}  // namespace enabled

namespace labels {

std::string none(const App&, const Command&) {
  return {};
}

}  // namespace labels

}  // namespace brisklane::app
