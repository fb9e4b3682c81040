#pragma once
// A process table of at least 500 entries for the monitor's benchmarks: idle
// `sleep` children, as a busy desktop has.

#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <vector>

extern char** environ;

namespace bench_proc {

inline std::size_t process_count() {
  std::size_t n = 0;
  DIR* dir = ::opendir("/proc");
  while (const dirent* d = ::readdir(dir)) n += d->d_name[0] >= '1' && d->d_name[0] <= '9';
  ::closedir(dir);
  return n;
}

// `sleep` children in one process group until the table holds 500
// processes; the group is killed when the benchmark ends.
struct Sleepers {
  Sleepers() {
    while (process_count() < 500) {
      posix_spawnattr_t attr;
      posix_spawnattr_init(&attr);
      posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
      posix_spawnattr_setpgroup(&attr, group);
      char sleep[] = "/bin/sleep", seconds[] = "600";
      char* argv[] = {sleep, seconds, nullptr};
      pid_t pid = -1;
      if (::posix_spawn(&pid, sleep, nullptr, &attr, argv, environ) != 0) break;
      posix_spawnattr_destroy(&attr);
      if (group == 0) group = pid;
      pids.push_back(pid);
    }
  }
  ~Sleepers() {
    if (group > 0) ::kill(-group, SIGKILL);
    for (pid_t pid : pids) ::waitpid(pid, nullptr, 0);
  }
  pid_t group = 0;
  std::vector<pid_t> pids;
};

inline Sleepers& sleepers() {
  static Sleepers s;
  return s;
}

}  // namespace bench_proc
