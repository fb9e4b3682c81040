/*
 * Splits paths into components and compares the lists, so equality and prefix tests both rest on
 * what path_components keeps or drops.
 */
#include "fs/path_equal.hpp"

#include <algorithm>
#include <string_view>

namespace brisklane::fs {

std::vector<std::string> path_components(const std::filesystem::path& p) {
  const std::string& s = p.native();
  std::vector<std::string> out;
  std::size_t i = 0;
  if (!s.empty() && s[0] == '/') {
    out.emplace_back("/");
    i = 1;
  }
  while (i < s.size()) {
    std::size_t j = s.find('/', i);
    if (j == std::string::npos) j = s.size();
    std::string_view name(s.data() + i, j - i);
    // For `/a//b/.` the names found are `a`, an empty one, `b` and `.`, which leaves `/`, `a`,
    // `b`.
    if (!name.empty() && name != ".") out.emplace_back(name);
    i = j + 1;
  }
  return out;
}

bool paths_equal(const std::filesystem::path& a, const std::filesystem::path& b) {
  return path_components(a) == path_components(b);
}

bool path_starts_with(const std::filesystem::path& p, const std::filesystem::path& prefix) {
  const auto pc = path_components(p);
  const auto fc = path_components(prefix);
  // The size test keeps std::equal from running past the end of `pc`. Whole names are compared, so
  // `/ab` does not start with `/a`.
  return fc.size() <= pc.size() && std::equal(fc.begin(), fc.end(), pc.begin());
}

}  // namespace brisklane::fs
