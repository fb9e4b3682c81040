/*
 * Starts a program with its stdout tied to a pipe, reads the pipe to its end, then reaps the
 * process and returns the bytes with the raw wait status.
 */
#pragma once

// Runs a program with an argument vector and returns what it wrote to stdout.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace brisklane::terminal::testing {

struct ChildResult {
  std::string out;
  // Raw waitpid status, to be read with WIFEXITED and WEXITSTATUS. It stays -1 when the pipe or
  // the spawn failed.
  int status = -1;
};

// argv must not be empty: argv[0] is the path to run and is not looked up in PATH. An empty env
// passes on the parent's environment.
inline ChildResult child_output(const std::vector<std::string>& argv,
                                const std::vector<std::string>& env = {}) {
  ChildResult result;
  int fds[2];
  if (::pipe(fds) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> envp;
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t pid = -1;
  const int rc = ::posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, args.data(),
                               env.empty() ? environ : envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (rc == 0) {
    char buf[4096];
    ssize_t n = 0;
    // Reads before waiting: a child blocked on a full pipe would never exit.
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0)
      result.out.append(buf, static_cast<std::size_t>(n));
    ::waitpid(pid, &result.status, 0);
  }
  ::close(fds[0]);
  return result;
}

}  // namespace brisklane::terminal::testing
