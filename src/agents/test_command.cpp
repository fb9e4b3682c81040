/*
 * Turns the names at the top of a folder into one suggested test command. test_command_for_folder
 * checks the path, collects the names as UTF-8 and passes them to detect_test_command, which works
 * from those names and the launcher alone. The rules are a fixed priority list where the first
 * match wins, so the order in which the folder lists its names has no effect.
 */
#include "agents/test_command.hpp"

#include <algorithm>
#include <system_error>

#include "base/ascii.hpp"
#include "base/utf8.hpp"
#include "fs/local_path.hpp"

namespace brisklane::agents {
namespace {

// The size check has to come first: for a name shorter than the suffix the subtraction would wrap
// around.
bool iends_with(std::string_view name, std::string_view suffix) {
  return name.size() >= suffix.size() &&
         base::ascii_iequals(name.substr(name.size() - suffix.size()), suffix);
}

}  // namespace

std::optional<std::string> detect_test_command(const std::vector<std::string>& names,
                                               PythonLauncher python) {
  auto has = [&](std::string_view marker) {
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& n) { return base::ascii_iequals(n, marker); });
  };
  auto ends = [&](std::string_view suffix) {
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& n) { return iends_with(n, suffix); });
  };
  const std::string pytest =
      python == PythonLauncher::Python3 ? "python3 -m pytest" : "python -m pytest";
  if (has("Cargo.toml")) return "cargo test";
  if (has("go.mod")) return "go test ./...";
  if (has("package.json")) {
    // Lock files count only beside package.json, and pnpm wins when both are present.
    if (has("pnpm-lock.yaml")) return "pnpm test";
    if (has("yarn.lock")) return "yarn test";
    return "npm test";
  }
  for (std::string_view m : {"pyproject.toml", "pytest.ini", "setup.py", "setup.cfg", "tox.ini"})
    if (has(m)) return pytest;
  for (std::string_view s : {".sln", ".csproj", ".fsproj"})
    if (ends(s)) return "dotnet test";
  if (has("pom.xml")) return "mvn test";
  if (has("build.gradle") || has("build.gradle.kts")) return "gradle test";
  if (has("mix.exs")) return "mix test";
  // Asked last, so a Makefile beside Cargo.toml still gives `cargo test`.
  if (has("Makefile")) return "make test";
  return std::nullopt;
}

std::optional<std::string> test_command_for_folder(const std::filesystem::path& folder) {
  if (!folder.is_absolute() || !fs::is_local_path(folder)) return std::nullopt;
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  if (ec) return std::nullopt;
  std::vector<std::string> names;
  // A failed increment sets ec and ends the loop; the names gathered until then are still used.
  for (const std::filesystem::directory_iterator end;
       !ec && it != end && names.size() < kTestCommandNames; it.increment(ec))
    names.push_back(base::to_valid_utf8(it->path().filename().native()));
  return detect_test_command(names);
}

}  // namespace brisklane::agents
