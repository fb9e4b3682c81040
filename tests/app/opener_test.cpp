#include "app/opener.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "opener_fixture.hpp"

namespace brisklane::app {
namespace {

namespace stdfs = std::filesystem;
using testing::FakeOpener;

TEST(OpenLink, OnlyPlainWebAddressesReachTheOpener) {
  FakeOpener opener;
  EXPECT_EQ(open_link("HTTPS://example.com/x"), std::nullopt);
  EXPECT_EQ(opener.wait_for_calls(1), (std::vector<std::string>{"HTTPS://example.com/x"}));

  for (const char* refused :
       {"ftp://example.com/file", "file:///etc/passwd", "javascript:x", "https://{}.example/%s"}) {
    EXPECT_EQ(open_link(refused),
              "not opened: " + std::string(refused) + " is not a plain http(s) link");
  }
  EXPECT_EQ(opener.calls().size(), 1u);
}

TEST(OpenLink, MissingOpenerIsNamed) {
  FakeOpener opener(/*install=*/false);
  EXPECT_EQ(open_link("https://example.com"),
            "could not open the link with xdg-open: it was not found on PATH");
}

// The opener's exit status in plain words; a signal and an unknown status
// are told as they are.
TEST(RunOpener, TellsHowTheOpenerEnded) {
  struct Case {
    std::string script;
    OpenTarget target;
    std::optional<std::string> reason;
  };
  const Case cases[] = {
      {"", OpenTarget::Link, std::nullopt},
      {"echo 'some noise' >&2\n", OpenTarget::Link, std::nullopt},
      {"exit 2\n", OpenTarget::Folder, "it does not exist"},
      {"exit 3\n", OpenTarget::Link, "no program is set up to open links"},
      {"exit 3\n", OpenTarget::Folder, "no program is set up to open folders"},
      {"exit 4\n", OpenTarget::Link, "the program set up to open links failed"},
      {"exit 1\n", OpenTarget::Link, "it exited with status 1"},
      {"kill -9 $$\n", OpenTarget::Link, "it was ended by signal 9"},
  };
  for (const Case& c : cases) {
    FakeOpener opener;
    opener.then(c.script);
    EXPECT_EQ(run_opener(kOpener, "https://example.com/", c.target), c.reason) << c.script;
    EXPECT_EQ(opener.calls(), std::vector<std::string>{"https://example.com/"});
  }
}

// An opener that runs the browser in its own place is not waited for past
// the limit: it is taken as opened and left running.
TEST(RunOpener, AnOpenerStillRunningAtTheLimitCountsAsOpened) {
  FakeOpener opener;
  const stdfs::path pid_file = opener.dir() / "pid";
  opener.then("echo $$ > '" + pid_file.string() + "'\nexec /bin/sleep 30\n");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(
      run_opener(kOpener, "https://example.com/", OpenTarget::Link, std::chrono::milliseconds(300)),
      std::nullopt);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  pid_t pid = 0;
  std::ifstream(pid_file) >> pid;
  ASSERT_GT(pid, 0);
  EXPECT_EQ(::kill(pid, 0), 0);  // still running
  ::kill(pid, SIGKILL);
}

TEST(OpenWithDefaultApp, PassesThePathAsOneArgument) {
  FakeOpener opener;
  const stdfs::path odd = opener.dir() / "it's {} here; $(date).toml";
  EXPECT_EQ(open_with_default_app(odd), std::nullopt);
  EXPECT_EQ(opener.wait_for_calls(1), (std::vector<std::string>{odd.string()}));
}

TEST(OpenWithDefaultApp, FailureNamesFileAndOpener) {
  FakeOpener opener(/*install=*/false);
  // A name with braces shows them as they are: it is never a format string.
  EXPECT_EQ(open_with_default_app("/x/{}.toml"),
            "could not open /x/{}.toml with xdg-open: it was not found on PATH");
}

}  // namespace
}  // namespace brisklane::app
