/*
 * Turns stat text into process entries, follows parent links through a table of them, and makes
 * names fit to show. Nothing here opens a file: callers hand in the text, the table and the paths.
 * Listing children strips ".exe" and cleans the name first, then tests for console hosts, so that
 * test can compare against bare names.
 */
#include "system/processes.hpp"

#include <algorithm>
#include <charconv>
#include <map>
#include <set>

#include "base/ascii.hpp"
#include "base/utf8.hpp"

namespace brisklane::system {
namespace {

constexpr std::size_t kCommLength = 15;  // the kernel keeps 16 bytes with the NUL

// Succeeds when the whole text is one number that fits T: "12x" stops short of the end, and a
// value too large for T sets an error.
template <class T>
bool parse_number(std::string_view text, T& out) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

std::string_view base_name(std::string_view path) {
  auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Console hosts come with every console program where they exist; they are
// never what the user started.
bool is_console_host(std::string_view name) {
  const std::string lower = base::ascii_lower(name);
  return lower == "conhost" || lower == "openconsole";
}

}  // namespace

std::optional<ProcessEntry> parse_proc_stat(std::string_view text) {
  const auto open = text.find('(');
  const auto close = text.rfind(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open)
    return std::nullopt;
  ProcessEntry e;
  // The blank before the parenthesis has to go, because parse_number refuses "42 " for its unread
  // last character.
  std::string_view pid_text = text.substr(0, open);
  while (!pid_text.empty() && pid_text.back() == ' ') pid_text.remove_suffix(1);
  if (!parse_number(pid_text, e.pid) || e.pid <= 0) return std::nullopt;
  e.name = std::string(text.substr(open + 1, close - open - 1));

  // Fields after the name, separated by single blanks: state is the first,
  // user and system time the twelfth and thirteenth, the start time the
  // twentieth.
  constexpr std::size_t kWanted = 20;
  std::string_view fields[kWanted];
  std::size_t count = 0;
  std::string_view rest = text.substr(close + 1);
  while (!rest.empty() && count < kWanted) {
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\n')) rest.remove_prefix(1);
    if (rest.empty()) break;
    auto end = rest.find_first_of(" \n");
    fields[count++] = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
  }
  if (count < kWanted || fields[0].size() != 1) return std::nullopt;
  e.state = fields[0][0];
  std::uint64_t utime = 0, stime = 0;
  // Indexes are one below the field's position after the name, so 11 and 12 hold the user and
  // system times.
  if (!parse_number(fields[1], e.parent) || !parse_number(fields[2], e.group) ||
      !parse_number(fields[3], e.session) || !parse_number(fields[11], utime) ||
      !parse_number(fields[12], stime) || !parse_number(fields[19], e.start_time))
    return std::nullopt;
  e.cpu_ticks = utime + stime;
  return e;
}

std::vector<ProcessEntry> descendants_in(std::span<const ProcessEntry> table,
                                         std::span<const std::int32_t> roots) {
  std::multimap<std::int32_t, std::size_t> by_parent;
  for (std::size_t i = 0; i < table.size(); ++i) by_parent.emplace(table[i].parent, i);
  // Roots count as seen from the start, which keeps them out of the result even when one root
  // descends from another.
  std::set<std::int32_t> seen(roots.begin(), roots.end());
  std::vector<std::int32_t> queue(roots.begin(), roots.end());
  std::vector<ProcessEntry> out;
  // Breadth first: with root 1, children 2 and 3, and 4 below 2, the result is 2, 3, 4. The queue
  // grows inside the loop, so it is walked by index; iterators would be invalidated by push_back.
  for (std::size_t next = 0; next < queue.size(); ++next) {
    auto [first, last] = by_parent.equal_range(queue[next]);
    for (auto it = first; it != last; ++it) {
      const ProcessEntry& child = table[it->second];
      // A table read while processes come and go can hold odd links; each
      // process is listed once whatever they say.
      if (!seen.insert(child.pid).second) continue;
      out.push_back(child);
      queue.push_back(child.pid);
    }
  }
  return out;
}

std::vector<ChildProcess> children_in(std::span<const ProcessEntry> table, std::int32_t pid) {
  std::vector<ChildProcess> out;
  for (const ProcessEntry& e : table) {
    // An entry naming itself as its parent is not its own child.
    if (e.parent != pid || e.pid == pid || e.ended()) continue;
    std::string name = display_name(strip_exe_suffix(e.name));
    if (is_console_host(name)) continue;
    out.push_back(ChildProcess{std::move(name), e.pid});
  }
  std::sort(out.begin(), out.end(),
            [](const ChildProcess& a, const ChildProcess& b) { return a.pid < b.pid; });
  return out;
}

std::string strip_exe_suffix(std::string_view name) {
  if (name.size() >= 4 && base::ascii_lower(name.substr(name.size() - 4)) == ".exe")
    name.remove_suffix(4);
  return std::string(name);
}

std::string display_name(std::string_view raw) {
  const std::string valid = base::to_valid_utf8(raw);
  std::string out;
  out.reserve(valid.size());
  for (std::size_t i = 0; i < valid.size(); ++i) {
    // Compared as unsigned, since where char is signed the bytes from 0x80 up would be negative
    // and pass as control characters.
    const auto c = static_cast<unsigned char>(valid[i]);
    // C1 controls are U+0080..U+009F: 0xC2 followed by 0x80..0x9F.
    const bool c1 =
        c == 0xC2 && i + 1 < valid.size() && static_cast<unsigned char>(valid[i + 1]) <= 0x9F;
    if (c < 0x20 || c == 0x7F || c1) {
      out += "\xEF\xBF\xBD";
      // Skips the second byte of the pair; left in, it would be a stray continuation byte and make
      // the result invalid UTF-8.
      if (c1) ++i;
      continue;
    }
    out.push_back(valid[i]);
  }
  return out;
}

std::string program_name(std::string_view comm, std::string_view exe_path, std::string_view argv0) {
  // A shorter name cannot have been cut. For "gnome-terminal-", exactly 15 bytes, the path
  // "/usr/libexec/gnome-terminal-server" yields "gnome-terminal-server", as it is longer and
  // starts with the kernel name. When neither candidate does, the kernel name stands.
  if (comm.size() >= kCommLength) {
    for (std::string_view candidate : {base_name(exe_path), base_name(argv0)})
      if (candidate.size() > comm.size() && candidate.substr(0, comm.size()) == comm)
        return std::string(candidate);
  }
  return std::string(comm);
}

}  // namespace brisklane::system
