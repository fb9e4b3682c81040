/*
 * Classifies shell programs by path, finds the shells a user can pick and filters the module path
 * handed to Windows PowerShell. Detection runs every candidate path through one chain of checks,
 * and a survivor becomes a profile whose kind is computed from that same path. The environment is
 * read in one place and passed on as a value, so the search itself depends on its argument and the
 * file system.
 */
#include "terminal/shell.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>

#include "base/ascii.hpp"
#include "base/utf8.hpp"
#include "fs/find_on_path.hpp"
#include "terminal/text_scan.hpp"

namespace brisklane::terminal {

namespace {

// Splits at either separator; a path that ends in one yields an empty name, which detection
// rejects.
std::string_view file_name_of(std::string_view path) {
  const auto slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// `stat` follows symbolic links, so `st` describes the target and two links to one shell carry the
// same identity.
bool stat_executable_file(const std::string& path, struct stat& st) {
  if (::stat(path.c_str(), &st) != 0) return false;
  if (!S_ISREG(st.st_mode)) return false;
  return ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

ShellProfile shell_profile_new(std::string name, std::string program,
                               std::vector<std::string> args) {
  ShellProfile p;
  // The kind is taken before `program` is moved from; afterwards the string no longer holds the
  // path reliably.
  p.kind = program_kind(program);
  p.name = std::move(name);
  p.program = std::move(program);
  p.args = std::move(args);
  return p;
}

ProgramKind program_kind(std::string_view program) {
  std::string path(program);
  for (auto& c : path) {
    if (c == '\\') c = '/';
    c = base::ascii_lower(c);
  }
  std::string_view stem = file_name_of(path);
  // Repeats, so "bash.exe.exe" also ends as "bash". `stem` is a view into `path`, which must not
  // change from here on.
  while (stem.size() >= 4 && stem.substr(stem.size() - 4) == ".exe") {
    stem.remove_suffix(4);
  }
  const auto contains = [&path](std::string_view needle) {
    return path.find(needle) != std::string::npos;
  };
  if (stem == "pwsh" || stem == "powershell") return ProgramKind::PowerShell;
  if (stem == "cmd") return ProgramKind::Cmd;
  if (stem == "fish") return ProgramKind::Fish;
  if (stem == "wsl") return ProgramKind::Wsl;
  if (stem == "ssh" || stem == "docker") return ProgramKind::Remote;
  if (stem == "sh") return contains("/git/") ? ProgramKind::GitBash : ProgramKind::Other;
  if (stem == "bash") {
    // The folder decides between programs of one name: "C:\Windows\System32\bash.exe" becomes
    // "c:/windows/system32/bash.exe" and counts as Wsl, while "C:\Program Files\Git\bin\bash.exe"
    // contains "/git/" and counts as GitBash.
    if (contains("/windows/system32/")) return ProgramKind::Wsl;
    if (contains("/git/")) return ProgramKind::GitBash;
    return ProgramKind::Other;
  }
  return ProgramKind::Other;
}

ShellSearchEnv shell_search_env_from_process() {
  ShellSearchEnv env;
  if (const char* p = std::getenv("PATH")) env.path = p;
  if (const char* s = std::getenv("SHELL")) env.shell = s;
  return env;
}

namespace {

std::string display_name_for(std::string_view file_name) {
  static constexpr std::pair<std::string_view, std::string_view> kNames[] = {
      {"bash", "Bash"}, {"zsh", "Zsh"}, {"fish", "Fish"}, {"pwsh", "PowerShell 7"}, {"sh", "sh"},
      {"dash", "Dash"}, {"ksh", "Ksh"}, {"tcsh", "Tcsh"}, {"nu", "Nushell"},
  };
  for (const auto& [file, name] : kNames) {
    if (file_name == file) return std::string(name);
  }
  return std::string(file_name);
}

std::vector<std::string> args_for(std::string_view file_name) {
  if (file_name == "pwsh") return {"-NoLogo"};
  return {};
}

// Account placeholders that are executable files but no shell to offer.
bool is_no_login_program(std::string_view file_name) {
  return file_name == "nologin" || file_name == "false" || file_name == "true";
}

// An inode number is unique only within its device, so both are needed to tell files apart.
struct FileId {
  dev_t dev;
  ino_t ino;
  bool operator==(const FileId&) const = default;
};

}  // namespace

// Order sets priority, since later duplicates are dropped and the cap cuts the tail. With
// SHELL=/usr/bin/nu and the five others installed as separate files, Nushell, Bash, Zsh, Fish and
// PowerShell 7 fill the five places and sh is left out.
std::vector<ShellProfile> detect_shells(const ShellSearchEnv& env) {
  std::vector<ShellProfile> shells;
  std::vector<FileId> seen;

  const auto consider = [&](const std::string& path) {
    if (shells.size() >= kMaxDetectedShells) return;
    // The profile's program is text; a path that is not UTF-8 could not be
    // written back as the same path.
    if (!text::is_valid_utf8(path)) return;
    struct stat st {};
    if (!stat_executable_file(path, st)) return;
    const FileId id{st.st_dev, st.st_ino};
    for (const auto& s : seen) {
      if (s == id) return;
    }
    const std::string_view file = file_name_of(path);
    if (file.empty() || is_no_login_program(file)) return;
    std::string name = display_name_for(file);
    // The name is the key by which the session file and the settings pick a
    // shell, so it must be unique; the earlier (login) shell wins.
    for (const auto& s : shells) {
      if (base::ascii_iequals(s.name, name)) return;
    }
    seen.push_back(id);
    shells.push_back(shell_profile_new(std::move(name), path, args_for(file)));
  };

  if (env.shell && !env.shell->empty() && env.shell->front() == '/') consider(*env.shell);
  for (const char* name : {"bash", "zsh", "fish", "pwsh", "sh"}) {
    if (const auto found = fs::find_on_path(name, env.path)) consider(found->string());
  }
  return shells;
}

std::vector<ShellProfile> detect_shells() {
  return detect_shells(shell_search_env_from_process());
}

std::optional<std::string> ps_module_path_for(std::string_view program,
                                              const std::optional<std::string>& current) {
  const std::string name = base::ascii_lower(file_name_of(program));
  if (!(name == "powershell" || name == "powershell.exe") || !current) return std::nullopt;

  // Matches on the last folders, ignoring case: "C:\Program Files\PowerShell\7\Modules" ends in
  // powershell, 7, modules and is dropped, as is "Documents\PowerShell\Modules".
  // "WindowsPowerShell\v1.0\Modules" stays because whole folder names are compared.
  const auto names_ps7_modules = [](std::string_view entry) {
    entry = base::trim_unicode_space(entry);
    while (!entry.empty() && (entry.back() == '\\' || entry.back() == '/')) entry.remove_suffix(1);
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= entry.size(); ++i) {
      if (i == entry.size() || entry[i] == '\\' || entry[i] == '/') {
        parts.push_back(base::ascii_lower(entry.substr(start, i - start)));
        start = i + 1;
      }
    }
    const std::size_t n = parts.size();
    if (n >= 2 && parts[n - 2] == "powershell" && parts[n - 1] == "modules") return true;
    return n >= 3 && parts[n - 3] == "powershell" && !parts[n - 2].empty() &&
           text::is_ascii_digit(parts[n - 2].front()) && parts[n - 1] == "modules";
  };

  std::string kept;
  bool dropped = false;
  bool first = true;
  std::string_view rest = *current;
  while (true) {
    const auto semi = rest.find(';');
    const std::string_view entry = rest.substr(0, semi);
    if (names_ps7_modules(entry)) {
      dropped = true;
    } else {
      // Tests `first` rather than whether `kept` is empty, so an empty leading entry keeps its
      // separator: ";X" comes out as ";X".
      if (!first) kept.push_back(';');
      kept.append(entry);
      first = false;
    }
    if (semi == std::string_view::npos) break;
    rest.remove_prefix(semi + 1);
  }
  // Nothing means the inherited value stands. If every entry was dropped the result is an empty
  // string, which is a different answer.
  if (!dropped) return std::nullopt;
  return kept;
}

}  // namespace brisklane::terminal
