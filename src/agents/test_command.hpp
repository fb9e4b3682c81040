#pragma once
// The test command a project most likely uses, guessed from the names at
// the top of its folder (build tools' marker files). Nothing is read or run.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace brisklane::agents {

enum class PythonLauncher { Python3, Python };

// The Python rules propose `python3 -m pytest` here: a plain `python` is
// not there on every system, `python3` is (and works inside a venv too).
#ifdef _WIN32
inline constexpr PythonLauncher kPythonLauncher = PythonLauncher::Python;
#else
inline constexpr PythonLauncher kPythonLauncher = PythonLauncher::Python3;
#endif

// Names beyond this many are never looked at.
inline constexpr std::size_t kTestCommandNames = 2000;

std::optional<std::string> detect_test_command(const std::vector<std::string>& names,
                                               PythonLauncher python = kPythonLauncher);

// Lists the folder (one level) and applies the rules; none for a folder that
// is not local, missing or unreadable. Blocking.
std::optional<std::string> test_command_for_folder(const std::filesystem::path& folder);

}  // namespace brisklane::agents
