#pragma once
// Real processes for the process-table tests: each spawned into a group of
// its own and killed with its group at the end, plus a temporary folder.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace brisklane::system {

class RealProcesses : public ::testing::Test {
 protected:
  pid_t spawn(std::vector<std::string> argv) {
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = -1;
    EXPECT_EQ(::posix_spawn(&pid, args[0], nullptr, &attr, args.data(), environ), 0);
    posix_spawnattr_destroy(&attr);
    spawned_.push_back(pid);
    return pid;
  }
  void TearDown() override {
    for (pid_t pid : spawned_) {
      ::kill(-pid, SIGKILL);
      int status;
      ::waitpid(pid, &status, 0);
    }
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  const std::filesystem::path& dir() {
    if (dir_.empty()) {
      std::string tmpl =
          (std::filesystem::temp_directory_path() / "brisklane-procs-XXXXXX").string();
      dir_ = ::mkdtemp(tmpl.data());
    }
    return dir_;
  }
  std::vector<pid_t> spawned_;
  std::filesystem::path dir_;
};

}  // namespace brisklane::system
