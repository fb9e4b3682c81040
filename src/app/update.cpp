/*
 * Routes each message to its handlers and gathers the tasks they start. A message goes either to
 * the router's own handlers or to the slices, a choice made at compile time from its type.
 * Messages that a returned task wants handled at once go back through the same dispatch before
 * control returns. Only the outermost step, update, tells the slices that things have settled,
 * after all of that is done.
 */
#include "app/update.hpp"

#include <utility>
#include <variant>

#include "app/agents/handlers.hpp"
#include "app/command_table.hpp"
#include "app/compare/handlers.hpp"
#include "app/docker/handlers.hpp"
#include "app/explorer/handlers.hpp"
#include "app/find/handlers.hpp"
#include "app/git/handlers.hpp"
#include "app/keys.hpp"
#include "app/menus/handlers.hpp"
#include "app/menus/menus.hpp"
#include "app/monitor/handlers.hpp"
#include "app/palette/handlers.hpp"
#include "app/panes/handlers.hpp"
#include "app/prompts/handlers.hpp"
#include "app/settings/handlers.hpp"
#include "app/viewer/handlers.hpp"
#include "app/workspace/handlers.hpp"

namespace brisklane::app {
namespace {

// The spine's own messages: keys go to the key owners, chosen commands to
// the command table. It holds the whole state: it hands each slice its
// record.
struct RouterHandlers {
  App& app;
  Task operator()(msg::KeyEvent& m) { return handle_key(app, m); }
  Task operator()(msg::RunCommand& m) { return run_command(app, m.command); }
  Task operator()(msg::CommandChosen& m) { return run_command(app, m.command); }
  // Choosing a tab runs as a command, on the same path as the palette and the menus.
  Task operator()(msg::SelectTab& m) { return run_command(app, Command::select_tab(m.index)); }
  Task operator()(msg::PaletteSubmit& m) {
    // A submit that arrives after the palette has closed does nothing.
    if (!app.palette) return Task::none();
    // The choice is read before the reset destroys the palette's state, and the command runs after
    // it, so a command that opens the palette again is not undone.
    std::optional<Command> chosen = palette_chosen(*app.palette, m.row);
    app.palette.reset();
    return chosen ? run_command(app, *chosen) : Task::none();
  }
  Task operator()(msg::MenuItemClick& m) {
    if (!app.menu_bar.open_menu) return Task::none();
    // The items are built while open_menu still names the menu; the next line clears it, so even a
    // click on a disabled item closes the menu.
    std::vector<MenuItem> items = menu_items(app, *app.menu_bar.open_menu);
    app.menu_bar = MenuBar{};
    // The range check comes first, as the other two tests index the list.
    if (m.item >= items.size() || !items[m.item].enabled || !items[m.item].command)
      return Task::none();
    return run_command(app, *items[m.item].command);
  }
};

// Every slice, in the order in which a message several of them handle
// reaches them.
using Slices =
    SliceList<WorkspaceHandlers, PanesHandlers, MenusHandlers, PaletteHandlers, SettingsHandlers,
              FindHandlers, ExplorerHandlers, ViewerHandlers, GitHandlers, MonitorHandlers,
              DockerHandlers, AgentsHandlers, CompareHandlers, PromptsHandlers>;

}  // namespace

Task dispatch_message(App& app, Message message) {
  return handle_now(app, std::visit(
                             [&app]<class M>(M& m) {
                               if constexpr (std::is_invocable_v<RouterHandlers, M&>) {
                                 // A slice that gains a handler for one of the router's messages
                                 // fails to build here, rather than never being called.
                                 static_assert(Slices::handlers<M> == 0,
                                               "the spine's messages reach no slice");
                                 return RouterHandlers{app}(m);
                               } else {
                                 return Slices::offer<true>(app, m);
                               }
                             },
                             message));
}

Task handle_now(App& app, Task task) {
  // Depth first: if the task holds A and B, and A's handler asks for C, the order is A, C, B,
  // because dispatch_message calls back into this function. The recursion ends only when handlers
  // stop asking for more.
  for (Message& m : task.take_now()) task.append(dispatch_message(app, std::move(m)));
  return task;
}

Task tell_slices(App& app, const Settled& settled) {
  return handle_now(app, Slices::offer<false>(app, settled));
}

Task tell_slices(App& app, const CommandRan& ran) {
  return handle_now(app, Slices::offer<false>(app, ran));
}

Task update(App& app, Message message) {
  // Read before the next line moves the message away.
  const bool failed = std::holds_alternative<msg::TaskFailed>(message);
  Task task = dispatch_message(app, std::move(message));
  // Messages that slices ask for in reply go through dispatch_message, not update, so they cause
  // no second settling.
  task.append(tell_slices(app, Settled{failed}));
  return task;
}

}  // namespace brisklane::app
