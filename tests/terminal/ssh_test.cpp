/*
 * Checks how ssh configuration text becomes a list of hosts, and how a host becomes a display
 * label and a program profile. Text goes through read_ssh_hosts, which the table tests feed
 * directly; ssh_hosts does the same for a file and answers any tested file problem with an empty
 * list. The resulting SshHost then feeds ssh_target and ssh_profile. The file tests write into a
 * temporary folder provided by their fixture.
 */
#include "terminal/ssh.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "../fs/temp_dir.hpp"

namespace brisklane::terminal {
namespace {

namespace fs = std::filesystem;

}  // namespace

// GoogleTest finds this by argument-dependent lookup, so it must stay in the named namespace;
// inside the unnamed one it would not be found and failures would print worse.
void PrintTo(const SshHost& h, std::ostream* os) {
  *os << "{" << h.alias << ", " << h.hostname.value_or("-") << ", " << h.user.value_or("-") << ", "
      << h.port.value_or("-") << "}";
}

namespace {

// Passing {} for an option leaves it unset, which lets a case give a port without a hostname or
// user.
SshHost host(std::string alias, std::optional<std::string> hostname = std::nullopt,
             std::optional<std::string> user = std::nullopt,
             std::optional<std::string> port = std::nullopt) {
  return SshHost{std::move(alias), std::move(hostname), std::move(user), std::move(port)};
}

TEST(ReadSshHosts, ReadsHostsAndTheirFirstOptions) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<SshHost> hosts;
  };
  // Options go to the hosts of the current Host line, and a Match line ends that block. A repeated
  // host is not listed twice: for web the second block's HostName b loses to a, but its User fills
  // a gap. A # starts a comment only at the beginning of a line, so after Host it is read as one
  // more alias.
  const Case cases[] = {
      {"patterns add no host", "Host *\n  User all\nHost *.corp !bastion\nHost ?x\n", {}},
      {"two patterns share options",
       "Host web db\n  HostName 10.0.0.1\n  User deploy\n",
       {host("web", "10.0.0.1", "deploy"), host("db", "10.0.0.1", "deploy")}},
      {"first value wins across blocks",
       "Host web\n  HostName a\nHost web\n  HostName b\n  User second\n",
       {host("web", "a", "second")}},
      {"separators and case",
       "host a\nHOSTNAME=one\nhost b\nHostName = two\nhost c\nhostname\tthree\nHost d\n  hOsTnAmE  "
       "=\t four  \n",
       {host("a", "one"), host("b", "two"), host("c", "three"), host("d", "four")}},
      {"quoted alias with a blank splits",
       "Host \"my host\"\n  Port 22\n",
       {host("my", {}, {}, "22"), host("host", {}, {}, "22")}},
      {"options before any host and after match reach nobody",
       "User early\nHost a\nMatch host a\n  User late\nHost b\n  User b-user\n",
       {host("a"), host("b", {}, "b-user")}},
      {"port is text",
       "Host a\n Port 2222\nHost b\n Port abc\n",
       {host("a", {}, {}, "2222"), host("b", {}, {}, "abc")}},
      {"leading dash is passed over", "Host -oProxyCommand=x web-1\n", {host("web-1")}},
      {"comments, blank lines and CRLF",
       "# Host hidden\r\n\r\n   # indented comment\r\nHost a # not a comment\r\n  User u\r\n",
       {host("a", {}, "u"), host("#", {}, "u"), host("not", {}, "u"), host("comment", {}, "u")}},
      {"include is not followed", "Include ~/.ssh/other\nHost a\n", {host("a")}},
      {"empty value sets nothing; quotes removed",
       "Host a\n  User\n  User \"\"\n  User x\n",
       {host("a", {}, "")}},
      {"quoted values", "Host a\n  HostName \"example.org\"\n", {host("a", "example.org")}},
      {"keyword only line is skipped safely", "=value\nHost\nHost a\n", {host("a")}},
      {"aliases compare with case", "Host Web web\n", {host("Web"), host("web")}},
      {"repeated alias in one line", "Host a a\n  User u\n", {host("a", {}, "u")}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read_ssh_hosts(c.text), c.hosts) << c.name;
  }
}

TEST(SshTarget, ShowsUserHostAndPort) {
  // The hostname replaces the alias when there is one, and an explicit port is shown even if it is
  // 22, the default.
  EXPECT_EQ(ssh_target(host("a")), "a");
  EXPECT_EQ(ssh_target(host("a", {}, "deploy", "2222")), "deploy@a:2222");
  EXPECT_EQ(ssh_target(host("a", "10.0.0.1", "u")), "u@10.0.0.1");
  EXPECT_EQ(ssh_target(host("a", "h", {}, "22")), "h:22");
}

TEST(SshProfile, RunsSshWithTheAliasAfterDoubleDash) {
  const auto p = ssh_profile("/usr/bin/ssh", host("web"));
  EXPECT_EQ(p.name, "SSH: web");
  EXPECT_EQ(p.program, "/usr/bin/ssh");
  // The -- ends ssh's options, so the alias cannot be read as one. Passing the alias leaves the
  // other settings to ssh's own lookup.
  EXPECT_EQ(p.args, (std::vector<std::string>{"--", "web"}));
  EXPECT_EQ(p.kind, ProgramKind::Remote);
}

TEST(SshConfigPath, UsesTheHomeFolder) {
  EXPECT_EQ(ssh_config_path(std::string("/home/u")), fs::path("/home/u/.ssh/config"));
  EXPECT_FALSE(ssh_config_path(std::string("")));
  EXPECT_FALSE(ssh_config_path(std::nullopt));
}

class SshConfigFile : public brisklane::fs::test::TempDirTest {
 protected:
  fs::path write(const std::string& name, const std::string& text) {
    const auto p = dir_ / name;
    brisklane::fs::test::spit(p, text);
    return p;
  }
};

TEST_F(SshConfigFile, ReadsAFileWithinTheSizeLimit) {
  std::string text = "Host a\n  User u\n";
  // The padding begins right after a newline, so it forms one long comment line and brings the
  // file to exactly the limit without adding hosts.
  text.resize(kSshConfigMaxBytes, '#');
  text.back() = '\n';
  EXPECT_EQ(ssh_hosts(write("config", text)), (std::vector<SshHost>{host("a", {}, "u")}));
}

TEST_F(SshConfigFile, GivesNothingForAnyFileProblem) {
  std::string big = "Host a\n";
  // The valid Host line comes first, so the empty result shows that an oversized file is refused
  // whole, not read up to the limit.
  big.resize(kSshConfigMaxBytes + 1, '#');
  EXPECT_TRUE(ssh_hosts(write("big", big)).empty());
  // A lone e9 byte before a newline is not valid UTF-8.
  EXPECT_TRUE(ssh_hosts(write("latin1", "Host caf\xe9\n")).empty());
  EXPECT_TRUE(ssh_hosts(dir_ / "missing").empty());
  EXPECT_TRUE(ssh_hosts(dir_).empty());
  const auto target = write("real", "Host linked\n");
  fs::create_symlink(target, dir_ / "link");
  EXPECT_EQ(ssh_hosts(dir_ / "link"), (std::vector<SshHost>{host("linked")}));
}

}  // namespace
}  // namespace brisklane::terminal
