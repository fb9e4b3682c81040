/*
 * Writes events through the real logger and reads the resulting files back. install sets the
 * destination for the whole process and reports the one it actually chose, so the fixture has to
 * put stdout back after each test. On that base the tests cover appending, filtering, escaping,
 * concurrent writers and rotation. The state-folder tests also change environment variables, which
 * they save first and restore at the end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../fs/temp_dir.hpp"
#include "log/log.hpp"
#include "log/setup.hpp"

namespace brisklane::log {
namespace {

namespace fs = std::filesystem;

// The logger outlives a single test: without the reset the next one would still be tied to a file
// in a folder already removed.
class Writer : public brisklane::fs::test::TempDirTest {
 protected:
  void TearDown() override {
    install(Config{});  // back to stdout before the file goes
    TempDirTest::TearDown();
  }
  // The tests call this while the log is still installed, so an event has to be in the file by the
  // time its logging call returns. A missing file gives an empty list.
  static std::vector<std::string> lines(const fs::path& p) {
    std::ifstream in(p);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
};

TEST_F(Writer, TwoStartsAppendToOneFile) {
  const fs::path file = dir_ / "brisklane.log";
  Config c;
  c.file = file.string();
  ASSERT_EQ(install(c), Destination::File);
  startup_event("0.2.1");
  info("brisklane::test", "first run {}", 1);
  ASSERT_EQ(install(c), Destination::File);  // a second start reopens and appends
  startup_event("0.2.1");

  const auto got = lines(file);
  // Truncating on the second install would leave one line here, and losing the second start would
  // leave two.
  ASSERT_EQ(got.size(), 3u);
  EXPECT_NE(got[0].find(" INFO brisklane: Brisklane starting — made by the Brisklane developers "
                        "version=0.2.1"),
            std::string::npos)
      << got[0];
  EXPECT_NE(got[1].find("brisklane::test: first run 1"), std::string::npos);
  EXPECT_NE(got[2].find("Brisklane starting"), std::string::npos);
  for (const auto& l : got) EXPECT_EQ(l.find('\x1b'), std::string::npos) << "colour in file";
  // ISO time first, e.g. 2026-01-02T03:04:05.123456Z
  ASSERT_GE(got[0].size(), 27u);
  // Ten characters of date put the T at index 10; the time, the point and six digits fill 11 to
  // 25, so the Z stands at 26.
  EXPECT_EQ(got[0][10], 'T');
  EXPECT_EQ(got[0][26], 'Z');
}

TEST_F(Writer, UnopenableFileFallsBackToStdout) {
  Config c;
  // A named file does not get its parent folder created, so opening it fails and the folder must
  // still be missing afterwards.
  c.file = (dir_ / "missing-folder" / "x.log").string();
  EXPECT_EQ(install(c), Destination::Stdout);
  EXPECT_FALSE(fs::exists(dir_ / "missing-folder"));
  // An empty name counts as no usable file and leads to stdout, like an absent one.
  c.file = "";
  EXPECT_EQ(install(c), Destination::Stdout);
  c.file = std::nullopt;
  EXPECT_EQ(install(c), Destination::Stdout);
}

TEST_F(Writer, FilterAppliesAndControlCharactersAreEscaped) {
  const fs::path file = dir_ / "f.log";
  Config c;
  c.file = file.string();
  // Info lies below the default warn, so the quiet event is dropped, while the directive for
  // chatty also covers its child "sub".
  c.filter = Filter(*parse_directives("warn,brisklane::chatty=debug"));
  install(c);
  info("brisklane::quiet", "dropped");
  debug("brisklane::chatty::sub", "kept");
  // The newline has to come out as a backslash and an n, or one event would look like two in the
  // file. The value is quoted because it contains a blank.
  write(Level::warn, "brisklane::x", "a\nforged line\x1b[31m", {{"path", "has space"}});
  const auto got = lines(file);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_NE(got[0].find("DEBUG brisklane::chatty::sub: kept"), std::string::npos);
  EXPECT_NE(got[1].find(R"(a\nforged line\x1b[31m path="has space")"), std::string::npos) << got[1];
}

// A value cannot end its quotes early, and C1 controls written as UTF-8 are
// escaped like the others; other text, multi-byte included, stays as it is.
TEST_F(Writer, FieldsCannotBeForged) {
  const fs::path file = dir_ / "q.log";
  Config c;
  c.file = file.string();
  install(c);
  write(Level::warn, "brisklane::x",
        "csi \xc2\x9b"
        "31m caf\xc3\xa9 \xe2\x82\xac",
        {{"path", "a\" forged=\"b"}, {"dir", "C:\\x y\\"}, {"plain", "C:\\x"}});
  const auto got = lines(file);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_NE(got[0].find("brisklane::x: csi \\u009b31m caf\xc3\xa9 \xe2\x82\xac "
                        R"(path="a\" forged=\"b" dir="C:\\x y\\" plain=C:\x)"),
            std::string::npos)
      << got[0];
}

TEST_F(Writer, ConcurrentEventsStayWhole) {
  const fs::path file = dir_ / "t.log";
  Config c;
  c.file = file.string();
  install(c);
  // A long payload makes it likely that mixed writes would show, either in the line count or in a
  // line's tail.
  const std::string payload(300, 'x');
  std::vector<std::thread> threads;
  // Each thread gets its own copy of t, because the loop goes on changing it. The payload is
  // shared by reference and stays valid until the joins below.
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) info("brisklane::t", "{} {} {}", t, i, payload);
    });
  for (auto& th : threads) th.join();
  const auto got = lines(file);
  // Eight threads with 200 events each must give exactly 1600 lines.
  ASSERT_EQ(got.size(), 1600u);
  for (const auto& l : got) {
    EXPECT_NE(l.find(" INFO brisklane::t: "), std::string::npos);
    EXPECT_EQ(l.substr(l.size() - payload.size()), payload);
  }
}

}  // namespace
}  // namespace brisklane::log

namespace brisklane::log {
namespace {

TEST(StateLogFile, FollowsTheXdgStateFolder) {
  struct Case {
    const char* state;
    const char* home;
    std::optional<std::string> expected;
  };
  // A state folder that is relative, empty or unset is passed over in favour of .local/state under
  // the home folder, which must be absolute as well. If neither can be used there is no file at
  // all. A closing slash is not doubled.
  const Case cases[] = {
      {"/var/st", "/home/me", "/var/st/Brisklane/brisklane.log"},
      {"/var/st/", "/home/me", "/var/st/Brisklane/brisklane.log"},
      {"relative/st", "/home/me", "/home/me/.local/state/Brisklane/brisklane.log"},
      {"", "/home/me", "/home/me/.local/state/Brisklane/brisklane.log"},
      {nullptr, "/home/me/", "/home/me/.local/state/Brisklane/brisklane.log"},
      {nullptr, nullptr, std::nullopt},
      {nullptr, "home", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(state_log_file(c.state, c.home), c.expected)
        << (c.state ? c.state : "-") << " " << (c.home ? c.home : "-");
}

// A separate suite name on top of the same set-up and tear-down, including the return to stdout.
class StateLog : public Writer {};

// Started without a terminal and without a log file: the log goes to the
// state folder, which is created; a named log file still wins.
TEST_F(StateLog, ADesktopStartLogsToTheStateFolder) {
  // The values are copied into strings before anything is changed, because setenv and unsetenv may
  // invalidate the pointers that getenv returned.
  const char* old_state = std::getenv("XDG_STATE_HOME");
  const std::optional<std::string> saved_state =
      old_state ? std::optional<std::string>(old_state) : std::nullopt;
  const char* old_file = std::getenv("BRISKLANE_LOG_FILE");
  const std::optional<std::string> saved_file =
      old_file ? std::optional<std::string>(old_file) : std::nullopt;
  ::setenv("XDG_STATE_HOME", dir_.c_str(), 1);
  ::unsetenv("BRISKLANE_LOG_FILE");

  // The argument tells whether there is a terminal; with one, no file is chosen even though the
  // state folder is set.
  EXPECT_FALSE(config_from_environment(true).file);
  const Config c = config_from_environment(false);
  const fs::path expected = dir_ / "Brisklane" / "brisklane.log";
  EXPECT_EQ(c.file, expected.string());
  EXPECT_EQ(install(c), Destination::File);
  startup_event("0.2.1");
  EXPECT_EQ(lines(expected).size(), 1u);
  ::setenv("BRISKLANE_LOG_FILE", (dir_ / "named.log").c_str(), 1);
  EXPECT_EQ(config_from_environment(false).file, (dir_ / "named.log").string());

  // A variable that was unset is removed again rather than set to an empty string, since later
  // tests share this environment.
  if (saved_state)
    ::setenv("XDG_STATE_HOME", saved_state->c_str(), 1);
  else
    ::unsetenv("XDG_STATE_HOME");
  if (saved_file)
    ::setenv("BRISKLANE_LOG_FILE", saved_file->c_str(), 1);
  else
    ::unsetenv("BRISKLANE_LOG_FILE");
}

// The file never grows past its limit: it turns into "<file>.1", replacing
// the older one, and a new file goes on; no event is lost or cut.
TEST_F(StateLog, TheFileIsRotatedAtItsLimit) {
  const fs::path file = dir_ / "r.log";
  Config c;
  c.file = file.string();
  // Time, target and message alone take 59 bytes a line, so 100 events exceed 5900 bytes. With at
  // most 2000 per file, that forces at least two rotations, and the second has to replace an
  // existing r.log.1.
  c.rotate_bytes = 2000;
  ASSERT_EQ(install(c), Destination::File);
  for (int i = 0; i < 100; ++i) info("brisklane::test", "event number {:04}", i);
  EXPECT_LE(fs::file_size(file), 2000u);
  EXPECT_LE(fs::file_size(dir_ / "r.log.1"), 2000u);
  const auto now = lines(file);
  const auto older = lines(dir_ / "r.log.1");
  ASSERT_FALSE(now.empty());
  ASSERT_FALSE(older.empty());
  EXPECT_NE(now.back().find("event number 0099"), std::string::npos) << now.back();
  // The older file ends right where the newer begins.
  const auto number = [](const std::string& line) {
    // The number is the last word of the line; stoi reads in base 10, so the leading zeros of
    // "0099" do no harm.
    return std::stoi(line.substr(line.rfind(' ') + 1));
  };
  // If the older file ends with number n, the current one must begin with n + 1; an event dropped
  // or written twice during the switch would break this.
  EXPECT_EQ(number(older.back()) + 1, number(now.front()));
  EXPECT_FALSE(fs::exists(dir_ / "r.log.2"));
}

}  // namespace
}  // namespace brisklane::log
