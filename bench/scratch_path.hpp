#pragma once
// A temporary file or folder a benchmark makes once per process. It is owned
// by a function-local static whose destructor removes it at exit: the cleanup
// is part of the object it uses, so it can never run after that object is
// gone (as an exit handler registered while the static is still being made
// does, since it runs after the static's destructor).

#include <stdlib.h>  // mkdtemp

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace brisklane::bench {

class ScratchPath {
 public:
  // `owned` false: a path of the user's own, used and left alone.
  explicit ScratchPath(std::filesystem::path path, bool owned = true)
      : path_(std::move(path)), owned_(owned) {}
  ScratchPath(const ScratchPath&) = delete;
  ScratchPath& operator=(const ScratchPath&) = delete;
  ~ScratchPath() {
    if (!owned_) return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  bool owned_;
};

// A new, empty folder `<prefix>-XXXXXX` in the temporary folder.
inline std::filesystem::path make_scratch_folder(std::string_view prefix) {
  std::string tmpl =
      (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
  if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
  return tmpl;
}

}  // namespace brisklane::bench
