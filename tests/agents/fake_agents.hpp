/*
 * Gives tests a self-deleting folder and helpers that fill it with shell scripts. Both installers
 * create the folder, write the script and only then set its mode, because a file made through
 * ofstream gets no execute bit. The returned path is the one a search is expected to find.
 */
#pragma once
// Temporary folders holding the fake agent script under the tools' names,
// and decoys that leave a mark when anything runs them.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace brisklane::agents::testing {

class TempFolder {
 public:
  TempFolder() {
    std::string tmpl =
        (std::filesystem::temp_directory_path() / "brisklane-agents-XXXXXX").string();
    // mkdtemp replaces the X's in place, so tmpl then holds the real name. canonical resolves
    // links in the temporary path, so it compares equal to resolved paths.
    if (::mkdtemp(tmpl.data())) path_ = std::filesystem::canonical(tmpl);
  }
  ~TempFolder() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
  }
  // A copy would remove the same folder a second time.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline void write_text(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::create_directories(file.parent_path());
  // The temporary stream is closed at the end of this statement, so the text can be read or run
  // right after the call.
  std::ofstream(file, std::ios::binary) << text;
}

inline std::string read_text(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  // A file that cannot be opened reads as an empty string.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The fake agent as `folder/name`, executable.
inline std::filesystem::path install_fake_agent(const std::filesystem::path& folder,
                                                const std::string& name) {
  std::filesystem::create_directories(folder);
  const std::filesystem::path target = folder / name;
  write_text(target, read_text(FAKE_AGENT_SCRIPT));
  ::chmod(target.c_str(), 0755);
  return target;
}

// A program that, if it is ever run, creates `mark`.
inline std::filesystem::path install_decoy(const std::filesystem::path& folder,
                                           const std::string& name,
                                           const std::filesystem::path& mark,
                                           bool executable = true) {
  std::filesystem::create_directories(folder);
  const std::filesystem::path target = folder / name;
  write_text(target, "#!/bin/sh\ntouch '" + mark.string() + "'\necho decoy 6.6.6\n");
  ::chmod(target.c_str(), executable ? 0755 : 0644);
  return target;
}

}  // namespace brisklane::agents::testing
