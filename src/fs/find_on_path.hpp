#pragma once
// Looking a program up on PATH the way a child process start needs it.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace brisklane::fs {

// The executable that `name` resolves to through PATH: an absolute name stands
// for itself; otherwise each absolute PATH folder is tried in order. Empty and
// relative entries are passed over, since they would search whatever folder
// the process happens to be in. The answer is a regular file (links followed)
// that may be executed.
std::optional<std::filesystem::path> find_on_path(std::string_view name);
std::optional<std::filesystem::path> find_on_path(std::string_view name,
                                                  const std::optional<std::string>& path_var);

}  // namespace brisklane::fs
