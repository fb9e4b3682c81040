/*
 * Checks the options for starting a child process, builds its environment and turns its wait
 * status into one exit code. The check stops at the first problem and returns it as an error
 * value, or nothing when the options pass. Environments are lists of "name=value" strings: one
 * function copies the process's own, another lays a map of overrides over such a list.
 */
#include <sys/wait.h>

#include <cstring>
#include <string_view>
#include <unordered_set>

#include "pty/pseudo_console.hpp"

extern char** environ;

namespace brisklane::pty {

// A child ended by a signal gives 128 plus the signal number, as shells report it: SIGKILL (9)
// gives 137.
int exit_code_from_wait_status(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

namespace {

bool has_nul(std::string_view s) {
  return s.find('\0') != std::string_view::npos;
}

}  // namespace

std::optional<base::Error> check_start_options(const StartOptions& o) {
  if (o.program.empty() || o.program.front() != '/')
    return base::Error{"program path '" + o.program + "' is not absolute"};
  if (has_nul(o.program)) return base::Error{"program path holds a NUL byte"};
  if (o.arg0 && has_nul(*o.arg0)) return base::Error{"argument 0 holds a NUL byte"};
  for (std::size_t i = 0; i < o.args.size(); ++i)
    if (has_nul(o.args[i]))
      return base::Error{"argument " + std::to_string(i + 1) + " holds a NUL byte"};
  if (o.cwd && (o.cwd->empty() || has_nul(*o.cwd)))
    return base::Error{"working folder is empty or holds a NUL byte"};
  for (const auto& [name, value] : o.env) {
    // An '=' inside a name would shift the split: name "A=B" with value "c" would read back as A
    // holding "B=c".
    if (name.empty() || name.find('=') != std::string::npos || has_nul(name))
      return base::Error{"environment variable name '" + name + "' is not valid"};
    if (has_nul(value)) return base::Error{"environment variable '" + name + "' holds a NUL byte"};
  }
  return std::nullopt;
}

std::vector<std::string> build_environment(const std::vector<std::string>& inherited,
                                           const std::map<std::string, std::string>& overlay) {
  std::vector<std::string> out;
  out.reserve(inherited.size() + overlay.size());
  // The views point into `inherited`, which outlives this set.
  std::unordered_set<std::string_view> seen;
  for (const auto& entry : inherited) {
    auto eq = entry.find('=');
    // "=value" has no name; glibc tolerates it but no program can read it.
    if (eq == std::string::npos || eq == 0) continue;
    std::string_view name(entry.data(), eq);
    if (!seen.insert(name).second) continue;  // the first of duplicate names wins, as getenv does
    auto it = overlay.find(std::string(name));
    if (it != overlay.end())
      out.push_back(it->first + "=" + it->second);
    else
      out.push_back(entry);
  }
  // Overridden names already took their inherited entry's place above, so only new names are
  // appended here, in the map's sorted order.
  for (const auto& [name, value] : overlay)
    if (!seen.count(name)) out.push_back(name + "=" + value);
  return out;
}

std::vector<std::string> current_environment() {
  std::vector<std::string> out;
  for (char** e = environ; e && *e; ++e) out.emplace_back(*e);
  return out;
}

}  // namespace brisklane::pty
