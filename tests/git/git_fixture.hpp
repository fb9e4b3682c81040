#pragma once
// Real git in temporary repositories: every test process gets its own HOME
// with a small global configuration, and no system configuration.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "../fs/temp_dir.hpp"
#include "git/runner.hpp"

namespace brisklane::git::test {

namespace stdfs = std::filesystem;

// Runs git in `folder` and expects success; gives its standard output.
inline std::string git_ok(const stdfs::path& folder, std::vector<std::string> args) {
  auto run = run_git(folder, args, std::chrono::seconds(30));
  EXPECT_TRUE(run.ok()) << run.error();
  if (!run.ok()) return {};
  EXPECT_EQ(run.value().code, 0) << args.front() << ": " << run.value().stderr;
  return run.value().stdout;
}

// A folder for the test with an empty repository `repo_` in it.
class RepoTest : public fs::test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    repo_ = dir_ / "repo";
    stdfs::create_directories(repo_);
    git({"init", "-q"});
  }

  std::string git(std::vector<std::string> args) { return git_ok(repo_, std::move(args)); }
  std::string git_in(const stdfs::path& folder, std::vector<std::string> args) {
    return git_ok(folder, std::move(args));
  }

  void write(const std::string& rel, const std::string& text, const stdfs::path& base = {}) {
    const auto path = (base.empty() ? repo_ : base) / rel;
    stdfs::create_directories(path.parent_path());
    fs::test::spit(path, text);
  }

  void write_script(const stdfs::path& path, const std::string& body) {
    stdfs::create_directories(path.parent_path());
    fs::test::spit(path, "#!/bin/sh\n" + body + "\n");
    ::chmod(path.c_str(), 0755);
  }

  void commit_all(const std::string& message, const stdfs::path& folder = {}) {
    const auto at = folder.empty() ? repo_ : folder;
    git_in(at, {"add", "-A"});
    git_in(at, {"commit", "-q", "--allow-empty", "-m", message});
  }

  stdfs::path repo_;
};

}  // namespace brisklane::git::test
