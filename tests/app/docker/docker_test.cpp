#include "app/docker/actions.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "../../fs/temp_dir.hpp"
#include "app/command_table.hpp"
#include "app/docker/handlers.hpp"
#include "app/update.hpp"
#include "fs/find_on_path.hpp"

namespace brisklane::app {
namespace {

namespace stdfs = std::filesystem;

const std::string kWebId(64, 'a');
const std::string kDbId = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// Runs the task's one job here, as the runtime would on a thread.
Message run_job(const Task& task) {
  auto jobs = task.all<Task::Job>();
  EXPECT_EQ(jobs.size(), 1u);
  return jobs.at(0)->run();
}

// A `docker` that logs each run's arguments (one per line, then "--"),
// never answers while the file "hang" exists, prints ps.txt for `ps`, and
// fails with fail.txt on standard error when that file exists.
class DockerActions : public fs::test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    program_ = dir_ / "docker";
    std::ofstream(program_) << "#!/bin/sh\n"
                               "for a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '"
                            << (dir_ / "args").string()
                            << "'\n"
                               "echo -- >> '"
                            << (dir_ / "args").string()
                            << "'\n"
                               "if [ -f '"
                            << (dir_ / "hang").string()
                            << "' ]; then exec /bin/sleep 30; fi\n"
                               "if [ -f '"
                            << (dir_ / "fail.txt").string() << "' ]; then cat '"
                            << (dir_ / "fail.txt").string()
                            << "' >&2; exit 1; fi\n"
                               "if [ \"$1\" = ps ]; then cat '"
                            << (dir_ / "ps.txt").string() << "'; fi\n";
    ::chmod(program_.c_str(), 0755);
    listing({{kWebId, "web", "nginx:1", "running", "Up 2 hours", "0.0.0.0:8080->80/tcp"}});
    app_.docker_program = program_;
    app_.start_folder = dir_;
  }
  void listing(const std::vector<std::vector<std::string>>& rows) {
    std::ofstream out(dir_ / "ps.txt");
    for (const auto& row : rows) {
      for (std::size_t i = 0; i < row.size(); ++i) out << (i ? "\t" : "") << row[i];
      out << "\n";
    }
  }
  // Each run's arguments, in order.
  std::vector<std::vector<std::string>> runs() {
    std::vector<std::vector<std::string>> out(1);
    std::ifstream in(dir_ / "args");
    for (std::string line; std::getline(in, line);) {
      if (line == "--")
        out.emplace_back();
      else
        out.back().push_back(line);
    }
    out.pop_back();
    return out;
  }
  // Refreshes and delivers the listing as the runtime would.
  void list(bool requested) {
    Task task = docker_refresh_task(app_, app_, requested);
    ASSERT_EQ(task.all<Task::Job>().size(), 1u);
    update(app_, run_job(task));
  }
  // What the slice asks of the others is done, as within an update.
  Task act_now(Task task) { return handle_now(app_, std::move(task)); }
  stdfs::path program_;
  App app_;
};

TEST_F(DockerActions, ListingsAreThrottledUnlessAskedForAndNoticedOnlyWhenAsked) {
  list(false);
  EXPECT_FALSE(app_.notice) << *app_.notice;
  ASSERT_EQ(app_.docker.containers.size(), 1u);
  EXPECT_EQ(app_.docker.containers[0].ports, "0.0.0.0:8080->80/tcp");
  EXPECT_FALSE(app_.docker.listing_busy);
  const std::vector<std::string> ps = {"ps", "-a", "--no-trunc", "--format",
                                       std::string(docker::kListFormat)};
  EXPECT_EQ(runs(), (std::vector<std::vector<std::string>>{ps}));

  // A second palette opening within 3 s lists nothing; the user's refresh does.
  EXPECT_TRUE(docker_refresh_task(app_, app_, false).empty());
  list(true);
  EXPECT_EQ(app_.notice,
            "Docker: 1 container, 1 running. Their actions are in the command palette.");
  EXPECT_EQ(runs().size(), 2u);

  // One listing at a time.
  Task first = docker_refresh_task(app_, app_, true);
  EXPECT_FALSE(first.empty());
  EXPECT_TRUE(docker_refresh_task(app_, app_, true).empty());
  // A job that ended without a value frees the flag.
  update(app_, msg::TaskFailed{kDockerListJob});
  EXPECT_FALSE(docker_refresh_task(app_, app_, true).empty());

  app_.docker_program.reset();
  app_.docker.listing_busy = false;
  EXPECT_TRUE(docker_refresh_task(app_, app_, true).empty());
}

// Opening the palette starts a listing of its own; the user's refresh that
// arrives meanwhile is answered by it: its list, its error or its time-out
// is shown. A later listing of the palette's own is quiet again.
TEST_F(DockerActions, AUserRefreshDuringThePalettesListingIsAnsweredByIt) {
  struct Case {
    const char* what;
    std::optional<std::string> file;  // "hang" or "fail.txt"
    std::string notice;
  };
  const Case cases[] = {
      {"lists", std::nullopt,
       "Docker: 1 container, 1 running. Their actions are in the command palette."},
      {"fails", "fail.txt", "Docker: no such thing"},
      {"hangs", "hang", "Docker: docker ps gave no answer within 10 s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.file) std::ofstream(dir_ / *c.file) << "no such thing\n";
    app_.docker = DockerState{};
    app_.notice.reset();
    const Task opening = update(app_, msg::RunCommand{Command(CommandKind::CommandPalette)});
    ASSERT_TRUE(app_.palette);
    const auto jobs = opening.all<Task::Job>();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_TRUE(update(app_, msg::RunCommand{Command(CommandKind::DockerRefresh)})
                    .all<Task::Job>()
                    .empty());
    update(app_, jobs[0]->run());
    EXPECT_EQ(app_.notice, c.notice);
    if (c.file) stdfs::remove(dir_ / *c.file);

    app_.palette.reset();
    app_.notice.reset();
    app_.docker.listed_at.reset();
    const Task quiet = update(app_, msg::RunCommand{Command(CommandKind::CommandPalette)});
    ASSERT_EQ(quiet.all<Task::Job>().size(), 1u);
    update(app_, quiet.all<Task::Job>()[0]->run());
    EXPECT_FALSE(app_.notice);
    app_.palette.reset();
  }
}

TEST_F(DockerActions, RunningIsTheExactWordAndNoticesCountIt) {
  listing({{kWebId, "web", "nginx", "Running", "Up", ""},
           {kDbId, "db", "postgres", "running ", "Up", ""},
           {"abc", "zz", "redis", "running", "Up 1 second", "6379/tcp"},
           {"not-hex", "bad", "x", "running", "Up", ""}});
  list(true);
  EXPECT_EQ(app_.notice,
            "Docker: 3 containers, 1 running. Their actions are in the command palette.");
  ASSERT_EQ(app_.docker.containers.size(), 3u);
  EXPECT_EQ(app_.docker.containers[0].name, "zz");  // running first
}

TEST_F(DockerActions, AFailedListingEmptiesTheListAndIsShownOnlyWhenAsked) {
  list(true);
  ASSERT_EQ(app_.docker.containers.size(), 1u);
  std::ofstream(dir_ / "fail.txt")
      << "Cannot connect to the Docker daemon at unix:///var/run/docker.sock. Is the docker "
         "daemon running?\n";
  app_.notice.reset();
  app_.docker.listed_at.reset();
  list(false);
  EXPECT_TRUE(app_.docker.containers.empty());
  EXPECT_FALSE(app_.notice);
  list(true);
  EXPECT_EQ(app_.notice, "Docker: " + std::string(docker::kEngineDown));
}

TEST_F(DockerActions, StopNamesTheContainerThenListsAgainQuietly) {
  list(false);
  Task stop = run_command(app_, Command::with_key(CommandKind::DockerStop, container_key(kWebId)));
  EXPECT_EQ(app_.notice, "Docker: stopping web\u2026");
  Message done = run_job(stop);
  EXPECT_EQ(runs().back(), (std::vector<std::string>{"stop", kWebId}));
  app_.docker.listed_at = std::chrono::steady_clock::now();  // fresh, yet listed again
  Task again = update(app_, std::move(done));
  EXPECT_EQ(app_.notice, "Docker: stopped web.");
  update(app_, run_job(again));
  EXPECT_EQ(app_.notice, "Docker: stopped web.");  // the listing adds no notice
  EXPECT_EQ(runs().size(), 3u);

  // A failure is shown as docker said it, and the list is read again too.
  std::ofstream(dir_ / "fail.txt") << "Error response from daemon: No such container\n";
  Task start = act_now(docker_start_stop(app_, app_, container_key(kWebId), true));
  EXPECT_EQ(app_.notice, "Docker: starting web\u2026");
  Task relist = update(app_, run_job(start));
  EXPECT_EQ(app_.notice, "Docker: Error response from daemon: No such container");
  EXPECT_EQ(relist.all<Task::Job>().size(), 1u);
}

TEST_F(DockerActions, ContainerTabsRunDockerWithTheArgumentList) {
  list(false);
  const std::uint64_t key = container_key(kWebId);
  struct Case {
    bool shell;
    std::string title;
    std::vector<std::string> args;
  } cases[] = {
      {true,
       "Docker: web",
       {"exec", "-it", kWebId, "sh", "-c",
        "if command -v bash >/dev/null 2>&1; then exec bash; else exec sh; fi"}},
      {false, "Logs: web", {"logs", "--follow", "--tail", "500", kWebId}},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(act_now(docker_terminal(app_, key, c.shell)).empty());
    ASSERT_FALSE(app_.tabs.empty());
    EXPECT_EQ(app_.active_tab, app_.tabs.size() - 1);
    const TerminalPane& pane = app_.terminals.at(app_.tabs.back().focused);
    EXPECT_EQ(pane.profile.name, c.title);
    EXPECT_EQ(pane.profile.program, program_.string());
    EXPECT_EQ(pane.profile.args, c.args);
    EXPECT_EQ(pane.profile.kind, ProgramKind::Remote);
    EXPECT_EQ(pane.start_folder, dir_);
    EXPECT_EQ(pane.agent, AgentKind::None);
  }
  EXPECT_EQ(app_.tabs.size(), 2u);
}

TEST_F(DockerActions, RefusedContainersOpenNothingAndRunNothing) {
  const stdfs::path marker = dir_ / "made";
  const std::string name = "web$(touch " + marker.string() + ")";
  listing({{"abc", name, "nginx", "running", "Up", ""}});
  list(true);
  ASSERT_EQ(app_.docker.containers.size(), 1u);
  // A name is data: it reaches notices unchanged and no command line.
  Task stop = act_now(docker_start_stop(app_, app_, container_key("abc"), false));
  EXPECT_EQ(app_.notice, "Docker: stopping " + name + "\u2026");
  Task relist = update(app_, run_job(stop));
  EXPECT_EQ(runs().back(), (std::vector<std::string>{"stop", "abc"}));
  update(app_, run_job(relist));
  EXPECT_FALSE(stdfs::exists(marker));

  // An id that is not hexadecimal opens no tab (the listing never yields
  // one; a list is checked again where it is used).
  app_.docker.containers = {Container{"abc;rm", "bad", "x", "running", "Up", ""}};
  std::size_t runs_before = runs().size();
  EXPECT_TRUE(act_now(docker_terminal(app_, container_key("abc;rm"), true)).empty());
  EXPECT_EQ(app_.notice, "Docker: not a container id: abc;rm");
  EXPECT_TRUE(app_.tabs.empty());
  // Its start is refused by the job before docker runs.
  Task refused =
      update(app_, run_job(act_now(docker_start_stop(app_, app_, container_key("abc;rm"), true))));
  EXPECT_EQ(app_.notice, "Docker: not a container id: abc;rm");
  EXPECT_EQ(runs().size(), runs_before);
  update(app_, run_job(refused));  // the list is read again after it
  runs_before = runs().size();
  app_.docker.containers = {Container{"abc;rm", "bad", "x", "running", "Up", ""}};

  // A container no longer listed, or no docker at all.
  for (bool has_docker : {true, false}) {
    if (!has_docker) app_.docker_program.reset();
    for (bool shell : {true, false}) {
      app_.notice.reset();
      EXPECT_TRUE(act_now(docker_terminal(app_, container_key("gone"), shell)).empty());
      EXPECT_EQ(app_.notice, "Docker: that container is no longer in the list.");
      app_.notice.reset();
      EXPECT_TRUE(act_now(docker_start_stop(app_, app_,
                                            container_key(has_docker ? "gone" : "abc;rm"), shell))
                      .empty());
      EXPECT_EQ(app_.notice, "Docker: that container is no longer in the list.");
    }
  }
  EXPECT_TRUE(app_.tabs.empty());
  EXPECT_EQ(runs().size(), runs_before);
}

TEST_F(DockerActions, AnOpenPaletteFollowsAFreshListingAndKeepsItsSelection) {
  listing({{kWebId, "web", "nginx", "running", "Up", ""},
           {kDbId, "db", "postgres", "exited", "Exited (0) 3 days ago", ""}});
  Task open = run_command(app_, Command(CommandKind::CommandPalette));
  ASSERT_TRUE(app_.palette);
  update(app_, run_job(open));  // the palette's opening lists the containers
  ASSERT_EQ(app_.docker.containers.size(), 2u);
  update(app_, msg::PaletteQuery{"Logs of db"});
  ASSERT_FALSE(app_.palette->rows.empty());
  const Command logs_db = Command::with_key(CommandKind::DockerLogs, container_key(kDbId));
  EXPECT_EQ(app_.palette->rows[app_.palette->selected].item.command, logs_db);

  // A refresh brings a new container that sorts first; db's row stays chosen.
  listing({{kWebId, "web", "nginx", "running", "Up", ""},
           {"abc", "alpha-db", "postgres", "exited", "Exited (1)", ""},
           {kDbId, "db", "postgres", "exited", "Exited (0) 3 days ago", ""}});
  list(true);
  ASSERT_TRUE(app_.palette);
  EXPECT_EQ(app_.palette->query, "Logs of db");
  EXPECT_EQ(app_.palette->rows[app_.palette->selected].item.command, logs_db);
  bool lists_alpha = false;
  for (const PaletteRow& row : app_.palette->rows)
    lists_alpha |=
        row.item.command == Command::with_key(CommandKind::DockerLogs, container_key("abc"));
  EXPECT_TRUE(lists_alpha);
}

// The real command line, where one is installed; this machine has no engine.
TEST(RealDockerCli, AMissingEngineIsLoggedAndShownWhenAsked) {
  auto program = docker::find_docker();
  if (!program) GTEST_SKIP() << "no docker command on PATH";
  App app;
  app.docker_program = program;
  Task task = docker_refresh_task(app, app, true);
  update(app, run_job(task));
  if (!app.docker.containers.empty() ||
      app.notice.value_or("").find("container") != std::string::npos)
    GTEST_SKIP() << "a Docker engine answers here";
  EXPECT_EQ(app.notice, "Docker: " + std::string(docker::kEngineDown));
}

}  // namespace
}  // namespace brisklane::app
