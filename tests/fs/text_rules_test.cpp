/*
 * Checks rules that work on text and numbers alone: comparing paths, validating UTF-8, recognising
 * Windows drive paths and telling network file systems from local ones. Inputs are literals, mount
 * tables included, so the results do not depend on the machine's disks or mounts. Most tests loop
 * over a table and print the failing input with the message.
 */
#include <gtest/gtest.h>

#include "base/utf8.hpp"
#include "fs/path_equal.hpp"
#include "fs/remote_fs.hpp"
#include "fs/windows_path.hpp"

namespace brisklane::fs {
namespace {

// Repeated and trailing separators and "." components drop out, and an empty path equals ".". A
// ".." stays a component, so "/a/../b" differs from "/b": with links in play the two may name
// different places. Case counts, and a backslash is an ordinary character.
TEST(PathsEqual, ComparesComponents) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  const Case cases[] = {
      {"/a/b", "/a/b", true},     {"/a/b/", "/a/b", true}, {"/a//b", "/a/b", true},
      {"/a/./b/.", "/a/b", true}, {"//a", "/a", true},     {"/", "//", true},
      {"/", "/.", true},          {"a/b", "./a/b", true},  {"", ".", true},
      {"/a/b", "a/b", false},     {"/a/b", "/a/B", false}, {"/a/../b", "/b", false},
      {"/a/b", "/a/bc", false},   {"/a/b", "/a", false},   {"/ab", "/a/b", false},
      {"/a\\b", "/a/b", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(paths_equal(c.a, c.b), c.equal) << c.a << " vs " << c.b;
    // The swapped call holds the comparison to being symmetric, which matters where one path has
    // more components than the other.
    EXPECT_EQ(paths_equal(c.b, c.a), c.equal) << c.b << " vs " << c.a;
  }
}

// A match must end at a component boundary: "/a/bc" begins with the text "/a/b" but lies outside
// that folder. A path starts with itself.
TEST(PathsEqual, StartsWithByComponent) {
  EXPECT_TRUE(path_starts_with("/a/b/c", "/a/b"));
  EXPECT_TRUE(path_starts_with("/a/b/c", "/a/b/"));
  EXPECT_TRUE(path_starts_with("/a/b", "/a/b"));
  EXPECT_TRUE(path_starts_with("/a", "/"));
  EXPECT_FALSE(path_starts_with("/a/bc", "/a/b"));
  EXPECT_FALSE(path_starts_with("/a", "/a/b"));
  EXPECT_FALSE(path_starts_with("a/b", "/a"));
}

// Bytes that cannot belong to a sequence become one U+FFFD (EF BF BD) each, so C0 AF gives two. A
// cut-off but so far valid start such as E2 80 gives a single one, and the "x" after it is kept.
TEST(Utf8, ValidatesStrictly) {
  struct Case {
    std::string bytes;
    bool valid;
    std::string repaired;
  };
  const Case cases[] = {
      {"", true, ""},
      {"plain", true, "plain"},
      {"caf\xC3\xA9 \xE2\x80\x93 \xF0\x9F\x98\x80", true,
       "caf\xC3\xA9 \xE2\x80\x93 \xF0\x9F\x98\x80"},
      {"a\xFF"
       "b",
       false,
       "a\xEF\xBF\xBD"
       "b"},
      {"\xC0\xAF", false, "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong '/'
      {"\xED\xA0\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // lone surrogate
      {"\xF4\x90\x80\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xE2\x80", false, "\xEF\xBF\xBD"},  // truncated at the end
      {"\xE2\x80x", false, "\xEF\xBF\xBDx"},
      {"\x80", false, "\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(base::is_valid_utf8(c.bytes), c.valid) << c.bytes;
    EXPECT_EQ(base::to_valid_utf8(c.bytes), c.repaired) << c.bytes;
    EXPECT_TRUE(base::is_valid_utf8(base::to_valid_utf8(c.bytes)));
  }
}

// A drive form is one ASCII letter and a colon, followed by the end or by either separator. "C:x"
// fails because it is relative to the drive's current folder.
TEST(WindowsPathText, DriveForm) {
  struct Case {
    const char* text;
    bool drive;
  };
  const Case cases[] = {
      {"C:", true},
      {"c:\\x", true},
      {"C:/x", true},
      {"d:/Projects/app", true},
      {"C:x", false},
      {"C", false},
      {"", false},
      {"\\\\server\\share", false},
      {"\\\\?\\C:\\x", false},
      {"\\temp", false},
      {"projects\\app", false},
      {"1:\\x", false},
      {"/home/a", false},
  };
  for (const auto& c : cases) EXPECT_EQ(has_drive_form(c.text), c.drive) << c.text;
}

// The prefix goes only when a drive form follows it. Cutting it from the UNC case would leave
// "UNC\server\share", which reads as a relative path.
TEST(WindowsPathText, StripVerbatimPrefix) {
  struct Case {
    std::string target;
    std::string want;
  };
  const Case cases[] = {
      {"\\\\?\\D:\\work", "D:\\work"},
      {"\\\\?\\d:", "d:"},
      {"\\\\?\\UNC\\server\\share", "\\\\?\\UNC\\server\\share"},
      {"\\\\?\\D", "\\\\?\\D"},
      {"\\\\?\\1:\\x", "\\\\?\\1:\\x"},
      {"\\\\?\\", "\\\\?\\"},
      {"D:\\work", "D:\\work"},
      {"..\\data", "..\\data"},
      {"\\\\.\\C:\\x", "\\\\.\\C:\\x"},
      {"\\\\?\\C:\\\xFF", "\\\\?\\C:\\\xFF"},  // not text: unchanged
  };
  for (const auto& c : cases) EXPECT_EQ(strip_verbatim_prefix(c.target), c.want) << c.target;
}

// Names match whole: "fuse.sshfs" counts, while "sshfs" and "fuse.sshfsx" do not. Plain "fuse"
// says nothing about what lies behind the mount, so it is not taken as remote.
TEST(RemoteFs, TypeNames) {
  for (const char* t : {"nfs", "nfs4", "cifs", "smb3", "9p", "afs", "ceph", "fuse.sshfs",
                        "fuse.rclone", "fuse.s3fs"}) {
    EXPECT_TRUE(is_network_fs_type(t)) << t;
  }
  for (const char* t : {"ext4", "btrfs", "xfs", "tmpfs", "overlay", "proc", "fuse", "fuseblk",
                        "fuse.ntfs-3g", "fuse.", "sshfs", "fuse.sshfsx", ""}) {
    EXPECT_FALSE(is_network_fs_type(t)) << t;
  }
}

TEST(RemoteFs, Magics) {
  EXPECT_TRUE(is_network_fs_magic(0x6969));
  EXPECT_TRUE(is_network_fs_magic(static_cast<std::int64_t>(0xFF534D42u)));
  // The same 32 bits as the line above after sign extension, as when a signed 32-bit field is
  // widened; both forms have to match.
  EXPECT_TRUE(is_network_fs_magic(static_cast<std::int64_t>(0xFFFFFFFFFF534D42ull)));
  EXPECT_TRUE(is_network_fs_magic(0x01021997));
  EXPECT_FALSE(is_network_fs_magic(0xEF53));      // ext4
  EXPECT_FALSE(is_network_fs_magic(0x01021994));  // tmpfs
  EXPECT_FALSE(is_network_fs_magic(0x65735546));  // FUSE: decided by the mount's type
}

// The device pair in the third field picks the line, and the type is the first word after the " -
// " separator. It cannot be found by counting fields, since optional ones such as "shared:1" may
// be absent, as in the nfs4 line.
TEST(RemoteFs, MountinfoLookup) {
  const std::string info =
      "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
      "40 22 0:45 / /mnt/box rw,nosuid,nodev,relatime shared:30 - fuse.sshfs me@box:/ rw\n"
      "41 22 0:46 / /mnt/with\\040space rw - nfs4 srv:/x rw,vers=4.2\n"
      "bad line\n"
      "42 22 0:47 / /odd rw\n";
  EXPECT_EQ(mountinfo_fs_type(info, 8, 2), "ext4");
  EXPECT_EQ(mountinfo_fs_type(info, 0, 45), "fuse.sshfs");
  EXPECT_EQ(mountinfo_fs_type(info, 0, 46), "nfs4");
  EXPECT_EQ(mountinfo_fs_type(info, 0, 47), std::nullopt);  // no separator
  EXPECT_EQ(mountinfo_fs_type(info, 0, 4), std::nullopt);   // 0:4 is not 0:45
  EXPECT_EQ(mountinfo_fs_type("", 8, 2), std::nullopt);
}

}  // namespace
}  // namespace brisklane::fs
