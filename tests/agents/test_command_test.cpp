/*
 * Checks how the file names in a project choose its test command. Plain name lists come first,
 * with several markers at once to show which one wins; real folders follow, where
 * test_command_for_folder has to collect the names itself. No match is an empty optional, not an
 * error.
 */
#include "agents/test_command.hpp"

#include <gtest/gtest.h>

#include "../fs/temp_dir.hpp"

namespace brisklane::agents {
namespace {

namespace stdfs = std::filesystem;

TEST(DetectTestCommand, RulesInOrder) {
  struct Case {
    std::vector<std::string> names;
    std::optional<std::string> command;
  };
  // The order of the rules decides, not the order of the names: Makefile is listed first, yet
  // Cargo.toml wins. A lock file only picks the runner beside package.json, pnpm before yarn, and
  // means nothing alone. Names match in either case, as App.SLN and cargo.TOML show.
  const std::vector<Case> cases = {
      {{"Makefile", "Cargo.toml"}, "cargo test"},
      {{"makefile"}, "make test"},
      {{"GNUmakefile"}, std::nullopt},
      {{"go.mod", "package.json"}, "go test ./..."},
      {{"package.json", "yarn.lock", "pnpm-lock.yaml"}, "pnpm test"},
      {{"yarn.lock", "package.json"}, "yarn test"},
      {{"package.json", "pyproject.toml"}, "npm test"},
      {{"yarn.lock"}, std::nullopt},
      {{"App.SLN"}, "dotnet test"},
      {{".csproj"}, "dotnet test"},
      {{"x.fsproj", "pom.xml"}, "dotnet test"},
      {{"pom.xml", "build.gradle"}, "mvn test"},
      {{"build.gradle.kts"}, "gradle test"},
      {{"settings.gradle"}, std::nullopt},
      {{"mix.exs", "Makefile"}, "mix test"},
      {{"cargo.TOML"}, "cargo test"},
      {{}, std::nullopt},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const auto& n : c.names) shown += n + " ";
    EXPECT_EQ(detect_test_command(c.names), c.command) << shown;
  }
}

TEST(DetectTestCommand, PythonProjectsUseTheLauncherOfTheSystem) {
  for (const char* marker : {"pyproject.toml", "pytest.ini", "setup.py", "setup.cfg", "tox.ini"}) {
    EXPECT_EQ(detect_test_command({marker}, PythonLauncher::Python3), "python3 -m pytest");
    EXPECT_EQ(detect_test_command({marker}, PythonLauncher::Python), "python -m pytest");
  }
  // With no launcher passed, python3 is expected.
  EXPECT_EQ(detect_test_command({"setup.py"}), "python3 -m pytest");
}

class TestCommandFolder : public fs::test::TempDirTest {};

TEST_F(TestCommandFolder, ListsOneLevelAndStopsAtTheLimit) {
  EXPECT_EQ(test_command_for_folder(dir_), std::nullopt);
  // A folder that does not exist gives no command, just like an empty one.
  EXPECT_EQ(test_command_for_folder(dir_ / "missing"), std::nullopt);
  stdfs::create_directory(dir_ / "go.mod");  // a folder counts like a file
  EXPECT_EQ(test_command_for_folder(dir_), "go test ./...");
  EXPECT_EQ(test_command_for_folder("relative"), std::nullopt);

  const stdfs::path many = dir_ / "many";
  stdfs::create_directory(many);
  // None of the names f0 to f1999 matches a rule, so a command found in this folder can only come
  // from the Makefile added later.
  for (int i = 0; i < 2000; ++i) fs::test::spit(many / ("f" + std::to_string(i)), "");
  std::size_t seen = 0;
  // The listing order decides which entries are the first 2000: the marker
  // is found only when it is among them.
  for (const auto& e : stdfs::directory_iterator(many)) {
    (void)e;
    ++seen;
  }
  fs::test::spit(many / "Makefile", "");
  // Counts the entries listed before the Makefile. With 2001 entries it can be 0 to 2000, and only
  // 2000, the very last place, puts the marker past the limit. This relies on the folder being
  // listed in the same order both times.
  std::size_t position = 0;
  for (const auto& e : stdfs::directory_iterator(many)) {
    if (e.path().filename() == "Makefile") break;
    ++position;
  }
  EXPECT_EQ(seen, 2000u);
  EXPECT_EQ(test_command_for_folder(many).has_value(), position < 2000);
}

}  // namespace
}  // namespace brisklane::agents
