/*
 * Tests the monitor's texts, the rule for when a sample job may start, and the rows and process
 * trees of real shells. A sample goes round in a loop: a Task carries the job, the test runs it by
 * hand, and the resulting message goes to update, which stores it in app.monitor.latest. The
 * sampling flag holds back further jobs until a result or a failure has been handled.
 */
#include "app/monitor/actions.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../terminal/session_test_util.hpp"
#include "app/command_table.hpp"
#include "app/monitor/handlers.hpp"
#include "app/monitor/views.hpp"
#include "app/panes/operations.hpp"
#include "app/update.hpp"
#include "terminal/operations.hpp"
#include "terminal/session.hpp"

namespace brisklane::app {
namespace {

using terminal::testing::bash_options;
using terminal::testing::EventLog;
using terminal::testing::wait_until;

const ShellProfile kBash{"Bash", "/bin/bash", {}, ProgramKind::Other};

// Runs the task's one job on the calling thread. The message is only returned, so the caller must
// pass it to update for it to take effect.
Message run_job(const Task& task) {
  auto jobs = task.all<Task::Job>();
  EXPECT_EQ(jobs.size(), 1u);
  return jobs.at(0)->run();
}

TEST(MonitorTexts, SizesAndTerminalLines) {
  // One byte below 2^30 is still told in MB and rounds up to 1024. From 2^30 on the unit is GB
  // with one decimal: 3 << 29 is 1.5 times 2^30.
  struct Size {
    std::uint64_t bytes;
    const char* want;
  } sizes[] = {{0, "0 MB"},
               {1073741823, "1024 MB"},
               {1073741824, "1.0 GB"},
               {std::uint64_t{3} << 29, "1.5 GB"}};
  for (const Size& s : sizes) EXPECT_EQ(size_text(s.bytes), s.want) << s.bytes;

  // Without a CPU figure the value starts with an ellipsis. The count includes the shell itself,
  // so two named children make 3 processes.
  struct Tree {
    system::ProcessTreeUsage tree;
    const char* value;
    const char* detail;
  } trees[] = {
      {{{}, std::nullopt, 1 << 20, 1},
       "\u2026 \u00b7 1 MB",
       "1 process \u00b7 waiting at the prompt"},
      {{{"node", "git"}, 12.345f, 1u << 30, 3},
       "12.3 % \u00b7 1.0 GB",
       "3 processes \u00b7 node, git"},
  };
  for (const Tree& t : trees) {
    EXPECT_EQ(tree_value_text(t.tree), t.value);
    EXPECT_EQ(tree_detail_text(t.tree), t.detail);
  }
}

TEST(SampleJob, RunsOnlyForThePanelOrMissionControlAndOneAtATime) {
  App app;
  EXPECT_TRUE(start_sample_job(app, app).empty());
  EXPECT_TRUE(update(app, msg::Tick{}).all<Task::Job>().empty());
  EXPECT_FALSE(app.monitor.sampling);

  // Opening the panel starts a sample at once instead of waiting for a Tick. The job in this task
  // is never run, so the flag stays set and the next Tick must yield none.
  Task open = run_command(app, Command(CommandKind::ToggleMonitor));
  ASSERT_EQ(app.side_panel, SidePanel::Monitor);
  EXPECT_TRUE(app.monitor.sampling);
  EXPECT_TRUE(update(app, msg::Tick{}).all<Task::Job>().empty()) << "one job at a time";
  // A failed job delivers no sample, so the failure message has to clear the flag too, or no later
  // Tick could start a job.
  update(app, msg::TaskFailed{kMonitorSampleJob});
  EXPECT_FALSE(app.monitor.sampling);
  Task tick = update(app, msg::Tick{});
  ASSERT_EQ(tick.all<Task::Job>().size(), 1u);
  Message sampled = run_job(tick);
  ASSERT_TRUE(std::holds_alternative<msg::MonitorSampled>(sampled));
  EXPECT_FALSE(std::get<msg::MonitorSampled>(sampled).sample.cpu_percent) << "a first sample";
  update(app, std::move(sampled));
  EXPECT_FALSE(app.monitor.sampling);
  ASSERT_TRUE(app.monitor.latest);
  EXPECT_GE(app.monitor.latest->logical_cpus, 1u);

  // Closing the panel lets the GPU go and samples no more; Mission Control
  // still samples, without the GPU.
  EXPECT_TRUE(run_command(app, Command(CommandKind::ToggleMonitor)).all<Task::Job>().empty());
  EXPECT_FALSE(app.side_panel);
  EXPECT_TRUE(update(app, msg::Tick{}).all<Task::Job>().empty());
  app.screen.page = Page::MissionControl;
  EXPECT_FALSE(sample_job_input(app).gpu_wanted);
  EXPECT_EQ(start_sample_job(app, app).all<Task::Job>().size(), 1u);
}

// Real bash in real pseudo-terminals.
class MonitorShells : public ::testing::Test {
 protected:
  std::uint64_t add_tab() {
    std::uint64_t id = new_terminal_pane(app, app, kBash, std::nullopt, AgentKind::None);
    handle_now(app, push_tab(app, app, id));
    return id;
  }
  // Returns once bash waits at its prompt, so that later input and measurements don't race with
  // its startup.
  void start(std::uint64_t pane) {
    auto started = terminal::spawn_session(bash_options(120, 24), log.sender());
    ASSERT_TRUE(started.ok());
    app.terminals.at(pane).session.emplace(std::move(started).value());
    ASSERT_TRUE(
        wait_until([&] { return terminal::waiting_at_prompt(*app.terminals.at(pane).session); }));
  }
  App app;
  EventLog log;
};

TEST_F(MonitorShells, RowsNameRunningShellsInTabOrderAndTheirTreesAreMeasured) {
  const std::uint64_t idle = add_tab();  // no shell started: no row
  const std::uint64_t first = add_tab();
  const std::uint64_t second = new_terminal_pane(app, app, kBash, std::nullopt, AgentKind::None);
  // The idle pane took tab index 0, so index 1 is the tab of first. Labels count from 1, hence
  // "(tab 2)" below.
  ASSERT_TRUE(app.tabs[1].panes.split(first, SplitAxis::SideBySide, second));
  // Started in reverse, so rows listed in start order would fail the checks below.
  start(second);
  start(first);
  (void)idle;
  auto rows = pane_process_rows(app);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].pid, *app.terminals.at(first).session->pid);
  EXPECT_EQ(rows[1].pid, *app.terminals.at(second).session->pid);
  EXPECT_EQ(rows[1].label, pane_title(app.terminals.at(second)) + " (tab 2)");

  // The & keeps sleep in the background as job 1 of this shell, which the kill at the end names as
  // %1.
  terminal::write_input(*app.terminals.at(second).session, "sleep 100 &\r");
  const std::uint32_t pid = rows[1].pid;
  app.side_panel = SidePanel::Monitor;
  std::string detail;
  // Every try takes a fresh sample. The next try gets a job only because update has cleared the
  // sampling flag.
  ASSERT_TRUE(wait_until([&] {
    Message m = run_job(start_sample_job(app, app));
    update(app, std::move(m));
    auto it = app.monitor.latest->process_trees.find(pid);
    if (it == app.monitor.latest->process_trees.end()) return false;
    detail = tree_detail_text(it->second);
    // Between fork and exec the child is still named bash.
    return detail == "2 processes \u00b7 sleep";
  }));
  EXPECT_EQ(detail, "2 processes \u00b7 sleep");
  terminal::write_input(*app.terminals.at(second).session, "kill %1\r");
}

}  // namespace
}  // namespace brisklane::app
