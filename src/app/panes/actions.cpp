/*
 * Opens a tab running ssh to one of the listed hosts, or does nothing without an ssh program or
 * when the index is past the list.
 */
#include "app/panes/actions.hpp"

#include "app/panes/operations.hpp"
#include "terminal/ssh.hpp"

namespace brisklane::app {

Task open_ssh_tab(PanesSlice& self, const App& app, std::size_t host_index) {
  if (!app.ssh_program || host_index >= app.ssh_hosts.size()) return Task::none();
  const ShellProfile profile = terminal::ssh_profile(*app.ssh_program, app.ssh_hosts[host_index]);
  return push_tab(self, app, new_terminal_pane(self, app, profile, std::nullopt, AgentKind::None));
}

}  // namespace brisklane::app
