/*
 * Places fake programs in a temporary folder and checks which one find_on_path picks. The search
 * list is passed in as text, so the real PATH of the machine plays no part.
 */
#include "fs/find_on_path.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "temp_dir.hpp"

namespace brisklane::fs {
namespace {

namespace stdfs = std::filesystem;

// A temporary folder of fake programs.
class FakeBin : public test::TempDirTest {
 protected:
  // The mode is set with chmod after writing, so the umask cannot change which files count as
  // executable.
  stdfs::path make_file(const stdfs::path& rel, bool executable) {
    const auto path = dir_ / rel;
    stdfs::create_directories(path.parent_path());
    std::ofstream(path) << "#!/bin/sh\n";
    ::chmod(path.c_str(), executable ? 0755 : 0644);
    return path;
  }
};

TEST_F(FakeBin, FindOnPathTakesTheFirstExecutableRegularFile) {
  make_file("a/tool", false);                      // not executable: passed over
  stdfs::create_directories(dir_ / "b" / "tool");  // a folder: passed over
  const auto good = make_file("c/tool", true);
  make_file("d/tool", true);
  // The search passes a relative entry, a (not executable), an empty entry and b (a folder), then
  // stops at c before reaching d. The slash after c must do no harm.
  const std::string path_var = "rel:" + (dir_ / "a").string() + "::" + (dir_ / "b").string() + ":" +
                               (dir_ / "c").string() + "/:" + (dir_ / "d").string();
  const auto found = find_on_path("tool", path_var);
  ASSERT_TRUE(found);
  // Both sides are resolved because the slash after c may leave a doubled one in the result.
  EXPECT_EQ(stdfs::canonical(*found), stdfs::canonical(good));
}

TEST_F(FakeBin, FindOnPathSkipsRelativeAndEmptyEntries) {
  make_file("rel/tool", true);
  const auto cwd = stdfs::current_path();
  // From here "rel/tool" does exist relative to the working folder, so finding nothing shows the
  // entry was skipped. The working folder belongs to the whole process and is put back before the
  // check.
  stdfs::current_path(dir_);
  const auto found = find_on_path("tool", std::string("rel::."));
  stdfs::current_path(cwd);
  EXPECT_FALSE(found);
}

TEST_F(FakeBin, FindOnPathFollowsLinksAndNeverAddsExe) {
  const auto target = make_file("real/prog", true);
  stdfs::create_directories(dir_ / "links");
  stdfs::create_symlink(target, dir_ / "links" / "prog");
  make_file("exe/other.exe", true);
  const std::string path_var = (dir_ / "links").string() + ":" + (dir_ / "exe").string();
  // The link's own path is returned, not that of its target.
  EXPECT_EQ(find_on_path("prog", path_var), dir_ / "links" / "prog");
  EXPECT_FALSE(find_on_path("other", path_var));
  EXPECT_FALSE(find_on_path("prog", std::nullopt));
  EXPECT_FALSE(find_on_path("", path_var));
}

TEST_F(FakeBin, FindOnPathWithAnAbsoluteNameChecksOnlyThatName) {
  const auto exe = make_file("x/prog", true);
  const auto plain = make_file("x/data", false);
  EXPECT_EQ(find_on_path(exe.string(), std::nullopt), exe);
  EXPECT_FALSE(find_on_path(plain.string(), std::string("/usr/bin")));
  // A folder usually has execute bits as well, so those alone are not enough.
  EXPECT_FALSE(find_on_path((dir_ / "x").string(), std::string("/usr/bin")));
}

}  // namespace
}  // namespace brisklane::fs
