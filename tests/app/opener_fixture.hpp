#pragma once
// A stand-in for the desktop opener: an `xdg-open` script first on PATH that
// records each argument it gets, one line per call. PATH is restored after.

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace brisklane::app::testing {

class FakeOpener {
 public:
  explicit FakeOpener(bool install = true) {
    std::string tmpl =
        (std::filesystem::temp_directory_path() / "brisklane-opener-XXXXXX").string();
    dir_ = ::mkdtemp(tmpl.data()) ? std::filesystem::path(tmpl) : std::filesystem::path();
    if (const char* p = std::getenv("PATH")) old_path_ = p;
    const std::filesystem::path bin = dir_ / "bin";
    std::filesystem::create_directories(bin);
    if (install) then("");
    ::setenv("PATH", bin.c_str(), 1);
  }
  // What the opener does after it recorded its call: a shell script's lines.
  void then(const std::string& script) {
    const std::filesystem::path path = dir_ / "bin" / "xdg-open";
    std::ofstream(path) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << log().string() << "'\n"
                        << script;
    ::chmod(path.c_str(), 0755);
  }
  ~FakeOpener() {
    if (old_path_)
      ::setenv("PATH", old_path_->c_str(), 1);
    else
      ::unsetenv("PATH");
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  FakeOpener(const FakeOpener&) = delete;
  FakeOpener& operator=(const FakeOpener&) = delete;

  const std::filesystem::path& dir() const { return dir_; }

  std::vector<std::string> calls() const {
    std::vector<std::string> out;
    std::ifstream in(log());
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }

  // The opener runs detached: wait (bounded) until it has been called n times.
  std::vector<std::string> wait_for_calls(std::size_t n) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (calls().size() < n && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return calls();
  }

 private:
  std::filesystem::path log() const { return dir_ / "calls.log"; }
  std::filesystem::path dir_;
  std::optional<std::string> old_path_;
};

}  // namespace brisklane::app::testing
