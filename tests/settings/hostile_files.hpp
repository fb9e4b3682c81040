#pragma once
// Paths that are not ordinary settings or session files: a FIFO with no
// writer, a link to an endless device, and a regular file over the size limit.
// Each read runs on a thread with a generous deadline, so a read that blocks
// fails the test instead of hanging the suite.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

namespace brisklane::settings::test {

struct HostileFile {
  std::string name;
  std::filesystem::path path;
};

inline std::vector<HostileFile> make_hostile_files(const std::filesystem::path& dir) {
  std::vector<HostileFile> out;
  const auto fifo = dir / "fifo.toml";
  if (::mkfifo(fifo.c_str(), 0600) == 0) out.push_back({"FIFO", fifo});
  const auto zero = dir / "zero.toml";
  std::filesystem::create_symlink("/dev/zero", zero);
  out.push_back({"link to /dev/zero", zero});
  // 2 MiB of valid TOML comments: too large, whatever its text.
  const auto big = dir / "big.toml";
  std::ofstream f(big, std::ios::binary);
  const std::string line = "# " + std::string(61, 'x') + "\n";
  for (int i = 0; i < 2 * 1024 * 1024 / 64; ++i) f << line;
  out.push_back({"2 MiB file", big});
  return out;
}

// Runs `read` on a thread; on time-out, opens the FIFO for writing so a
// reader stuck in open() is released, and fails.
template <class T, class F>
T read_with_deadline(const HostileFile& file, F read) {
  auto fut = std::async(std::launch::async, [&] { return read(file.path); });
  if (fut.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    ADD_FAILURE() << file.name << ": the read blocked";
    const int fd = ::open(file.path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
  }
  return fut.get();
}

}  // namespace brisklane::settings::test
