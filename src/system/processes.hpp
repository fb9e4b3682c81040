#pragma once
// The process table as the system shows it: who started whom, in which
// process group and session, under what name. Read in one pass; a process
// that ends while the table is read is simply left out.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brisklane::system {

struct ProcessEntry {
  std::int32_t pid = 0;
  std::int32_t parent = 0;
  std::int32_t group = 0;
  std::int32_t session = 0;
  char state = '?';  // 'R', 'S', 'D', 'T', 'Z', ...
  // Start time in clock ticks after boot: with the pid it names one process,
  // even after the pid is reused.
  std::uint64_t start_time = 0;
  std::uint64_t cpu_ticks = 0;  // user plus system time, in clock ticks
  std::string name;             // the kernel's command name: at most 15 bytes, untrusted

  bool ended() const { return state == 'Z' || state == 'X' || state == 'x'; }
};

// One `/proc/<pid>/stat` text; none when it is malformed. The command name
// is the text between the first '(' and the last ')', so a name holding
// parentheses, blanks or line feeds does not shift the fields after it.
std::optional<ProcessEntry> parse_proc_stat(std::string_view text);

// Every process of the table under `proc_root` (normally "/proc").
std::vector<ProcessEntry> read_process_table(const std::filesystem::path& proc_root = "/proc");
// The same into `out`, reusing its storage.
void read_process_table(const std::filesystem::path& proc_root, std::vector<ProcessEntry>& out);

// One process, or none when it is gone.
std::optional<ProcessEntry> read_process(std::int32_t pid,
                                         const std::filesystem::path& proc_root = "/proc");

// Every process below `roots` in the table, parents before their children,
// each once; the roots themselves are not listed.
std::vector<ProcessEntry> descendants_in(std::span<const ProcessEntry> table,
                                         std::span<const std::int32_t> roots);

struct ChildProcess {
  std::string name;  // printable, valid UTF-8
  std::int32_t pid = 0;
  friend bool operator==(const ChildProcess&, const ChildProcess&) = default;
};

// The running direct children of `pid` in the table, by pid. Children that
// have already ended and wait to be reaped are left out, and so are console
// hosts.
std::vector<ChildProcess> children_in(std::span<const ProcessEntry> table, std::int32_t pid);

// For each process id that names a running process, its running direct
// children (as `children_in`), with the full program name where the kernel's
// command name is cut short. Ids of processes that are gone have no entry.
std::map<std::uint32_t, std::vector<ChildProcess>> child_processes(
    std::span<const std::uint32_t> pids, const std::filesystem::path& proc_root = "/proc");

// The same as one list per given id, in their order; empty for a gone one.
std::vector<std::vector<ChildProcess>> child_process_lists(
    std::span<const std::int32_t> pids, const std::filesystem::path& proc_root = "/proc");

// The name without a trailing ".exe" in any letter case.
std::string strip_exe_suffix(std::string_view name);

// The name to show for a process of the table under `proc_root`: its
// program name (see `program_name`) without ".exe", fit to show.
std::string full_name(const ProcessEntry& process, const std::filesystem::path& proc_root);

// A process name fit to show: control characters become U+FFFD, invalid
// UTF-8 too.
std::string display_name(std::string_view raw);

// The name to show for a process whose kernel name is `comm`: that name, or
// the last part of the program path when the kernel name is that part cut to
// 15 bytes.
std::string program_name(std::string_view comm, std::string_view exe_path, std::string_view argv0);

}  // namespace brisklane::system
