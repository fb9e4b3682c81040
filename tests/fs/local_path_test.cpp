/*
 * Checks how a path is walked component by component, through links, to decide whether it stays on
 * local file systems. A fake remote check treats one temporary folder as a network mount and
 * records each path it is asked about. The tests can thus verify both the answer and which places
 * were examined on the way.
 */
#include "fs/local_path.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "fs/path_equal.hpp"
#include "temp_dir.hpp"

namespace brisklane::fs {
namespace {

namespace stdfs = std::filesystem;

class LocalPathTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    if (HasFatalFailure()) return;
    // Resolved first, so that links in the temporary folder's own location do not use up hops or
    // appear in asked_.
    root_ = stdfs::canonical(dir_);
    remote_ = root_ / "remote";
    stdfs::create_directories(remote_ / "inside");
    stdfs::create_directories(root_ / "local" / "sub");
  }

  // Treats everything at or below `remote_` as a network mount.
  RemoteCheck fake() {
    // The callback captures the fixture and adds to asked_, which is not cleared between calls
    // within one test.
    return [this](const stdfs::path& p, std::uint64_t) {
      asked_.push_back(p);
      std::error_code ec;
      // Resolves links and ".." in the part that exists, so root_/a/../remote is recognised as
      // remote_. A path that cannot be resolved counts as not remote.
      stdfs::path c = stdfs::weakly_canonical(p, ec);
      return !ec && path_starts_with(c, remote_);
    };
  }

  // The target is stored exactly as written and need not exist, which allows relative, dangling
  // and looping links.
  void link(const stdfs::path& at, const std::string& target) {
    ASSERT_EQ(::symlink(target.c_str(), at.c_str()), 0) << at;
  }

  // Links chain0 -> chain1 -> ... -> chain{n-1} -> final.
  void chain(int n, const stdfs::path& final) {
    // n links mean n hops: chain(3, X) makes chain0 -> chain1, chain1 -> chain2 and chain2 -> X.
    for (int i = 0; i < n; ++i) {
      stdfs::path to = i + 1 < n ? root_ / ("chain" + std::to_string(i + 1)) : final;
      link(root_ / ("chain" + std::to_string(i)), to.string());
    }
  }

  bool asked(const stdfs::path& p) const {
    for (const auto& a : asked_) {
      if (paths_equal(a, p)) return true;
    }
    return false;
  }

  stdfs::path root_;
  stdfs::path remote_;
  std::vector<stdfs::path> asked_;
};

TEST_F(LocalPathTest, TextForms) {
  struct Case {
    std::string path;
    bool local;
  };
  // Paths must start with a slash, which also rules out the backslash forms. The last case has an
  // explicit length of 7 to keep the zero byte; C functions would stop there and see just /tmp.
  const Case cases[] = {
      {"/", true},
      {"//", true},
      {"", false},
      {"relative/dir", false},
      {"./x", false},
      {"C:\\work", false},
      {"\\\\server\\share", false},
      {"/tmp/\xFF", false},  // not text
      {std::string("/tmp\0/x", 7), false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_local_path(c.path, fake()), c.local) << c.path;
}

TEST_F(LocalPathTest, PlainAndMissingPaths) {
  EXPECT_TRUE(is_local_path(root_ / "local" / "sub", fake()));
  EXPECT_TRUE(is_local_path(root_.string() + "//local/./sub/", fake()));
  // The first missing component ends the walk.
  EXPECT_TRUE(is_local_path(root_ / "missing" / "deeper", fake()));
  // A component is found to be missing before the remote check would run on it.
  EXPECT_FALSE(asked(root_ / "missing"));
  // The real check on a local temporary folder.
  EXPECT_TRUE(is_local_path(root_ / "local" / "sub"));
}

TEST_F(LocalPathTest, RemoteFolders) {
  EXPECT_FALSE(is_local_path(remote_, fake()));
  EXPECT_FALSE(is_local_path(remote_ / "inside", fake()));
  // Missing names are accepted elsewhere, but here the walk meets the remote folder first.
  EXPECT_FALSE(is_local_path(remote_ / "not-there", fake()));
  // Going back up out of the remote folder still passes through it.
  EXPECT_FALSE(is_local_path(remote_ / ".." / "local", fake()));
}

TEST_F(LocalPathTest, DotIsNeverExamined) {
  EXPECT_TRUE(is_local_path(root_ / "local" / "." / "sub", fake()));
  for (const auto& a : asked_) EXPECT_NE(a.filename(), ".") << a;
  // ".." is examined, unlike ".", because it leads to another folder. The first call put no ".."
  // into asked_, so one found below comes from this call.
  EXPECT_TRUE(is_local_path(root_ / "local" / "sub" / "..", fake()));
  bool saw_dotdot = false;
  for (const auto& a : asked_) saw_dotdot |= a.filename() == "..";
  EXPECT_TRUE(saw_dotdot);
}

TEST_F(LocalPathTest, LinksAreFollowed) {
  link(root_ / "to-local", (root_ / "local").string());
  link(root_ / "to-remote", remote_.string());
  link(root_ / "dangling", (root_ / "nowhere" / "x").string());
  EXPECT_TRUE(is_local_path(root_ / "to-local" / "sub", fake()));
  // The rest of the path is carried over to the link's target and examined there.
  EXPECT_TRUE(asked(root_ / "local" / "sub"));
  EXPECT_FALSE(is_local_path(root_ / "to-remote", fake()));
  EXPECT_FALSE(is_local_path(root_ / "to-remote" / "inside" / "file", fake()));
  // A target that does not exist ends its walk like any missing component.
  EXPECT_TRUE(is_local_path(root_ / "dangling" / "more", fake()));
}

TEST_F(LocalPathTest, RelativeTargetResolvesAgainstTheLinksFolder) {
  stdfs::create_directories(root_ / "a");
  // ../remote from inside a/ is the remote folder; from the process's working
  // folder it would be something else entirely.
  link(root_ / "a" / "shared", "../remote");
  EXPECT_FALSE(is_local_path(root_ / "a" / "shared" / "inside", fake()));
  EXPECT_TRUE(asked(root_ / "a" / ".." / "remote"));

  link(root_ / "a" / "near", "../local/sub");
  // The same kind of relative link with a local target passes, so ".." in a target is no reason
  // for refusal by itself.
  EXPECT_TRUE(is_local_path(root_ / "a" / "near", fake()));
  EXPECT_TRUE(asked(root_ / "a" / ".." / "local" / "sub"));
}

TEST_F(LocalPathTest, ThirtyTwoHopsFollowTheLastTarget) {
  chain(32, remote_);
  // Exceeding the hop limit would also give false. That remote_ was asked about proves the whole
  // chain was followed and the target itself was refused.
  EXPECT_FALSE(is_local_path(root_ / "chain0", fake()));
  EXPECT_TRUE(asked(remote_));
}

TEST_F(LocalPathTest, ThirtyTwoHopsToALocalFolder) {
  chain(32, root_ / "local");
  // After the last hop the remaining "sub" still has to be walked.
  EXPECT_TRUE(is_local_path(root_ / "chain0" / "sub", fake()));
  EXPECT_TRUE(asked(root_ / "local" / "sub"));
}

TEST_F(LocalPathTest, ThirtyThreeHopsAreTooMany) {
  chain(33, root_ / "local");
  // The final target is local, so the refusal comes from the number of links alone, and the target
  // is not reached.
  EXPECT_FALSE(is_local_path(root_ / "chain0", fake()));
  EXPECT_FALSE(asked(root_ / "local"));
  // Entering the same chain one link later needs 32 hops.
  EXPECT_TRUE(is_local_path(root_ / "chain1", fake()));
}

TEST_F(LocalPathTest, LoopsAreNotLocal) {
  link(root_ / "self", (root_ / "self").string());
  // These targets are relative and resolve in root_, so the two links point at each other.
  link(root_ / "ping", "pong");
  link(root_ / "pong", "ping");
  EXPECT_FALSE(is_local_path(root_ / "self", fake()));
  EXPECT_FALSE(is_local_path(root_ / "ping" / "x", fake()));
}

// The reason a refusal names: only a name that is not text and links that go
// round are told apart.
TEST_F(LocalPathTest, AnswersSayWhyAPathIsRefused) {
  link(root_ / "self", (root_ / "self").string());
  link(root_ / "to-remote", remote_.string());
  const struct {
    // The file with the bad byte is not created. A missing name would otherwise count as local, so
    // NotText has to come from the text itself. A loop is reported the same way with more
    // components behind it, and a relative path shares NotLocal with the remote ones.
    stdfs::path path;
    LocalAnswer answer;
  } cases[] = {
      {root_ / "local", LocalAnswer::Local},
      {root_ / "local" / "bad\xFFname.txt", LocalAnswer::NotText},
      {root_ / "self", LocalAnswer::LinkLoop},
      {root_ / "self" / "x", LocalAnswer::LinkLoop},
      {remote_, LocalAnswer::NotLocal},
      {root_ / "to-remote", LocalAnswer::NotLocal},
      {"relative", LocalAnswer::NotLocal},
  };
  for (const auto& c : cases) EXPECT_EQ(local_path_answer(c.path, fake()), c.answer) << c.path;
}

}  // namespace
}  // namespace brisklane::fs
