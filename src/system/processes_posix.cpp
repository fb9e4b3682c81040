// The process table from Linux's /proc.

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>

#include "system/proc_files.hpp"
#include "system/processes.hpp"

namespace brisklane::system {
namespace {

// readlink adds no terminating NUL, so the length comes from its result. A failure gives an empty
// string.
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

// A process that is gone reads as empty text, which parse_proc_stat rejects, so it needs no check
// of its own. An entry whose text names another pid is refused.
std::optional<ProcessEntry> read_process(std::int32_t pid, const std::filesystem::path& proc_root) {
  if (pid <= 0) return std::nullopt;
  auto entry = parse_proc_stat(read_small_file(proc_path(proc_root, pid, "stat"), 4096));
  if (entry && entry->pid != pid) return std::nullopt;
  return entry;
}

void read_process_table(const std::filesystem::path& proc_root, std::vector<ProcessEntry>& out) {
  out.clear();
  // The handle closes the folder on every way out, and dir_fd with it, so dir_fd must not be
  // closed separately.
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(proc_root.c_str()), ::closedir);
  if (!dir) return;
  const int dir_fd = ::dirfd(dir.get());
  std::string text;
  while (const dirent* d = ::readdir(dir.get())) {
    if (!all_digits(d->d_name)) continue;
    std::int32_t pid = 0;
    // A name can be all digits and still overflow 32 bits; from_chars reports that and the entry
    // is skipped.
    if (auto [end, ec] = std::from_chars(d->d_name, d->d_name + std::strlen(d->d_name), pid);
        ec != std::errc() || pid <= 0)
      continue;
    char leaf[32];
    // Relative to dir_fd, so proc_root is not resolved again for each process. The longest result,
    // ten digits and "/stat", fits the buffer.
    std::snprintf(leaf, sizeof leaf, "%d/stat", pid);
    // Gone between the listing and the read: left out.
    read_small_file_at(dir_fd, leaf, 4096, text);
    auto entry = parse_proc_stat(text);
    if (entry && entry->pid == pid) out.push_back(std::move(*entry));
  }
}

std::vector<ProcessEntry> read_process_table(const std::filesystem::path& proc_root) {
  std::vector<ProcessEntry> out;
  read_process_table(proc_root, out);
  return out;
}

namespace {

// The running direct children of `pid`, with names cut to 15 bytes completed
// from the program file or argv[0].
std::vector<ChildProcess> full_children(std::span<const ProcessEntry> table, std::int32_t pid,
                                        const std::filesystem::path& proc_root) {
  std::vector<ChildProcess> children = children_in(table, pid);
  for (ChildProcess& child : children) {
    // The table entry is looked up again because the child's name has already been stripped and
    // cleaned; the raw kernel name's length decides whether it may have been cut.
    auto it = std::find_if(table.begin(), table.end(),
                           [&](const ProcessEntry& e) { return e.pid == child.pid; });
    if (it == table.end() || it->name.size() < 15) continue;
    child.name = full_name(*it, proc_root);
  }
  return children;
}

}  // namespace

std::string full_name(const ProcessEntry& process, const std::filesystem::path& proc_root) {
  // A name below 15 bytes is complete, which spares the two further lookups under the process's
  // folder.
  if (process.name.size() < 15) return display_name(strip_exe_suffix(process.name));
  const std::string cmdline = read_small_file(proc_path(proc_root, process.pid, "cmdline"), 4096);
  // Arguments in cmdline are separated by NUL bytes, so argv[0] ends at the first one. Without a
  // NUL the whole text is taken, and an unreadable file gives an empty string.
  const std::string argv0 = cmdline.substr(0, cmdline.find('\0'));
  std::string exe = read_link(proc_path(proc_root, process.pid, "exe"));
  // A program file removed or replaced since it started (an update) keeps
  // its name.
  constexpr std::string_view kDeleted = " (deleted)";
  // Linux appends this mark to the link's target, so "/usr/bin/tool (deleted)" becomes
  // "/usr/bin/tool" before its last part is compared.
  if (exe.ends_with(kDeleted)) exe.resize(exe.size() - kDeleted.size());
  return display_name(strip_exe_suffix(program_name(process.name, exe, argv0)));
}

std::map<std::uint32_t, std::vector<ChildProcess>> child_processes(
    std::span<const std::uint32_t> pids, const std::filesystem::path& proc_root) {
  // One table serves all the ids, so their answers come from the same pass over the processes.
  const std::vector<ProcessEntry> table = read_process_table(proc_root);
  std::map<std::uint32_t, std::vector<ChildProcess>> out;
  for (std::uint32_t pid : pids) {
    // Checked before the casts below, where a larger id would turn negative.
    if (pid == 0 || pid > std::uint32_t(INT32_MAX)) continue;
    auto it = std::find_if(table.begin(), table.end(),
                           [&](const ProcessEntry& e) { return e.pid == std::int32_t(pid); });
    if (it == table.end() || it->ended()) continue;
    // A running process without children still gets an entry, with an empty list; that is how
    // callers tell it from one that is gone. A repeated id just overwrites its own entry.
    out[pid] = full_children(table, std::int32_t(pid), proc_root);
  }
  return out;
}

std::vector<std::vector<ChildProcess>> child_process_lists(std::span<const std::int32_t> pids,
                                                           const std::filesystem::path& proc_root) {
  const std::vector<ProcessEntry> table = read_process_table(proc_root);
  std::vector<std::vector<ChildProcess>> out;
  out.reserve(pids.size());
  // One list per id without a look at the id's own entry, so positions match the input, repeated
  // ids included.
  for (std::int32_t pid : pids) out.push_back(full_children(table, pid, proc_root));
  return out;
}

}  // namespace brisklane::system
