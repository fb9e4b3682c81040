/*
 * Turns an ssh client configuration into a list of hosts, and a listed host into a label or a
 * shell profile. ssh_hosts checks and reads the file, then hands its whole text to read_ssh_hosts,
 * which walks it line by line. While parsing, the state is the hosts found so far and the indices
 * of those named by the block being read. Keywords other than Host, Match, HostName, User and Port
 * are skipped, so an Include is not followed.
 */
#include "terminal/ssh.hpp"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

#include "base/ascii.hpp"
#include "base/utf8.hpp"
#include "terminal/text_scan.hpp"

namespace brisklane::terminal {

namespace {

// Removes every quote at either end, paired or not; a string of quotes alone becomes empty.
std::string_view strip_quotes(std::string_view s) {
  while (!s.empty() && s.front() == '"') s.remove_prefix(1);
  while (!s.empty() && s.back() == '"') s.remove_suffix(1);
  return s;
}

// Splits at the first white-space character or '=' for the keyword, then skips
// every white space and '=' that follows.
void split_keyword(std::string_view line, std::string_view& keyword, std::string_view& value) {
  std::size_t i = 0;
  while (i < line.size()) {
    const auto d = text::decode_one(line, i);
    // An ill-formed byte counts as part of the keyword; stepping over it one byte at a time keeps
    // the loop moving.
    if (!d) {
      ++i;
      continue;
    }
    if (d->cp == '=' || base::is_unicode_space(d->cp)) break;
    i += d->len;
  }
  // "Port = 22" gives "Port" and "22". A line that starts with '=' gives an empty keyword, which
  // the caller skips.
  keyword = line.substr(0, i);
  while (i < line.size()) {
    const auto d = text::decode_one(line, i);
    if (!d || !(d->cp == '=' || base::is_unicode_space(d->cp))) break;
    i += d->len;
  }
  value = base::trim_unicode_space_end(line.substr(i));
}

// Patterns of a Host line, split at white space.
std::vector<std::string_view> split_white(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  // npos means that no pattern is open; otherwise this is the offset where the open one began.
  std::size_t start = std::string_view::npos;
  while (i < s.size()) {
    const auto d = text::decode_one(s, i);
    const std::size_t len = d ? d->len : 1;
    if (d && base::is_unicode_space(d->cp)) {
      if (start != std::string_view::npos) out.push_back(s.substr(start, i - start));
      start = std::string_view::npos;
    } else if (start == std::string_view::npos) {
      start = i;
    }
    i += len;
  }
  if (start != std::string_view::npos) out.push_back(s.substr(start));
  return out;
}

}  // namespace

std::optional<std::filesystem::path> ssh_config_path(const std::optional<std::string>& home) {
  if (!home || home->empty()) return std::nullopt;
  return std::filesystem::path(*home) / ".ssh" / "config";
}

std::optional<std::filesystem::path> ssh_config_path() {
  const char* home = std::getenv("HOME");
  // A string must not be built from a null pointer, so an unset HOME becomes nullopt first.
  return ssh_config_path(home ? std::optional<std::string>(home) : std::nullopt);
}

std::vector<SshHost> ssh_hosts(const std::filesystem::path& path) {
  std::error_code ec;
  // The error_code overloads keep a missing file from throwing. Symbolic links are followed, and
  // anything but a regular file, such as a pipe whose opening could block, is refused.
  const auto status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::is_regular_file(status)) return {};
  const auto size = std::filesystem::file_size(path, ec);
  if (ec || size > kSshConfigMaxBytes) return {};

  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::string text;
  // Read at most one byte past the limit, in case the file grew after the size check.
  text.resize(static_cast<std::size_t>(kSshConfigMaxBytes) + 1);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A file shorter than the buffer sets the fail and end flags, which is the normal case here;
  // gcount then gives the real length.
  if (in.bad()) return {};
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > kSshConfigMaxBytes || !text::is_valid_utf8(text)) return {};
  return read_ssh_hosts(text);
}

std::vector<SshHost> read_ssh_hosts(std::string_view text) {
  std::vector<SshHost> hosts;
  std::vector<std::size_t> current;

  std::size_t pos = 0;
  // A last line without a newline is still read; pos then becomes size + 1, which ends the loop.
  while (pos <= text.size()) {
    const auto nl = text.find('\n', pos);
    std::string_view line =
        text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    if (nl != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;

    line = base::trim_unicode_space(line);
    if (line.empty() || line.front() == '#') continue;
    std::string_view keyword;
    std::string_view value;
    split_keyword(line, keyword, value);
    if (keyword.empty()) continue;
    const std::string key = base::ascii_lower(keyword);

    if (key == "match") {
      // With no current hosts, settings inside a Match block attach to nothing, like those before
      // the first Host line.
      current.clear();
    } else if (key == "host") {
      current.clear();
      for (std::string_view pattern : split_white(value)) {
        pattern = strip_quotes(pattern);
        // Wildcards and negations do not name one host to open: "Host web *.lan !db" lists only
        // "web".
        if (pattern.empty() || pattern.front() == '-' ||
            pattern.find_first_of("*?!") != std::string_view::npos) {
          continue;
        }
        std::size_t index = hosts.size();
        // A host named in several blocks keeps one entry, which each block can add to. Indices are
        // kept rather than pointers because push_back may move the hosts.
        for (std::size_t i = 0; i < hosts.size(); ++i) {
          if (hosts[i].alias == pattern) {
            index = i;
            break;
          }
        }
        if (index == hosts.size()) hosts.push_back(SshHost{std::string(pattern), {}, {}, {}});
        bool listed = false;
        for (const auto c : current) listed = listed || c == index;
        if (!listed) current.push_back(index);
      }
    } else if (key == "hostname" || key == "user" || key == "port") {
      if (value.empty()) continue;
      const std::string field(strip_quotes(value));
      for (const auto index : current) {
        auto& host = hosts[index];
        auto& slot = key == "hostname" ? host.hostname : key == "user" ? host.user : host.port;
        // The first value wins, as in ssh itself: a later Port 2222 does not replace an earlier
        // 22.
        if (!slot) slot = field;
      }
    }
  }
  return hosts;
}

std::string ssh_target(const SshHost& host) {
  std::string out;
  if (host.user) out = *host.user + "@";
  // Alias "web" with user "git", port "2222" and no host name gives "git@web:2222".
  out += host.hostname ? *host.hostname : host.alias;
  if (host.port) out += ":" + *host.port;
  return out;
}

ShellProfile ssh_profile(const std::filesystem::path& ssh_program, const SshHost& host) {
  // The alias is passed rather than the ssh_target text, so ssh applies its own configuration for
  // that host, including settings not parsed here.
  return shell_profile_new("SSH: " + host.alias, ssh_program.string(), {"--", host.alias});
}

}  // namespace brisklane::terminal
