// The process table from Linux's /proc.

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <memory>
#include <tuple>

#include "system/processes.hpp"

namespace brisklane::system {
namespace {

// Reads at most `limit` bytes of a small /proc file; empty when it is gone.
std::string read_small_file(const std::string& path, std::size_t limit) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string out;
  char buf[1024];
  while (out.size() < limit) {
    ssize_t n = ::read(fd, buf, std::min(sizeof buf, limit - out.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buf, std::size_t(n));
  }
  ::close(fd);
  return out;
}

std::string read_link(const std::string& path) {
  char buf[4096];
  ssize_t n = ::readlink(path.c_str(), buf, sizeof buf);
  return n > 0 ? std::string(buf, std::size_t(n)) : std::string();
}

std::string proc_path(const std::filesystem::path& root, std::int32_t pid, const char* leaf) {
  return (root / std::to_string(pid) / leaf).string();
}

bool all_digits(const char* s) {
  if (!*s) return false;
  for (; *s; ++s)
    if (*s < '0' || *s > '9') return false;
  return true;
}

}  // namespace

std::optional<ProcessEntry> read_process(std::int32_t pid, const std::filesystem::path& proc_root) {
  if (pid <= 0) return std::nullopt;
  auto entry = parse_proc_stat(read_small_file(proc_path(proc_root, pid, "stat"), 4096));
  if (entry && entry->pid != pid) return std::nullopt;
  return entry;
}

std::vector<ProcessEntry> read_process_table(const std::filesystem::path& proc_root) {
  std::vector<ProcessEntry> out;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(proc_root.c_str()), ::closedir);
  if (!dir) return out;
  while (const dirent* d = ::readdir(dir.get())) {
    if (!all_digits(d->d_name)) continue;
    std::int32_t pid = 0;
    if (auto [end, ec] = std::from_chars(d->d_name, d->d_name + std::strlen(d->d_name), pid);
        ec != std::errc())
      continue;
    // Gone between the listing and the read: left out.
    if (auto entry = read_process(pid, proc_root)) out.push_back(std::move(*entry));
  }
  return out;
}

std::vector<std::vector<ChildProcess>> child_processes(std::span<const std::int32_t> pids,
                                                       const std::filesystem::path& proc_root) {
  const std::vector<ProcessEntry> table = read_process_table(proc_root);
  std::vector<std::vector<ChildProcess>> out;
  out.reserve(pids.size());
  for (std::int32_t pid : pids) {
    std::vector<ChildProcess> children = children_in(table, pid);
    for (ChildProcess& child : children) {
      auto it = std::find_if(table.begin(), table.end(),
                             [&](const ProcessEntry& e) { return e.pid == child.pid; });
      if (it == table.end() || it->name.size() < 15) continue;
      const std::string cmdline = read_small_file(proc_path(proc_root, child.pid, "cmdline"), 4096);
      const std::string argv0 = cmdline.substr(0, cmdline.find('\0'));
      child.name = display_name(
          program_name(it->name, read_link(proc_path(proc_root, child.pid, "exe")), argv0));
    }
    std::sort(children.begin(), children.end(), [](const ChildProcess& a, const ChildProcess& b) {
      return std::tie(a.name, a.pid) < std::tie(b.name, b.pid);
    });
    out.push_back(std::move(children));
  }
  return out;
}

}  // namespace brisklane::system
