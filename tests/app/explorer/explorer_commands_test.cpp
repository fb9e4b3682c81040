// The explorer's commands: the folder a selection stands for.

#include "app/explorer/commands.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace brisklane::app {
namespace {

namespace stdfs = std::filesystem;

TEST(SelectedFolder, FileGivesItsParentFolderGivesItself) {
  EXPECT_EQ(selected_folder("/w/src/a.txt", false), stdfs::path("/w/src"));
  EXPECT_EQ(selected_folder("/w/src", true), stdfs::path("/w/src"));
  EXPECT_EQ(selected_folder("a.txt", false), stdfs::path("a.txt"));
}

}  // namespace
}  // namespace brisklane::app
