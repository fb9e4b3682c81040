// Each module includes only the modules below it. This reads the source tree
// and names every include that crosses the line, so the layering holds by a
// test rather than by care.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <string_view>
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

// The file a project include names, as its path under src/ split in parts:
// written from the include root ("viewer/state.hpp") or relative to the
// including file ("../viewer/state.hpp"), which reaches the same file and
// must cross no more lines. Empty for a system include, for a file in the
// including folder, and for a relative path that leaves src/.
std::vector<std::string> included_parts(const std::string& line, const stdfs::path& file,
                                        const stdfs::path& src_root) {
  static const std::regex quoted(R"re(^\s*#\s*include\s*"([^"]+)")re");
  std::smatch m;
  if (!std::regex_search(line, m, quoted)) return {};
  stdfs::path named(m[1].str());
  if (std::find(named.begin(), named.end(), stdfs::path("..")) != named.end() ||
      m[1].str().front() == '.') {
    named = (file.parent_path() / named).lexically_normal().lexically_relative(src_root);
    if (named.empty() || *named.begin() == "..") return {};
  }
  std::vector<std::string> parts;
  for (const auto& part : named) parts.push_back(part.string());
  if (parts.size() < 2) return {};
  return parts;
}

// Every crossing in `src_root`, by the table.
std::vector<Finding> check_tree(const stdfs::path& src_root) {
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
        const std::vector<std::string> parts = included_parts(line, entry.path(), src_root);
        if (!parts.empty()) {
          const std::string& target = parts[0];
          if (!any && target != module && allowed().count(target) != 0 &&
              row->second.count(target) == 0) {
            found.push_back({where, module + " may not include " + target + ": " + line});
          }
        }
        std::smatch m;
        if (kMayUseToolkit.count(module) == 0 && std::regex_search(line, m, toolkit_include)) {
          found.push_back({where, module + " may not include the toolkit: " + line});
        }
      }
    }
  }
  return found;
}

// Inside the application, a slice (a folder of src/app) includes the spine
// (the files directly in src/app), the shared style kit, itself and the one
// header in which another slice says what others may ask of it; nothing else
// of another slice.
const std::set<std::string> kSharedAppFolders = {"style"};
constexpr std::string_view kSliceOperations = "operations.hpp";

std::vector<Finding> check_slices(const stdfs::path& src_root) {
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
        const std::vector<std::string> parts = included_parts(line, entry.path(), src_root);
        // app/<slice>/file: a slice; app/file is the spine.
        if (parts.size() < 3 || parts[0] != "app") continue;
        const std::string& target = parts[1];
        if (target == slice || kSharedAppFolders.count(target) != 0) continue;
        if (parts.size() == 3 && parts[2] == kSliceOperations) continue;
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

// A source tree of a few files in a temporary folder, and where the two
// checks find crossings in it.
class TempTree {
 public:
  TempTree()
      : root_(stdfs::temp_directory_path() /
              ("brisklane-layering-" +
               std::to_string(::testing::UnitTest::GetInstance()->random_seed()))) {
    stdfs::remove_all(root_);
  }
  ~TempTree() { stdfs::remove_all(root_); }
  const stdfs::path& root() const { return root_; }
  void write(const std::string& rel, const std::string& text) const {
    stdfs::create_directories((root_ / "src" / rel).parent_path());
    std::ofstream(root_ / "src" / rel) << text;
  }
  std::set<std::string> crossings() const {
    std::set<std::string> where;
    for (const Finding& f : check_tree(root_ / "src")) where.insert(f.where);
    for (const Finding& f : check_slices(root_ / "src")) where.insert(f.where);
    return where;
  }

 private:
  stdfs::path root_;
};

// The check itself: a tree with one crossing of each kind is caught, and the
// allowed includes are not.
TEST(Layering, TheCheckFindsEachKindOfCrossing) {
  TempTree tree;
  const stdfs::path& root = tree.root();
  const auto write = [&](const std::string& rel, const std::string& text) {
    tree.write(rel, text);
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

  EXPECT_EQ(tree.crossings(), (std::set<std::string>{
                                  "src/vt/deep/grid.hpp:2",
                                  "src/ui/window.cpp:3",
                                  "src/terminal/session.cpp:2",
                                  "src/log/sink.inc:1",
                                  (root / "src" / "newthing").string(),
                                  "src/app/git/panel.cpp:4",
                              }));
}

// A path relative to the including file reaches the same files and is held
// to the same lines: into another slice or a module it may not use is
// caught; into its own slice, the spine, the style kit or a file beside it
// is not.
TEST(Layering, TheCheckFindsCrossingsWrittenAsRelativePaths) {
  TempTree tree;
  tree.write("app/explorer/tree.cpp",
             "#include \"../viewer/state.hpp\"\n"
             "#include \"../explorer/state.hpp\"\n"
             "#include \"./rows.hpp\"\n"
             "#include \"../style/theme.hpp\"\n"
             "#include \"../app.hpp\"\n"
             "#include \"../../terminal/session.hpp\"\n"
             "#include \"sub/../../git/state.hpp\"\n");
  tree.write("vt/screen.cpp",
             "#include \"../app/app.hpp\"\n"
             "#include \"../base/utf8.hpp\"\n"
             "#include \"./row.hpp\"\n"
             "#include \"../../../outside.hpp\"\n");
  tree.write("git/deep/log.cpp", "#include \"../../viewer/state.hpp\"\n#include \"../text.hpp\"\n");
  EXPECT_EQ(tree.crossings(), (std::set<std::string>{
                                  "src/app/explorer/tree.cpp:1",
                                  "src/app/explorer/tree.cpp:7",
                                  "src/vt/screen.cpp:1",
                                  "src/git/deep/log.cpp:1",
                              }));
}

// Another slice's operations header is open to every slice, however it is
// written; another file of that slice, or an operations header deeper in it,
// is not.
TEST(Layering, ASliceMayIncludeOnlyTheOperationsHeaderOfAnother) {
  TempTree tree;
  tree.write("app/palette/rows.cpp",
             "#include \"app/panes/operations.hpp\"\n"
             "#include \"../agents/operations.hpp\"\n"
             "#include \"app/panes/close.hpp\"\n"
             "#include \"app/panes/deep/operations.hpp\"\n");
  EXPECT_EQ(tree.crossings(), (std::set<std::string>{
                                  "src/app/palette/rows.cpp:3",
                                  "src/app/palette/rows.cpp:4",
                              }));
}

}  // namespace
}  // namespace brisklane::base
