// One HOME per test process, so the user's and the system's git
// configuration never reach the tests.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Google Test runs SetUp once before the first test and TearDown after the last, so the variables
// are in place before a fixture starts git.
class GitEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "brisklane-home-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    home_ = tmpl;
    ::setenv("HOME", home_.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home_ / ".config").c_str(), 1);
    ::setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
    ::unsetenv("GIT_CONFIG_GLOBAL");
    ::setenv("TZ", "UTC", 1);
    // Commits need the identity, tests switch back to "main" by name, and adding a submodule from
    // a local folder needs the file protocol allowed. The unnamed stream closes at the end of the
    // statement, so git finds the file complete.
    std::ofstream(home_ / ".gitconfig")
        << "[user]\n\tname = Test User\n\temail = test@example.org\n"
           "[init]\n\tdefaultBranch = main\n"
           "[protocol \"file\"]\n\tallow = always\n"
           "[advice]\n\tdetachedHead = false\n";
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(home_, ec);
  }

 private:
  std::filesystem::path home_;
};

// Registration happens during static initialisation, before the tests run. Google Test owns the
// object and deletes it.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new GitEnvironment);

}  // namespace
