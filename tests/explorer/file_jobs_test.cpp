/*
 * Runs the explorer's two path jobs against a real folder tree: one turns a link from the terminal
 * into a file, the other accepts or refuses a parsed folder. The fixture builds a small repository
 * with same-named files at two levels, plus a fifo, a socket and symlinks, and the tests walk
 * tables of inputs over it.
 */
#include "explorer/file_jobs.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "../fs/temp_dir.hpp"

namespace brisklane::explorer {
namespace {

namespace stdfs = std::filesystem;

class FileJobsTest : public fs::test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so this one has to stop
    // by itself.
    if (HasFatalFailure()) return;
    // Resolves symlinks in the temporary folder's own path once, since the expected paths are all
    // built from root_.
    root_ = stdfs::canonical(dir_);
    // The .git folder marks repo as the repository root. The two notes.txt files show which folder
    // wins, while only-root.txt can be found only by falling back to the root.
    stdfs::create_directories(root_ / "repo" / ".git");
    stdfs::create_directories(root_ / "repo" / "sub" / "docs");
    stdfs::create_directories(root_ / "repo" / "docs");
    fs::test::spit(root_ / "repo" / "docs" / "notes.txt", "root copy");
    fs::test::spit(root_ / "repo" / "sub" / "docs" / "notes.txt", "sub copy");
    fs::test::spit(root_ / "repo" / "only-root.txt", "x");
    ASSERT_EQ(::mkfifo((root_ / "fifo").c_str(), 0600), 0);
    ASSERT_EQ(::symlink((root_ / "fifo").c_str(), (root_ / "link-to-fifo").c_str()), 0);
    ASSERT_EQ(::symlink((root_ / "repo" / "only-root.txt").c_str(), (root_ / "link-ok").c_str()),
              0);
    const std::string sock = (root_ / "sock").native();
    fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The strict comparison leaves room for the terminating NUL that the next line copies too.
    ASSERT_LT(sock.size(), sizeof(addr.sun_path));
    std::memcpy(addr.sun_path, sock.c_str(), sock.size() + 1);
    // Binding is what creates the socket file on disk.
    ASSERT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
  }
  void TearDown() override {
    if (fd_ >= 0) ::close(fd_);
    TempDirTest::TearDown();
  }
  stdfs::path root_;
  int fd_ = -1;
};

TEST_F(FileJobsTest, ResolveFileLink) {
  const stdfs::path repo = root_ / "repo";
  struct Case {
    std::string link;
    std::optional<stdfs::path> folder;
    std::optional<stdfs::path> want;
  } cases[] = {
      // The terminal's folder first, then its repository root.
      {"docs/notes.txt", repo / "sub", repo / "sub" / "docs" / "notes.txt"},
      {"only-root.txt", repo / "sub", repo / "only-root.txt"},
      {"docs/notes.txt", repo, repo / "docs" / "notes.txt"},
      {"docs/notes.txt", std::nullopt, std::nullopt},
      {"docs/x.txt", repo / "sub", std::nullopt},
      {(repo / "docs").native(), repo, std::nullopt},  // a folder
      {(repo / "only-root.txt").native(), std::nullopt, repo / "only-root.txt"},
      {(root_ / "link-ok").native(), std::nullopt, root_ / "link-ok"},
      // Not regular files: refused at once, nothing is opened.
      {(root_ / "fifo").native(), std::nullopt, std::nullopt},
      {(root_ / "link-to-fifo").native(), std::nullopt, std::nullopt},
      {(root_ / "sock").native(), std::nullopt, std::nullopt},
      {"/dev/zero", std::nullopt, std::nullopt},
      {"fifo", root_, std::nullopt},
      {"", root_, std::nullopt},
  };
  for (const Case& c : cases) {
    // Relative links need a folder, so the same "docs/notes.txt" fails without one, while absolute
    // links work either way. A link to a regular file keeps its own path. Opening a fifo could
    // block and /dev/zero never ends, so the file type has to decide first.
    EXPECT_EQ(resolve_file_link_job(c.link, c.folder), c.want) << c.link;
  }
}

// A failure from parsing passes through unchanged. Relative or ill-formed paths are "not a local
// folder", while absolute ones that are missing or name a file are "not a folder". The bad byte FF
// is shown as U+FFFD, which keeps the message valid UTF-8.
TEST_F(FileJobsTest, CheckFolder) {
  using R = base::Result<stdfs::path>;
  const std::string r = root_.native();
  struct Case {
    R parsed;
    std::string want;  // the path, or the failure after "!"
  } cases[] = {
      {R(root_ / "repo"), r + "/repo"},
      {R(root_ / "repo" / "only-root.txt"), "!" + r + "/repo/only-root.txt is not a folder."},
      {R(root_ / "missing"), "!" + r + "/missing is not a folder."},
      {R(stdfs::path("relative/x")), "!relative/x is not a local folder."},
      {R(stdfs::path("/tmp/bad\xff")), "!/tmp/bad\xEF\xBF\xBD is not a local folder."},
      {R::failure("Home folder unknown."), "!Home folder unknown."},
  };
  // The loop variable is not const because each parsed result is moved into the job.
  for (Case& c : cases) {
    R got = check_folder_job(std::move(c.parsed));
    if (c.want.starts_with("!")) {
      ASSERT_FALSE(got.ok()) << c.want;
      EXPECT_EQ(got.error(), c.want.substr(1));
    } else {
      ASSERT_TRUE(got.ok()) << got.error();
      EXPECT_EQ(got.value().native(), c.want);
    }
  }
}

}  // namespace
}  // namespace brisklane::explorer
