#pragma once

// Hosts of the user's ssh configuration, offered as tabs to open.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/shell.hpp"

namespace brisklane::terminal {

struct SshHost {
  std::string alias;
  std::optional<std::string> hostname;
  std::optional<std::string> user;
  std::optional<std::string> port;

  bool operator==(const SshHost&) const = default;
};

// Larger configuration files are not read at all.
inline constexpr std::uintmax_t kSshConfigMaxBytes = 262144;

// `home`/.ssh/config; nothing when the home folder is unset or empty.
std::optional<std::filesystem::path> ssh_config_path(const std::optional<std::string>& home);
// The same, from HOME.
std::optional<std::filesystem::path> ssh_config_path();

// The hosts of the file at `path`; empty on any problem with the file.
std::vector<SshHost> ssh_hosts(const std::filesystem::path& path);

std::vector<SshHost> read_ssh_hosts(std::string_view text);

// "user@hostname:port", each part only when known; the alias stands in for the host name.
std::string ssh_target(const SshHost& host);

// Runs `ssh -- alias`, so an alias can never be read as an option.
ShellProfile ssh_profile(const std::filesystem::path& ssh_program, const SshHost& host);

}  // namespace brisklane::terminal
