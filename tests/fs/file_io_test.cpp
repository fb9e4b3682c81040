/*
 * Checks file reading, atomic writing, creation of new files, clean-up of old temporaries and
 * change stamps against real files. Reads report failure as an errno value with a text, so the
 * tests compare exact codes. After writes the folder entries are counted, since a leftover
 * temporary file would show up there. The last test compares the mount table lookup with what the
 * running system reports.
 */
#include "fs/file_io.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>

#include "fs/remote_fs.hpp"
#include "temp_dir.hpp"

namespace brisklane::fs {
namespace {

namespace stdfs = std::filesystem;

class FileIo : public test::TempDirTest {
 protected:
  // Counts direct children only, so files deeper down do not show in it.
  std::size_t entries() const {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : stdfs::directory_iterator(dir_)) ++n;
    return n;
  }
};

TEST_F(FileIo, ReadOutcomes) {
  EXPECT_TRUE(read_file(dir_ / "missing").not_found());
  EXPECT_TRUE(read_file(dir_ / "missing" / "deeper").not_found());

  FileRead folder = read_file(dir_);
  // On Linux a folder can be opened for reading and fails only when read, so this case needs its
  // own error.
  EXPECT_EQ(folder.error, EISDIR);
  EXPECT_FALSE(folder.error_text.empty());

  // Neither blocks nor reads without end; both say why.
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  stdfs::create_symlink("/dev/zero", dir_ / "zero");
  // A plain open of a FIFO without a writer would wait, and /dev/zero has no end. The link shows
  // that the file type is judged after following links.
  for (const char* name : {"fifo", "zero"}) {
    FileRead odd = read_file(dir_ / name);
    EXPECT_EQ(odd.error, EINVAL) << name;
    EXPECT_EQ(odd.error_text, "not a regular file") << name;
  }

  ASSERT_TRUE(write_file_atomically(dir_ / "f", std::string(100, 'x')));
  FileRead whole = read_file(dir_ / "f");
  ASSERT_TRUE(whole.ok());
  EXPECT_EQ(whole.data, std::string(100, 'x'));
  // The limit is inclusive: 100 bytes pass with a limit of 100. With 99 the read fails as a whole
  // and hands back no partial data.
  EXPECT_TRUE(read_file(dir_ / "f", 100).ok());
  FileRead big = read_file(dir_ / "f", 99);
  EXPECT_EQ(big.error, EFBIG);
  EXPECT_TRUE(big.data.empty());
}

TEST_F(FileIo, ReadStartOutcomes) {
  ASSERT_TRUE(write_file_atomically(dir_ / "f", "0123456789"));
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  stdfs::create_symlink(dir_ / "f", dir_ / "link");
  stdfs::create_symlink("/dev/zero", dir_ / "zero");
  struct Case {
    const char* name;
    // Unlike the limit of read_file, this one cuts: a longer file is no error, and 4 of 10 bytes
    // give "0123".
    std::size_t max;
    bool follow;
    int error;
    std::string data;
  } cases[] = {
      {"f", 4, true, 0, "0123"},            // only the start
      {"f", 11, true, 0, "0123456789"},     // one byte more than the file
      {"link", 10, true, 0, "0123456789"},  // links followed when asked
      {"link", 10, false, ELOOP, ""},      {"fifo", 10, true, EINVAL, ""},  // no block on a FIFO
      {"zero", 10, true, EINVAL, ""},                                       // no device
      {"missing", 10, true, ENOENT, ""},   {".", 10, true, EISDIR, ""},
  };
  for (const Case& c : cases) {
    // ELOOP for the unfollowed link is the code that open itself gives with O_NOFOLLOW.
    const FileRead read = read_file_start(dir_ / c.name, c.max, c.follow);
    EXPECT_EQ(read.error, c.error) << c.name << " follow=" << c.follow;
    EXPECT_EQ(read.data, c.data) << c.name << " follow=" << c.follow;
  }
}

TEST_F(FileIo, AtomicWriteReplacesAndCleansUp) {
  const stdfs::path p = dir_ / "a" / "b" / "out.txt";
  // The folders a and b do not exist yet; the write creates them.
  ASSERT_TRUE(write_file_atomically(p, "one"));
  ASSERT_TRUE(write_file_atomically(p, ""));
  // Empty data alone could also mean a failed read, so ok is checked as well.
  EXPECT_TRUE(read_file(p).ok());
  EXPECT_EQ(read_file(p).data, "");
  ASSERT_TRUE(write_file_atomically(p, "two"));
  EXPECT_EQ(read_file(p).data, "two");
  std::size_t in_folder = 0;
  for ([[maybe_unused]] const auto& e : stdfs::directory_iterator(p.parent_path())) ++in_folder;
  EXPECT_EQ(in_folder, 1u);  // no temporary file left behind

  // The rename fails onto a non-empty folder; nothing is left behind.
  stdfs::create_directories(dir_ / "taken" / "x");
  const std::size_t before = entries();
  base::Status st = write_file_atomically(dir_ / "taken", "data");
  EXPECT_FALSE(st.ok());
  // rfind from position 0 returning 0 means the text starts with these words.
  EXPECT_EQ(st.error().rfind("could not write ", 0), 0u) << st.error();
  EXPECT_EQ(entries(), before);
  EXPECT_TRUE(stdfs::is_directory(dir_ / "taken" / "x"));
}

TEST_F(FileIo, CreateNewFileNeverReplacesAndLeavesNothingOnFailure) {
  const stdfs::path p = dir_ / "new.txt";
  // There are three outcomes: true when the file was made, false when the name was taken, and an
  // error when neither could be settled.
  auto made = create_new_file(p, "first");
  ASSERT_TRUE(made) << made.error();
  EXPECT_TRUE(made.value());
  EXPECT_EQ(read_file(p).data, "first");
  struct stat st {};
  ASSERT_EQ(::stat(p.c_str(), &st), 0);
  // st_mode also holds the file type, so it is masked down to the nine permission bits.
  EXPECT_EQ(st.st_mode & 0777, 0644u);

  // Whatever is there already stays: a file, a link to nowhere.
  made = create_new_file(p, "second");
  ASSERT_TRUE(made);
  EXPECT_FALSE(made.value());
  EXPECT_EQ(read_file(p).data, "first");
  stdfs::create_symlink(dir_ / "nowhere", dir_ / "link.txt");
  made = create_new_file(dir_ / "link.txt", "x");
  // The link has no target, so a check that follows links would find the name free, and a write
  // through it would create "nowhere".
  ASSERT_TRUE(made);
  EXPECT_FALSE(made.value());
  EXPECT_FALSE(stdfs::exists(dir_ / "nowhere"));
  EXPECT_EQ(entries(), 2u);  // no temporary file left behind

  // The missing parent is not created here, unlike in write_file_atomically.
  made = create_new_file(dir_ / "missing" / "x.txt", "x");
  EXPECT_FALSE(made);
  EXPECT_EQ(made.error(), "No such file or directory");
  EXPECT_EQ(entries(), 2u);
}

TEST_F(FileIo, StaleTemporariesAreSwept) {
  const stdfs::path p = dir_ / "session.toml";
  ASSERT_TRUE(write_file_atomically(p, "x"));
  // The swept form is the file's own name, a dot and six characters. tmp is too short, Ab12Cd7 too
  // long, and the last one belongs to another file.
  for (const char* name : {"session.toml.Ab12Cd", "session.toml.zzzzzz", "session.toml.tmp",
                           "session.toml.Ab12Cd7", "other.toml.Ab12Cd"}) {
    std::ofstream(dir_ / name) << "old";
  }
  std::ofstream(dir_ / "session.toml.fresh1") << "new";
  // "folder" has six letters too and is made old below, so being a directory is what saves it.
  stdfs::create_directory(dir_ / "session.toml.folder");
  const auto old = stdfs::file_time_type::clock::now() - std::chrono::hours(2);
  for (const char* name : {"session.toml.Ab12Cd", "session.toml.zzzzzz", "session.toml.tmp",
                           "session.toml.Ab12Cd7", "other.toml.Ab12Cd", "session.toml.folder"}) {
    // Set after the files are written, because writing would renew the time. fresh1 is left out
    // and keeps its current time.
    stdfs::last_write_time(dir_ / name, old);
  }
  remove_stale_temporaries(p);
  EXPECT_FALSE(stdfs::exists(dir_ / "session.toml.Ab12Cd"));
  EXPECT_FALSE(stdfs::exists(dir_ / "session.toml.zzzzzz"));
  EXPECT_TRUE(stdfs::exists(dir_ / "session.toml.fresh1"));  // too young
  EXPECT_TRUE(stdfs::exists(dir_ / "session.toml.tmp"));     // not our name form
  EXPECT_TRUE(stdfs::exists(dir_ / "session.toml.Ab12Cd7"));
  EXPECT_TRUE(stdfs::exists(dir_ / "other.toml.Ab12Cd"));
  EXPECT_TRUE(stdfs::exists(dir_ / "session.toml.folder"));
  EXPECT_EQ(read_file(p).data, "x");
}

TEST_F(FileIo, StampsTellChanges) {
  const stdfs::path p = dir_ / "s.toml";
  EXPECT_EQ(file_stamp(p), std::nullopt);
  ASSERT_TRUE(write_file_atomically(p, "a"));
  auto first = file_stamp(p);
  ASSERT_TRUE(first);
  EXPECT_EQ(file_stamp(p), first);
  // Same size, and possibly the same time: the replaced file is a new inode.
  ASSERT_TRUE(write_file_atomically(p, "b"));
  // The new file is written while the old one still exists, so the two cannot share an inode
  // number.
  EXPECT_NE(file_stamp(p), first);
}

TEST(RemoteFs, RealMountTable) {
  auto info = read_file("/proc/self/mountinfo");
  if (!info.ok()) GTEST_SKIP() << "no /proc/self/mountinfo";
  struct stat st {};
  ASSERT_EQ(::stat("/proc", &st), 0);
  // The mount table names devices as major:minor, so the device number from stat is split to find
  // the matching line.
  EXPECT_EQ(mountinfo_fs_type(info.data, major(st.st_dev), minor(st.st_dev)), "proc");
  EXPECT_FALSE(is_on_remote_file_system("/proc"));
  EXPECT_FALSE(is_on_remote_file_system(stdfs::temp_directory_path()));
  EXPECT_FALSE(is_on_remote_file_system("/no/such/path"));
}

}  // namespace
}  // namespace brisklane::fs
