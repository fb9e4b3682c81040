#pragma once
// An X server of a test's own: Xvfb on a free display number, which it
// reports once it takes clients. Stopped with the test (and with the test
// process, should that die first).

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "scoped_env.hpp"

namespace brisklane::ui::testing {

struct PrivateXServer {
  pid_t pid = -1;
  std::string display;  // ":N"; empty when no Xvfb could start

  PrivateXServer() = default;
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;
  ~PrivateXServer() { stop(); }

  // False when there is no Xvfb to run. `screen` is Xvfb's WxHxD.
  bool start(const std::string& screen = "320x240x24") {
    int fds[2];
    if (::pipe(fds) != 0) return false;
    pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      ::close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
               "-nolisten", "tcp", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    std::string number;
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (number.empty()) return false;
    display = ":" + number;
    return true;
  }

  void stop() {
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
    pid = -1;
  }
};

using test_support::ScopedEnv;

// SDL pointed at a test's own X server, and our windows at the software
// back end when asked, for a scope.
struct XEnvironment {
  XEnvironment(const std::string& display, bool software_backend)
      : display_("DISPLAY", display), driver_("SDL_VIDEODRIVER", "x11") {
    if (software_backend) backend_.emplace("BRISKLANE_GPU_BACKEND", "software");
  }

 private:
  ScopedEnv display_;
  ScopedEnv driver_;
  std::optional<ScopedEnv> backend_;
};

}  // namespace brisklane::ui::testing
