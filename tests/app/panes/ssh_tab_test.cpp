#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_table.hpp"
#include "app/panes/operations.hpp"

namespace brisklane::app {
namespace {

// "New SSH Tab" opens a tab whose pane runs ssh for the chosen host; without
// the ssh program or with an index past the hosts nothing opens.
TEST(SshTab, OpensATabRunningSshForTheHost) {
  App app;
  app.ssh_hosts = {terminal::SshHost{"first"}, terminal::SshHost{"build-box"}};
  run_command(app, Command::new_ssh_tab(1));
  EXPECT_TRUE(app.tabs.empty()) << "no ssh program";
  app.ssh_program = "/usr/bin/ssh";
  run_command(app, Command::new_ssh_tab(2));
  EXPECT_TRUE(app.tabs.empty()) << "no such host";
  run_command(app, Command::new_ssh_tab(1));
  ASSERT_EQ(app.tabs.size(), 1u);
  EXPECT_EQ(app.active_tab, 0u);
  const TerminalPane& pane = app.terminals.at(app.tabs[0].focused);
  EXPECT_EQ(pane.profile.name, "SSH: build-box");
  EXPECT_EQ(pane.profile.program, "/usr/bin/ssh");
  EXPECT_EQ(pane.profile.args, (std::vector<std::string>{"--", "build-box"}));
  EXPECT_EQ(pane.profile.kind, ProgramKind::Remote);
}

}  // namespace
}  // namespace brisklane::app
