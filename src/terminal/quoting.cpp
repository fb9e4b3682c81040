/*
 * Rewrites a path into the form the target shell uses and quotes it by that shell's rules.
 * quote_path_for_shell strips the Windows verbatim prefix, turns drive paths into mount paths for
 * Git Bash and WSL, and then picks a quoting function. Text made only of plain characters is
 * returned without quotes.
 */
#include "terminal/quoting.hpp"

#include "base/ascii.hpp"
#include "terminal/text_scan.hpp"

namespace brisklane::terminal {

namespace {

// No shell metacharacter may be plain: ';' in particular would end the command
// typed so far and run the rest of a dropped file's name.
bool is_plain(char c) {
  // Everything else forces quotes, including spaces, '~', '$' and non-ASCII bytes.
  return text::is_ascii_alnum(c) || c == '-' || c == '.' || c == '/' || c == ':' || c == '_';
}

// The backslash is plain only for PowerShell and cmd; POSIX shells and fish treat it as an escape.
bool is_windows_plain(char c) {
  return is_plain(c) || c == '\\';
}

template <typename Pred>
bool all_of_nonempty(std::string_view s, Pred pred) {
  // Empty text is not plain, so it becomes a pair of quotes rather than no argument at all.
  if (s.empty()) return false;
  for (char c : s) {
    if (!pred(c)) return false;
  }
  return true;
}

std::string replace_all(std::string_view s, char from, std::string_view to) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    if (c == from) {
      out.append(to);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string quote_powershell(std::string_view s) {
  if (all_of_nonempty(s, is_windows_plain)) return std::string(s);
  std::string out = "'";
  std::size_t i = 0;
  while (i < s.size()) {
    const auto d = text::decode_one(s, i);
    // A byte that does not decode is copied alone, so the loop still advances.
    if (!d) {
      out.push_back(s[i]);
      ++i;
      continue;
    }
    const std::string_view ch = s.substr(i, d->len);
    out.append(ch);
    // PowerShell treats the typographic single quotes as quote characters too.
    if (d->cp == '\'' || (d->cp >= 0x2018 && d->cp <= 0x201B)) out.append(ch);
    i += d->len;
  }
  out.push_back('\'');
  return out;
}

std::string quote_cmd(std::string_view s) {
  if (all_of_nonempty(s, is_windows_plain)) return std::string(s);
  std::string out = "\"";
  out.append(s);
  out.push_back('"');
  return out;
}

std::string quote_fish(std::string_view s) {
  if (all_of_nonempty(s, is_plain)) return std::string(s);
  std::string out = "'";
  for (char c : s) {
    // Unlike POSIX shells, fish reads backslash escapes inside single quotes, so the backslash
    // needs escaping as well as the quote.
    if (c == '\\') {
      out.append("\\\\");
    } else if (c == '\'') {
      out.append("\\'");
    } else {
      out.push_back(c);
    }
  }
  out.push_back('\'');
  return out;
}

}  // namespace

std::string quote_posix(std::string_view text) {
  if (all_of_nonempty(text, is_plain)) return std::string(text);
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      // Nothing can be escaped inside POSIX single quotes, so the quote is closed, an escaped one
      // added and a new one opened: it's becomes 'it'\''s'.
      out.append("'\\''");
    } else {
      out.push_back(c);
    }
  }
  out.push_back('\'');
  return out;
}

std::optional<std::pair<char, std::string>> split_drive_path(std::string_view s) {
  if (s.size() < 2 || !text::is_ascii_alpha(s[0]) || s[1] != ':') return std::nullopt;
  const char letter = base::ascii_lower(s[0]);
  if (s.size() == 2) return std::pair{letter, std::string()};
  if (s[2] != '\\' && s[2] != '/') return std::nullopt;
  // Skips repeated separators, so the remainder never begins with one.
  std::size_t i = 2;
  while (i < s.size() && (s[i] == '\\' || s[i] == '/')) ++i;
  return std::pair{letter, replace_all(s.substr(i), '\\', "/")};
}

std::string quote_path_for_shell(ProgramKind kind, std::string_view path) {
  std::string stripped;
  // The UNC form must be tested first because it also starts with the shorter prefix.
  // \\?\UNC\srv\share becomes \\srv\share, and \\?\C:\x becomes C:\x.
  if (path.starts_with("\\\\?\\UNC\\")) {
    stripped = "\\\\";
    stripped.append(path.substr(8));
  } else if (path.starts_with("\\\\?\\")) {
    stripped = std::string(path.substr(4));
  } else {
    stripped = std::string(path);
  }
  const std::string_view p = stripped;

  switch (kind) {
    case ProgramKind::PowerShell:
      return quote_powershell(p);
    case ProgramKind::Cmd:
      return quote_cmd(p);
    case ProgramKind::Fish:
      return quote_fish(p);
    case ProgramKind::GitBash: {
      // C:\My Files becomes '/c/My Files' here and '/mnt/c/My Files' for WSL.
      if (const auto drive = split_drive_path(p)) {
        std::string unix_path = "/";
        unix_path.push_back(drive->first);
        unix_path.push_back('/');
        unix_path.append(drive->second);
        return quote_posix(unix_path);
      }
      // A network path keeps its two leading separators as slashes: \\srv\share becomes
      // //srv/share.
      if (p.starts_with("\\\\")) return quote_posix(replace_all(p, '\\', "/"));
      return quote_posix(p);
    }
    case ProgramKind::Wsl: {
      if (const auto drive = split_drive_path(p)) {
        std::string mnt = "/mnt/";
        mnt.push_back(drive->first);
        if (!drive->second.empty()) {
          mnt.push_back('/');
          mnt.append(drive->second);
        }
        return quote_posix(mnt);
      }
      return quote_posix(p);
    }
    case ProgramKind::Other:
    case ProgramKind::Remote:
      break;
  }
  return quote_posix(p);
}

}  // namespace brisklane::terminal
