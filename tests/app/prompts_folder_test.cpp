// Where the prompt templates live, and opening that folder with its example.

#include "app/prompts_folder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "opener_fixture.hpp"

namespace brisklane::app {
namespace {

namespace stdfs = std::filesystem;
using testing::FakeOpener;

// The folder takes the place of the file name in the settings path. A bare file name has no parent
// folder, which gives no result instead of a relative "prompts".
TEST(PromptsFolder, BesideTheSettingsFile) {
  EXPECT_EQ(prompts_folder("/home/u/.config/Brisklane/settings.toml"),
            stdfs::path("/home/u/.config/Brisklane/prompts"));
  EXPECT_EQ(prompts_folder("settings.toml"), std::nullopt);
}

TEST(OpenTemplatesFolder, CreatesTheFolderAndExampleOnlyWhenMissing) {
  FakeOpener opener;
  const stdfs::path folder = opener.dir() / "cfg" / "prompts";
  // No value means success; a failure comes back as text. Neither cfg nor prompts exists yet, so
  // both levels are created.
  EXPECT_EQ(open_templates_folder(folder), std::nullopt);
  const stdfs::path example = folder / "example.md";
  ASSERT_TRUE(stdfs::exists(example));
  // The size is fixed here as well as the text, so a change to the example must also change this
  // number.
  EXPECT_EQ(stdfs::file_size(example), 193u);
  std::ifstream in(example);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), kExampleTemplate);
  EXPECT_EQ(opener.wait_for_calls(1), (std::vector<std::string>{folder.string()}));

  // An existing folder without the example is left as it is.
  stdfs::remove(example);
  EXPECT_EQ(open_templates_folder(folder), std::nullopt);
  EXPECT_FALSE(stdfs::exists(example));
  // Waits for the second opening to be recorded before the folder is deleted.
  opener.wait_for_calls(2);

  // Deleting the whole folder brings both back.
  stdfs::remove_all(folder);
  EXPECT_EQ(open_templates_folder(folder), std::nullopt);
  EXPECT_TRUE(stdfs::exists(example));
}

TEST(OpenTemplatesFolder, ReportsAFolderThatCannotBeCreated) {
  FakeOpener opener;
  // A regular file used as a parent makes creation fail even for root, which permissions would
  // not.
  const stdfs::path blocker = opener.dir() / "file";
  std::ofstream(blocker) << "x";
  auto failure = open_templates_folder(blocker / "prompts");
  ASSERT_TRUE(failure);
  // `rfind` from position 0 tests only the start, leaving the system's reason open.
  EXPECT_EQ(failure->rfind("could not create " + (blocker / "prompts").string() + ": ", 0), 0u)
      << *failure;
  EXPECT_TRUE(opener.calls().empty());
}

}  // namespace
}  // namespace brisklane::app
