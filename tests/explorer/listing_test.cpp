/*
 * Runs the folder listing code against real temporary folders. Tests create files, folders, links
 * and pipes on disk, call list_folder, and compare the order, flags, counts and error texts with
 * exact expected values. A small callback stands in for a network mount where one is needed, so no
 * real mount has to exist. The later tests cover lower-casing of names, comparing remembered
 * folder times with those on disk, and turning typed text into a path.
 */
#include "explorer/listing.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../fs/temp_dir.hpp"
#include "fs/path_equal.hpp"

namespace brisklane::explorer {
namespace {

namespace stdfs = std::filesystem;

class ListingTest : public fs::test::TempDirTest {
 protected:
  // A fatal assertion in the base SetUp returns from that function alone, so its outcome is
  // checked here before going on. canonical throws when the folder does not exist. Resolving links
  // once here keeps the expected paths free of any link in the temporary folder's own location.
  void SetUp() override {
    TempDirTest::SetUp();
    if (HasFatalFailure()) return;
    root_ = stdfs::canonical(dir_);
  }
  void touch(const stdfs::path& p) { fs::test::spit(p, ""); }
  static std::vector<std::string> names(const FolderListing& l) {
    std::vector<std::string> out;
    for (const FolderEntry& e : l.entries) out.push_back(e.name);
    return out;
  }
  stdfs::path root_;
};

TEST_F(ListingTest, FoldersFirstThenLowerCasedNameThenExactName) {
  // Created in mixed order, so that creation order cannot pass for sorted order.
  for (const char* f : {"b.txt", "A.txt", "a.txt", ".hidden", "Zeta", "ÉTÉ.md", "été.md"})
    touch(root_ / f);
  stdfs::create_directory(root_ / "Docs");
  stdfs::create_directory(root_ / "alpha");
  auto got = list_folder(root_);
  ASSERT_TRUE(got.ok()) << got.error();
  // Three rules show here. alpha comes before Docs although plain byte order puts capitals first.
  // A.txt and a.txt both lower-case to a.txt, so the exact name decides, and 'A' (0x41) precedes
  // 'a' (0x61). The accented names start with byte 0xC3 and so land after Zeta, again with the
  // capital first.
  EXPECT_EQ(names(got.value()),
            (std::vector<std::string>{"alpha", "Docs", ".hidden", "A.txt", "a.txt", "b.txt", "Zeta",
                                      "ÉTÉ.md", "été.md"}));
  const FolderListing& l = got.value();
  EXPECT_EQ(l.not_shown, 0u);
  EXPECT_TRUE(l.modified.has_value());
  // The indexes follow the order just checked: 0 is alpha, 2 is .hidden and 3 is A.txt.
  EXPECT_TRUE(l.entries[0].is_dir);
  EXPECT_TRUE(l.entries[2].hidden);
  EXPECT_FALSE(l.entries[3].hidden);
  EXPECT_TRUE(fs::paths_equal(l.entries[3].path, root_ / "A.txt"));
}

TEST_F(ListingTest, KeepsTwoThousandAndCountsTheRest) {
  struct Case {
    int files;
    // not_shown here counts files alone; the folder zz-dir added below pushes out one more file,
    // hence the + 1 in the check.
    std::size_t kept, not_shown;
  } cases[] = {{2000, 2000, 0}, {2001, 2000, 1}};
  for (const Case& c : cases) {
    const stdfs::path folder = root_ / std::to_string(c.files);
    stdfs::create_directory(folder);
    // Starting at 10000 gives each number five digits, so name order equals number order and the
    // last kept name can be computed.
    for (int i = 0; i < c.files; ++i) touch(folder / ("f" + std::to_string(10000 + i)));
    stdfs::create_directory(folder / "zz-dir");
    auto got = list_folder(folder);
    ASSERT_TRUE(got.ok());
    EXPECT_EQ(got.value().entries.size(), c.kept) << c.files;
    EXPECT_EQ(got.value().not_shown, c.not_shown + 1) << c.files;
    // The folder sorts first even when it was read last.
    EXPECT_EQ(got.value().entries.front().name, "zz-dir");
    // One of the kept places goes to zz-dir. With kept = 2000 that leaves 1999 files, f10000 to
    // f11998, and 10000 + 2000 - 2 = 11998.
    EXPECT_EQ(got.value().entries.back().name, "f" + std::to_string(10000 + c.kept - 2));
  }
}

TEST_F(ListingTest, WhatCountsAsAFolder) {
  stdfs::create_directory(root_ / "real");
  stdfs::create_directory(root_ / "remote");
  touch(root_ / "file");
  ASSERT_EQ(::symlink((root_ / "real").c_str(), (root_ / "link-to-dir").c_str()), 0);
  ASSERT_EQ(::symlink((root_ / "file").c_str(), (root_ / "link-to-file").c_str()), 0);
  // "gone" is not created, so this link has no target; symlink itself does not mind.
  ASSERT_EQ(::symlink((root_ / "gone").c_str(), (root_ / "dangling").c_str()), 0);
  ASSERT_EQ(::symlink((root_ / "remote").c_str(), (root_ / "link-to-remote").c_str()), 0);
  ASSERT_EQ(::mkfifo((root_ / "fifo").c_str(), 0600), 0);
  // Calls everything at or below root_/remote a network mount, whatever number comes with the
  // path. root_ itself stays local, so the listing goes ahead.
  fs::RemoteCheck remote = [this](const stdfs::path& p, std::uint64_t) {
    return fs::path_starts_with(p, root_ / "remote");
  };
  auto got = list_folder(root_, remote);
  ASSERT_TRUE(got.ok()) << got.error();
  std::vector<std::pair<std::string, bool>> flags;
  for (const FolderEntry& e : got.value().entries) flags.emplace_back(e.name, e.is_dir);
  // A link to a local folder counts as a folder. A link to the remote one does not, even though
  // its target is a real folder here, and it sorts among the files.
  EXPECT_EQ(flags, (std::vector<std::pair<std::string, bool>>{{"link-to-dir", true},
                                                              {"real", true},
                                                              {"remote", true},
                                                              {"dangling", false},
                                                              {"fifo", false},
                                                              {"file", false},
                                                              {"link-to-file", false},
                                                              {"link-to-remote", false}}));
  // Only a link is asked where it leads: "remote" is a plain folder.
}

TEST_F(ListingTest, NamesWithInvalidBytesKeepTheirExactPath) {
  // The byte 0xFF cannot occur in valid UTF-8, so this name is legal on disk but is not text.
  const std::string odd = std::string("bad\xff") + "\nname";
  touch(root_ / odd);
  auto got = list_folder(root_);
  ASSERT_TRUE(got.ok());
  ASSERT_EQ(got.value().entries.size(), 1u);
  // The display name has the bad byte replaced by U+FFFD (EF BF BD) and keeps the newline. The
  // path keeps the raw byte, since a path built from the display name would point to a file that
  // does not exist.
  EXPECT_EQ(got.value().entries[0].name, "bad\xEF\xBF\xBD\nname");
  EXPECT_EQ(got.value().entries[0].path.filename().native(), odd);
}

TEST_F(ListingTest, Failures) {
  // Answers yes for every path, so the existing folder "share" is refused although it could be
  // read.
  fs::RemoteCheck remote = [](const stdfs::path&, std::uint64_t) { return true; };
  stdfs::create_directory(root_ / "share");
  auto not_local = list_folder(root_ / "share", remote);
  ASSERT_FALSE(not_local.ok());
  EXPECT_EQ(not_local.error(), kNotLocal);

  // Refused as not local, each saying why.
  stdfs::create_directory(root_ / "bad\xFF");
  // The link's target is the link itself, so following it can never arrive anywhere.
  stdfs::create_directory_symlink(root_ / "loop", root_ / "loop");
  EXPECT_EQ(list_folder(root_ / "bad\xFF").error(), "bad\uFFFD: the name is not valid text");
  EXPECT_EQ(list_folder(root_ / "loop").error(), "loop: a link that leads back to itself");

  auto missing = list_folder(root_ / "missing");
  ASSERT_FALSE(missing.ok());
  // System failures carry the message and the error number: 2 is ENOENT, and 20 further down is
  // ENOTDIR on Linux.
  EXPECT_EQ(missing.error(), "No such file or directory (os error 2)");

  touch(root_ / "file");
  auto file = list_folder(root_ / "file");
  ASSERT_FALSE(file.ok());
  EXPECT_EQ(file.error(), "Not a directory (os error 20)");
}

TEST_F(ListingTest, AFolderWithoutReadPermission) {
  // Mode 0 on this folder makes reading it fail, while 0755 on root_ lets the child still pass
  // through to it after changing user.
  const stdfs::path locked = root_ / "locked";
  stdfs::create_directory(locked);
  ::chmod(root_.c_str(), 0755);
  ::chmod(locked.c_str(), 0);
  // Root reads any folder: the listing runs in a child that gives up root.
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The group is changed first, because after setuid the process no longer has the right to
    // change it. Exit code 2 marks a failure to give up root, apart from 1 for a wrong listing
    // result. The child leaves through _exit so that it does not go on to run the remaining tests.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
    auto got = list_folder(locked);
    ::_exit(!got.ok() && got.error() == "Permission denied (os error 13)" ? 0 : 1);
  }
  int status = 0;
  // The permissions come back only after the child has ended; restoring them sooner could let it
  // read the folder.
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ::chmod(locked.c_str(), 0700);
  // The exit code has a meaning only when the child ended by itself and not by a signal.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Lower-casing may change the length and depends on position. U+0130 becomes two code points, i
// and U+0307. A capital sigma ending a word becomes the final form, as in ΟΔΟΣ, but a sigma at the
// start of a word or standing alone becomes the ordinary one. Invalid bytes turn into U+FFFD.
TEST(SortLower, FullMappingWithFinalSigma) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"ABC.txt", "abc.txt"},
      {"ÉTÉ", "été"},
      {"\xC4\xB0stanbul", "i\xCC\x87stanbul"},  // U+0130
      {"ΟΔΟΣ", "οδος"},
      {"ΟΔΟΣ.txt", "οδος.txt"},
      {"ΣΑ", "σα"},
      {"Σ", "σ"},
      {"bad\xff", "bad\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) EXPECT_EQ(sort_lower(c.in), c.out) << c.in;
}

TEST_F(ListingTest, ChangedPaths) {
  stdfs::create_directory(root_ / "a");
  stdfs::create_directory(root_ / "b");
  stdfs::create_directory(root_ / "gone");
  const auto a = folder_time(root_ / "a");
  const auto b = folder_time(root_ / "b");
  const auto gone = folder_time(root_ / "gone");
  ASSERT_TRUE(a && b && gone);
  // Each entry is judged by itself, so "a" can appear twice with different remembered times and be
  // reported for the second one alone. An absent time stands for a folder that could not be read.
  std::vector<WatchedFolder> watched = {
      {root_ / "a", a},                 // unchanged
      {root_ / "b", FileTime{1, 2}},    // differs
      {root_ / "gone", gone},           // deleted below
      {root_ / "never", std::nullopt},  // still unreadable: equal
      {root_ / "a", std::nullopt},      // readable now
  };
  // Removed after its time was taken, so a remembered time now meets no time at all, which counts
  // as a change.
  stdfs::remove(root_ / "gone");
  const auto changed = changed_paths(watched);
  ASSERT_EQ(changed.size(), 3u);
  // Results keep the order of the watched list: b, gone, then the second a.
  EXPECT_EQ(changed[0], root_ / "b");
  EXPECT_EQ(changed[1], root_ / "gone");
  EXPECT_EQ(changed[2], root_ / "a");

  // A new file inside changes the folder's own time.
  ::usleep(20000);
  // The pause before this write lets a coarse file system clock move on; without it the new folder
  // time could equal the remembered one.
  fs::test::spit(root_ / "a" / "zz.txt", "");
  EXPECT_EQ(changed_paths({{root_ / "a", a}}).size(), 1u);
}

// Outer blanks, including U+3000, are dropped before the quotes, and blanks inside quotes are
// kept. A lone quote counts as empty input. The tilde means home only alone or before a slash, so
// ~src is an ordinary name.
TEST(ParseFolderInput, Table) {
  const stdfs::path cur = "/work";
  const std::optional<stdfs::path> home = stdfs::path("/home/me");
  struct Case {
    std::string text;
    bool has_home;
    std::string want;  // the path, or the failure text after "!"
  } cases[] = {
      {"  \"/tmp/x\"  ", true, "/tmp/x"},
      {"\"  spaced  \"", true, "/work/  spaced  "},
      {"\"", true, "!Type a folder path."},
      {" \t\u3000 ", true, "!Type a folder path."},
      {"~", true, "/home/me"},
      {"~", false, "!Home folder unknown."},
      {"~/src", true, "/home/me/src"},
      {"~/src", false, "!Home folder unknown."},
      {"~src", true, "/work/~src"},
      {"sub", true, "/work/sub"},
      {"/x", true, "/x"},
      {"..", true, "/work/.."},
      {"a/./b", true, "/work/a/./b"},
  };
  for (const Case& c : cases) {
    auto got = parse_folder_input(c.text, cur, c.has_home ? home : std::nullopt);
    if (c.want.starts_with("!")) {
      ASSERT_FALSE(got.ok()) << c.text;
      EXPECT_EQ(got.error(), c.want.substr(1)) << c.text;
    } else {
      ASSERT_TRUE(got.ok()) << c.text << ": " << got.error();
      // The raw text is compared because path equality ignores differences such as doubled
      // slashes. Results are joined but not tidied: ".." gives /work/.. and not /.
      EXPECT_EQ(got.value().native(), c.want) << c.text;
    }
  }
  // Joining onto the root must not double the slash.
  EXPECT_EQ(parse_folder_input("x", "/", home).value().native(), "/x");
}

}  // namespace
}  // namespace brisklane::explorer
