#pragma once
// A git repository in a temporary folder for the git slice's tests, with a
// home of its own so that the user's and the system's configuration never
// reach them, and a way to run a task's jobs on the test's thread.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <variant>
#include <vector>

#include "../../fs/temp_dir.hpp"
#include "app/update.hpp"
#include "git/runner.hpp"

namespace brisklane::app::testing {

// Runs every job of a task on this thread and feeds its message back.
inline void drain(App& app, Task task) {
  for (auto& op : task.ops()) {
    if (auto* job = std::get_if<Task::Job>(&op)) drain(app, update(app, job->run()));
    if (auto* send = std::get_if<Task::Send>(&op))
      drain(app, update(app, std::move(send->message)));
  }
}

class GitRepoTest : public fs::test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    std::filesystem::create_directories(dir_ / "home");
    std::ofstream(dir_ / "home" / ".gitconfig")
        << "[user]\n\tname = Test User\n\temail = test@example.org\n"
           "[init]\n\tdefaultBranch = main\n";
    ::setenv("HOME", (dir_ / "home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (dir_ / "home" / ".config").c_str(), 1);
    ::setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
    repo_ = dir_ / "repo";
    std::filesystem::create_directories(repo_);
    git(repo_, {"init", "-q"});
    app_.start_folder = repo_;
  }

  void git(const std::filesystem::path& at, std::vector<std::string> args) {
    auto run = git::run_git(at, args, std::chrono::seconds(30));
    ASSERT_TRUE(run.ok()) << run.error();
    ASSERT_EQ(run.value().code, 0) << args.front() << ": " << run.value().stderr;
  }

  App app_;
  std::filesystem::path repo_;
};

}  // namespace brisklane::app::testing
