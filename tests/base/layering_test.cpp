// Each module includes only the modules below it. This reads the source tree
// and names every include that crosses the line, so the layering holds by a
// test rather than by care.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace brisklane::base {
namespace {

namespace stdfs = std::filesystem;

// Which modules each module may include, itself aside. A new module needs a
// row here before its first file builds green.
const std::map<std::string, std::set<std::string>>& allowed() {
  static const std::map<std::string, std::set<std::string>> table = {
      {"base", {}},
      {"log", {"base"}},
      {"fs", {"base"}},
      {"settings", {"base", "fs"}},
      {"vt", {"base"}},
      {"system", {"base", "log", "fs"}},
      {"pty", {"base", "log", "system"}},
      {"terminal", {"base", "vt", "pty", "log", "fs"}},
      {"ui", {"base", "log"}},
      {"git", {"base", "log", "fs", "system", "settings"}},
      {"explorer", {"base", "log", "fs", "system", "settings"}},
      {"viewer", {"base", "log", "fs", "system", "settings"}},
      {"docker", {"base", "log", "fs", "system", "settings"}},
      {"prompts", {"base", "log", "fs", "system", "settings"}},
      {"agents", {"base", "log", "fs", "system", "settings", "git"}},
      {"app", {"*"}},
  };
  return table;
}

// Only these modules may see the window system and the interface toolkit.
const std::set<std::string> kMayUseToolkit = {"ui", "app"};

struct Finding {
  std::string where;  // file:line
  std::string what;
};

bool is_source(const stdfs::path& p) {
  const std::string ext = p.extension().string();
  return ext == ".hpp" || ext == ".cpp" || ext == ".inc" || ext == ".h" || ext == ".in";
}

// Every crossing in `src_root`, by the table.
std::vector<Finding> check_tree(const stdfs::path& src_root) {
  static const std::regex project_include(R"(^\s*#\s*include\s*"([A-Za-z0-9_]+)/)");
  static const std::regex toolkit_include(
      R"(^\s*#\s*include\s*[<"]((SDL|imgui)[^>"]*|[^>"]*/(SDL|imgui)[^>"/]*\.h)[>"])");
  std::vector<Finding> found;
  for (const auto& dir : stdfs::directory_iterator(src_root)) {
    if (!dir.is_directory()) continue;
    const std::string module = dir.path().filename().string();
    const auto row = allowed().find(module);
    if (row == allowed().end()) {
      found.push_back({dir.path().string(), "module '" + module + "' has no row in the table"});
      continue;
    }
    const bool any = row->second.count("*") != 0;
    for (const auto& entry : stdfs::recursive_directory_iterator(dir.path())) {
      if (!entry.is_regular_file() || !is_source(entry.path())) continue;
      std::ifstream in(entry.path());
      std::string line;
      for (int number = 1; std::getline(in, line); ++number) {
        const std::string where = stdfs::relative(entry.path(), src_root.parent_path()).string() +
                                  ":" + std::to_string(number);
        std::smatch m;
        if (std::regex_search(line, m, project_include)) {
          const std::string target = m[1].str();
          if (!any && target != module && allowed().count(target) != 0 &&
              row->second.count(target) == 0) {
            found.push_back({where, module + " may not include " + target + ": " + line});
          }
        }
        if (kMayUseToolkit.count(module) == 0 && std::regex_search(line, m, toolkit_include)) {
          found.push_back({where, module + " may not include the toolkit: " + line});
        }
      }
    }
  }
  return found;
}

// Inside the application, a slice (a folder of src/app) includes the spine
// (the files directly in src/app), the shared style kit and itself; never
// another slice.
const std::set<std::string> kSharedAppFolders = {"style"};

std::vector<Finding> check_slices(const stdfs::path& src_root) {
  static const std::regex app_include(R"(^\s*#\s*include\s*"app/([A-Za-z0-9_]+)/)");
  std::vector<Finding> found;
  const stdfs::path app = src_root / "app";
  if (!stdfs::is_directory(app)) return found;
  for (const auto& dir : stdfs::directory_iterator(app)) {
    if (!dir.is_directory()) continue;
    const std::string slice = dir.path().filename().string();
    for (const auto& entry : stdfs::recursive_directory_iterator(dir.path())) {
      if (!entry.is_regular_file() || !is_source(entry.path())) continue;
      std::ifstream in(entry.path());
      std::string line;
      for (int number = 1; std::getline(in, line); ++number) {
        std::smatch m;
        if (!std::regex_search(line, m, app_include)) continue;
        const std::string target = m[1].str();
        if (target == slice || kSharedAppFolders.count(target) != 0) continue;
        found.push_back({stdfs::relative(entry.path(), src_root.parent_path()).string() + ":" +
                             std::to_string(number),
                         "slice " + slice + " may not include slice " + target + ": " + line});
      }
    }
  }
  return found;
}

TEST(Layering, EveryModuleIncludesOnlyWhatItMay) {
  const stdfs::path src = stdfs::path(BRISKLANE_SOURCE_DIR) / "src";
  ASSERT_TRUE(stdfs::is_directory(src)) << src;
  for (const Finding& f : check_tree(src)) ADD_FAILURE() << f.where << ": " << f.what;
}

TEST(Layering, NoSliceOfTheApplicationIncludesAnother) {
  const stdfs::path src = stdfs::path(BRISKLANE_SOURCE_DIR) / "src";
  for (const Finding& f : check_slices(src)) ADD_FAILURE() << f.where << ": " << f.what;
}

// The check itself: a tree with one crossing of each kind is caught, and the
// allowed includes are not.
TEST(Layering, TheCheckFindsEachKindOfCrossing) {
  const stdfs::path root =
      stdfs::temp_directory_path() /
      ("brisklane-layering-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  stdfs::remove_all(root);
  const auto write = [&](const std::string& rel, const std::string& text) {
    stdfs::create_directories((root / "src" / rel).parent_path());
    std::ofstream(root / "src" / rel) << text;
  };
  write("vt/parser.cpp", "#include \"vt/parser.hpp\"\n#include \"base/utf8.hpp\"\n");
  write("vt/deep/grid.hpp", "#include <vector>\n  #  include \"app/app.hpp\"\n");
  write("ui/window.cpp", "#include <SDL.h>\n#include \"log/log.hpp\"\n#include \"app/app.hpp\"\n");
  write("terminal/session.cpp", "#include \"vt/terminal.hpp\"\n#include <imgui.h>\n");
  write("log/sink.inc", "#include \"fs/file_io.hpp\"\n");
  write("app/main.cpp", "#include \"terminal/session.hpp\"\n#include <SDL.h>\n");
  write("newthing/a.cpp", "\n");
  write("app/git/panel.cpp",
        "#include \"app/app.hpp\"\n#include \"app/git/state.hpp\"\n#include "
        "\"app/style/theme.hpp\"\n#include \"app/panes/state.hpp\"\n");

  std::set<std::string> where;
  for (const Finding& f : check_tree(root / "src")) where.insert(f.where);
  for (const Finding& f : check_slices(root / "src")) where.insert(f.where);
  stdfs::remove_all(root);
  EXPECT_EQ(where, (std::set<std::string>{
                       "src/vt/deep/grid.hpp:2",
                       "src/ui/window.cpp:3",
                       "src/terminal/session.cpp:2",
                       "src/log/sink.inc:1",
                       (root / "src" / "newthing").string(),
                       "src/app/git/panel.cpp:4",
                   }));
}

}  // namespace
}  // namespace brisklane::base
