/*
 * Tests how a session of tabs, split panes and viewer files is turned into TOML, read back, and
 * kept on disk. The text tests feed strings to the parser and compare whole sessions, so they pin
 * both what is repaired, such as a ratio out of range, and what is dropped, such as a malformed
 * tab. The file tests work in a temporary folder and cover moving an unusable file aside, refusing
 * odd files, and replacing the old file in one step even when writers are killed. The sample
 * session is the common input for round trips and file writes.
 */
#include "settings/session.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "../fs/temp_dir.hpp"
#include "hostile_files.hpp"
#include "settings/settings.hpp"

namespace brisklane::settings {
namespace {

namespace stdfs = std::filesystem;

using fs::test::slurp;
using fs::test::spit;

class SessionFiles : public fs::test::TempDirTest {
 protected:
  // Lists files whose names begin with "session.toml." and so go beyond the session file's own
  // name. The final dot keeps session.toml itself out of the list.
  std::vector<std::string> leftovers() const {
    std::vector<std::string> names;
    for (const auto& e : stdfs::directory_iterator(dir_)) {
      std::string n = e.path().filename().string();
      if (n.rfind("session.toml.", 0) == 0) names.push_back(n);
    }
    return names;
  }
};

constexpr std::string_view kHeader =
    "# Brisklane session: written automatically, read at startup when\n"
    "# [workspace] restore_session = true. Safe to delete.\n\n";

LayoutNode pane(const char* shell, std::optional<stdfs::path> cwd = {}) {
  return LayoutNode::pane(shell, std::move(cwd));
}

// Mixes a nested split, a pane without a folder, a path with a space and a nonzero active tab, so
// a field lost in writing or reading shows up as an inequality. The ratio 0.3f has no exact binary
// form, which tests the number formatting too.
SavedSession sample() {
  SavedSession s;
  s.tabs.push_back(LayoutNode::split(
      true, 0.3f, pane("Bash", "/home/me/src"),
      LayoutNode::split(false, 0.5f, pane("Zsh"), pane("PowerShell 7", "/tmp/a b"))));
  s.tabs.push_back(pane("Fish", "/"));
  s.viewer_files = {"/home/me/notes.md", "/etc/hosts"};
  s.active = 1;
  s.prompt_studio_docked = true;
  return s;
}

// Layout array text of one tab with `n` panes under a right-leaning chain of splits.
std::string chain_layout(int n) {
  // The layout is a flat list in which a split comes before its two sides. For n = 3 it reads
  // split, pane, split, pane, pane: n - 1 splits and n panes.
  std::string out = "[[tab]]\nlayout = [";
  for (int i = 0; i + 1 < n; ++i) out += "{ split = \"right\" }, { shell = \"sh\" }, ";
  out += "{ shell = \"sh\" }]\n";
  return out;
}

TEST(SessionPath, NextToTheSettings) {
  EXPECT_EQ(session_path("/home/a/.config/Brisklane/settings.toml"),
            stdfs::path("/home/a/.config/Brisklane/session.toml"));
  EXPECT_EQ(session_path("/x/my.conf"), stdfs::path("/x/session.toml"));
  // A bare file name has no folder part, so there is no place to put the session file.
  EXPECT_EQ(session_path("settings.toml"), std::nullopt);
}

TEST(SessionText, HeaderAndRoundTrip) {
  EXPECT_EQ(kHeader.size(), 120u);
  const SavedSession s = sample();
  const std::string text = session_text(s);
  EXPECT_EQ(text.rfind(kHeader, 0), 0u);
  // This is 0.3f widened to double. Writing that many digits lets the reader narrow it back to the
  // same float, which the exact comparison below relies on.
  EXPECT_NE(text.find("0.30000001192092896"), std::string::npos) << text;
  EXPECT_EQ(parse_session(text), s);
}

TEST(SessionText, EmptySession) {
  const std::string text = session_text(SavedSession{});
  // The empty array is written out on purpose. It lets the restore code tell a session saved with
  // no tabs from a file in which no tab could be used.
  EXPECT_NE(text.find("tab = []"), std::string::npos) << text;
  EXPECT_EQ(text.find("viewer_files"), std::string::npos);
  EXPECT_EQ(text.find("prompt_studio"), std::string::npos);
  EXPECT_EQ(parse_session(text), SavedSession{});
}

TEST(SessionText, OddTextStaysValid) {
  SavedSession s;
  s.tabs.push_back(pane("we'ird \"name\"\twith\ncontrol", "/tmp/bad\xFFname/'q'"));
  const SavedSession back = parse_session(session_text(s));
  ASSERT_EQ(back.tabs.size(), 1u);
  EXPECT_EQ(back.tabs[0].as_pane()->shell, "we'ird \"name\"\twith\ncontrol");
  // The byte FF is not valid UTF-8 and is written as the replacement character U+FFFD, so this
  // path does not come back as it went in. That is why the fields are compared one by one here.
  EXPECT_EQ(back.tabs[0].as_pane()->cwd, stdfs::path("/tmp/bad\xEF\xBF\xBDname/'q'"));
}

TEST(ParseSession, UnusableTextIsTheEmptySession) {
  // The last text is valid TOML with values of the wrong kind; it must give the same result as
  // text that does not parse.
  for (std::string text : {std::string(), std::string(kHeader), std::string("not = [toml"),
                           std::string("tab = 5\nactive = \"x\"")}) {
    EXPECT_EQ(parse_session(text), SavedSession{}) << text;
  }
}

TEST(ParseSession, AcceptsInlineTables) {
  auto s = parse_session(R"(active = 0
[[tab]]
layout = [{ split = "right", ratio = 0.5 }, { shell = "Bash", cwd = '/work' }, { shell = "sh" }]
)");
  ASSERT_EQ(s.tabs.size(), 1u);
  EXPECT_EQ(s.tabs[0], LayoutNode::split(true, 0.5f, pane("Bash", "/work"), pane("sh")));
}

TEST(ParseSession, Ratios) {
  struct Case {
    const char* ratio;  // TOML value text, or empty for none
    float want;
  };
  // Finite numbers are clamped to 0.1 to 0.9, and integers count as numbers. Text, a missing
  // value, nan and inf give 0.5. The value 1e300 must be judged as a double: as a float it would
  // be infinite and end up as 0.5 instead of 0.9.
  const Case cases[] = {{"0.95", 0.9f}, {"0.02", 0.1f},  {"1", 0.9f},
                        {"0", 0.1f},    {"\"x\"", 0.5f}, {"", 0.5f},
                        {"nan", 0.5f},  {"inf", 0.5f},   {"0.3", 0.3f},
                        {"-7", 0.1f},   {"1e300", 0.9f}, {"9223372036854775807", 0.9f}};
  for (const auto& c : cases) {
    std::string split = *c.ratio ? std::string("{ split = \"down\", ratio = ") + c.ratio + " }"
                                 : std::string("{ split = \"down\" }");
    auto s =
        parse_session("[[tab]]\nlayout = [" + split + ", { shell = \"a\" }, { shell = \"b\" }]");
    ASSERT_EQ(s.tabs.size(), 1u) << c.ratio;
    EXPECT_EQ(s.tabs[0].as_split()->ratio, c.want) << c.ratio;
    EXPECT_FALSE(s.tabs[0].as_split()->right);
  }
}

TEST(ParseSession, DroppedTabs) {
  // A tab is dropped whole when its list does not describe exactly one complete tree; the reader
  // does not guess at a missing pane or ignore a spare one.
  const char* bad[] = {
      "[[tab]]\nlayout = [{ split = \"left\" }, { shell = \"a\" }, { shell = \"b\" }]",
      "[[tab]]\nlayout = [{ shell = \"a\" }, { shell = \"b\" }]",      // one too many
      "[[tab]]\nlayout = [{ split = \"right\" }, { shell = \"a\" }]",  // one too few
      "[[tab]]\nlayout = [{ shell = \"   \" }]",                       // blank shell
      "[[tab]]\nlayout = [{ shell = 5 }]",
      "[[tab]]\nlayout = []",
      "[[tab]]\nlayout = [5]",
      "[[tab]]\nlayout = { shell = \"a\" }",
      "[[tab]]\nfoo = 1",
      "tab = [5]",
  };
  for (const char* text : bad) EXPECT_TRUE(parse_session(text).tabs.empty()) << text;
  // A split key of the wrong kind is ignored: the table is a pane.
  auto s = parse_session("[[tab]]\nlayout = [{ split = 1, shell = \" Bash \", cwd = \"   \" }]");
  ASSERT_EQ(s.tabs.size(), 1u);
  // The shell name is trimmed, and a folder of nothing but spaces counts as no folder.
  EXPECT_EQ(s.tabs[0], pane("Bash"));
}

TEST(ParseSession, PaneAndDepthLimits) {
  EXPECT_EQ(parse_session(chain_layout(16)).tabs.size(), 1u);
  EXPECT_EQ(parse_session(chain_layout(17)).tabs.size(), 0u);

  // Sixteen levels of splits below the root are read; seventeen are not.
  auto nested = [](int splits) {
    // Puts all splits first, so each one nests in the first side of the one before. With two
    // splits the list is split, split, a, b, b, which means ((a, b), b). A tree of n splits always
    // has n + 1 panes.
    std::string out = "[[tab]]\nlayout = [";
    for (int i = 0; i < splits; ++i) out += "{ split = \"right\" }, ";
    out += "{ shell = \"a\" }";
    for (int i = 0; i < splits; ++i) out += ", { shell = \"b\" }";
    return out + "]\n";
  };
  // 15 splits use 16 panes, the most a tab may hold.
  EXPECT_EQ(parse_session(nested(15)).tabs.size(), 1u);
  EXPECT_EQ(parse_session(nested(16)).tabs.size(), 0u);  // 17 panes
}

TEST(ParseSession, TabAndFileLimits) {
  std::string text = "viewer_files = [";
  // At i = 3 two unusable entries, a blank and a number, take the place of /f3.
  for (int i = 0; i < 40; ++i) text += i == 3 ? "\"  \", 7, " : "\"/f" + std::to_string(i) + "\", ";
  text += "]\n";
  text += "[[tab]]\nlayout = [{ split = \"up\" }]\n";  // dropped, still counts among the 32
  for (int i = 1; i < 40; ++i)
    text += "[[tab]]\nlayout = [{ shell = \"s" + std::to_string(i) + "\" }]\n";
  auto s = parse_session(text);
  // The reader looks at the first 32 tabs only. The first of them is dropped and s1 to s31 remain.
  EXPECT_EQ(s.tabs.size(), 31u);
  EXPECT_EQ(s.tabs.back().as_pane()->shell, "s31");
  // Unusable viewer entries, unlike dropped tabs, do not use up the limit: /f0 to /f2 and /f4 to
  // /f32 make 3 + 29 = 32.
  ASSERT_EQ(s.viewer_files.size(), 32u);
  EXPECT_EQ(s.viewer_files[2], stdfs::path("/f2"));
  EXPECT_EQ(s.viewer_files[3], stdfs::path("/f4"));
  EXPECT_EQ(s.viewer_files.back(), stdfs::path("/f32"));
}

TEST(ParseSession, ActiveAndStudio) {
  const std::string three =
      "[[tab]]\nlayout = [{ shell = \"a\" }]\n"
      "[[tab]]\nlayout = [{ shell = \"b\" }]\n"
      "[[tab]]\nlayout = [{ shell = \"c\" }]\n";
  // An index past the end becomes the last tab, and a negative one becomes the first. A float is
  // not taken as an index even when it is whole, and without tabs the index is 0.
  EXPECT_EQ(parse_session("active = 7\n" + three).active, 2u);
  EXPECT_EQ(parse_session("active = -1\n" + three).active, 0u);
  EXPECT_EQ(parse_session("active = 1\n" + three).active, 1u);
  EXPECT_EQ(parse_session("active = 1.0\n" + three).active, 0u);
  EXPECT_EQ(parse_session("active = 4\n").active, 0u);
  EXPECT_TRUE(parse_session("prompt_studio = \"docked\"").prompt_studio_docked);
  EXPECT_FALSE(parse_session("prompt_studio = \"Docked\"").prompt_studio_docked);
  EXPECT_FALSE(parse_session("prompt_studio = true").prompt_studio_docked);
}

TEST(ParseSession, NonAsciiOutsideStringsIsNotTOML) {
  // The letter is valid UTF-8 but stands as a bare value, so the whole text is refused and the
  // good tab after it is lost too. Inside a string such letters are fine.
  EXPECT_EQ(parse_session("active = \u03C9\n[[tab]]\nlayout = [{ shell = \"bash\" }]\n"),
            SavedSession{});
  EXPECT_EQ(parse_session("[[tab]]\nlayout = [{ shell = \"b\u00E9sh\" }]\n").tabs.size(), 1u);
}

TEST(ParseSession, DeepKeysAndHeadersGiveTheEmptySession) {
  // Builds a dotted key of 40000 parts, each of which would open one more nested table. It is
  // tried as a key, as a table header and inside an inline table, since each can carry a dotted
  // key.
  std::string deep = "a";
  for (int i = 1; i < 40000; ++i) deep += ".a";
  for (const std::string& text :
       {deep + " = 1\n", "[" + deep + "]\n", "[[tab]]\nlayout = [{ " + deep + " = 1 }]\n"}) {
    EXPECT_EQ(parse_session(text), SavedSession{});
  }
}

// Every shape of a session file that exists but gives nothing is moved aside
// before anything can be saved over it; usable and missing files stay put.
TEST_F(SessionFiles, AnUnusableFileIsKeptAsBad) {
  const stdfs::path path = dir_ / "session.toml";
  const stdfs::path bad = dir_ / "session.toml.bad";
  const std::string good = session_text(sample());
  std::string deep = "a";
  for (int i = 1; i < 40000; ++i) deep += ".a";
  struct Case {
    const char* name;
    std::string text;
    std::string why;  // empty: the file is used as it is
  };
  // Each reason is only the start of the expected message, so details such as the column stay
  // open. The oversized text is a good session plus newlines, so its size alone condemns it. The
  // binary text is split after \x7F because the E that follows would be read as another hex digit,
  // and its length is given because it holds NUL bytes.
  const Case cases[] = {
      {"truncated", good.substr(0, good.size() / 2), "it is not valid TOML"},
      {"a brace missing", "[[tab]]\nlayout = [{ shell = \"Bash\" ]\n",
       "it is not valid TOML (line 2, column "},
      {"over 1 MiB", good + std::string(kFileSizeLimit, '\n'), "it is larger than 1 MiB"},
      {"one byte of bad UTF-8", "[[tab]]\nlayout = [{ shell = \"B\xFFsh\" }]\n",
       "it is not valid UTF-8"},
      {"binary",
       std::string("\x7F"
                   "ELF\x02\x01\x01\0\0\0",
                   10),
       "it is not valid TOML"},
      {"a deep key", deep + " = 1\n",
       "it is not valid TOML: a key or table header with more than 64 parts (line 1)"},
      {"no tab survives", "active = 0\n[[tab]]\nlayout = [{ split = \"left\" }]\n",
       "no tab in it could be used"},
      {"no tab array", "active = 0\n", "no tab in it could be used"},
      {"usable", good, ""},
      {"no tabs on purpose", session_text(SavedSession{}), ""},
  };
  // A kept file already exists before the first case, so moving the new one must replace it.
  spit(bad, "an older kept file");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    spit(path, c.text);
    SessionLoad load = load_session_for_restore(path);
    if (c.why.empty()) {
      EXPECT_FALSE(load.unreadable);
      EXPECT_FALSE(load.kept_as);
      // A usable file stays byte for byte as it was.
      EXPECT_EQ(slurp(path), c.text);
      continue;
    }
    ASSERT_TRUE(load.unreadable);
    EXPECT_EQ(load.unreadable->rfind(c.why, 0), 0u) << *load.unreadable;
    EXPECT_EQ(load.session.tabs.size(), 0u);
    EXPECT_EQ(load.kept_as, bad);
    EXPECT_FALSE(stdfs::exists(path));
    EXPECT_EQ(slurp(bad), c.text);  // the older kept file is replaced
  }
  // A missing file is no failure and nothing is moved, nor is a file where a
  // folder above it should be.
  stdfs::remove(path);
  EXPECT_EQ(load_session_for_restore(path).unreadable, std::nullopt);
  // Here a regular file stands where a folder is needed, so the path cannot exist; that counts as
  // missing.
  EXPECT_EQ(load_session_for_restore(bad / "session.toml").unreadable, std::nullopt);
  EXPECT_TRUE(stdfs::exists(bad));
}

TEST_F(SessionFiles, AFileThatCannotBeReadIsKeptAsBad) {
  const stdfs::path path = dir_ / "session.toml";
  // Root reads any file whatever its mode, so the unreadable file here is a
  // folder in its place, and then a FIFO.
  stdfs::create_directory(path);
  SessionLoad load = load_session_for_restore(path);
  EXPECT_EQ(load.unreadable, "Is a directory");
  EXPECT_TRUE(stdfs::is_directory(dir_ / "session.toml.bad"));
  // A rename cannot put a FIFO over a folder, so the folder kept a moment ago has to go first.
  stdfs::remove(dir_ / "session.toml.bad");

  // A plain open of a FIFO for reading waits for a writer, and there is none here. The load must
  // therefore recognise the file type without blocking.
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  load = load_session_for_restore(path);
  EXPECT_EQ(load.unreadable, "not a regular file");
  EXPECT_EQ(load.kept_as, dir_ / "session.toml.bad");
  EXPECT_FALSE(stdfs::exists(path));

  // Where it cannot be moved to, it stays, and the caller learns why.
  stdfs::create_directory(path);
  stdfs::remove(dir_ / "session.toml.bad");
  // A folder with something in it cannot be replaced by a rename, which makes the move fail. The
  // kept FIFO was removed just before so that a folder could take its name.
  stdfs::create_directories(dir_ / "session.toml.bad" / "full");
  load = load_session_for_restore(path);
  EXPECT_TRUE(load.unreadable);
  EXPECT_FALSE(load.kept_as);
  EXPECT_TRUE(load.keep_error);
  EXPECT_TRUE(stdfs::is_directory(path));
}

TEST_F(SessionFiles, WriteAndRead) {
  // Neither folder exists yet, so the write has to create both.
  const stdfs::path path = dir_ / "new" / "folder" / "session.toml";
  auto st = write_session(path, sample());
  ASSERT_TRUE(st.ok()) << st.error();
  EXPECT_EQ(slurp(path), session_text(sample()));
  EXPECT_EQ(read_session(path), sample());
  EXPECT_EQ(read_session(dir_ / "missing.toml"), SavedSession{});
  // The byte E9 followed by a quote is not valid UTF-8, so the file reads as empty.
  spit(dir_ / "latin1.toml", "[[tab]]\nlayout = [{ shell = \"caf\xE9\" }]\n");
  EXPECT_EQ(read_session(dir_ / "latin1.toml"), SavedSession{});
}

TEST_F(SessionFiles, OnlyRegularFilesUpToTheLimitAreRead) {
  for (const auto& file : test::make_hostile_files(dir_)) {
    SCOPED_TRACE(file.name);
    auto read = test::read_with_deadline<SavedSession>(
        file, [](const stdfs::path& p) { return read_session(p); });
    EXPECT_EQ(read, SavedSession{});
  }
  // A real session padded with comments to the limit still reads.
  std::string text = session_text(sample());
  // Pads to exactly the limit, which shows that the limit itself is still allowed.
  text += std::string(kFileSizeLimit - text.size(), '\n');
  spit(dir_ / "full.toml", text);
  EXPECT_EQ(read_session(dir_ / "full.toml"), sample());
}

TEST_F(SessionFiles, FailedWriteLeavesTheOldFileAndNoTemporary) {
  // A folder in the session file's place: the rename fails.
  stdfs::create_directory(dir_ / "session.toml");
  // The file inside lets the test see that the folder and its contents survive the failed write.
  spit(dir_ / "session.toml" / "keep", "x");
  auto st = write_session(dir_ / "session.toml", sample());
  EXPECT_FALSE(st.ok());
  EXPECT_EQ(st.error().rfind("could not write ", 0), 0u) << st.error();
  // The failed write must also clean up any temporary file it made beside the target.
  EXPECT_TRUE(leftovers().empty());
  EXPECT_EQ(slurp(dir_ / "session.toml" / "keep"), "x");

  // A file where the folder should be.
  spit(dir_ / "plain", "y");
  EXPECT_FALSE(write_session(dir_ / "plain" / "session.toml", sample()).ok());
  EXPECT_EQ(slurp(dir_ / "plain"), "y");
}

// Writers that die at any moment never leave a mixed, partial or empty file.
TEST_F(SessionFiles, KilledConcurrentWritersNeverCorruptTheFile) {
  const stdfs::path path = dir_ / "session.toml";
  constexpr int kWriters = 6;
  std::vector<SavedSession> sessions;
  std::set<std::string> valid;
  // Session 0 is the starting text and 1 to 6 belong to the writers. Each has its own path letter
  // and number, so a file mixed from two of them matches none of the seven valid texts.
  for (int w = 0; w <= kWriters; ++w) {
    SavedSession s;
    // Large enough that a write takes many system calls' worth of time.
    for (int t = 0; t < 32; ++t) {
      s.tabs.push_back(pane("writer", stdfs::path("/w" + std::to_string(w)) /
                                          std::string(2000, static_cast<char>('a' + w))));
    }
    s.active = static_cast<std::size_t>(w);
    valid.insert(session_text(s));
    sessions.push_back(std::move(s));
  }
  // Written before any fork, so even the first read finds a complete file.
  ASSERT_TRUE(write_session(path, sessions[0]));  // the old text

  std::mt19937 rng(12345);
  int checks = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (std::chrono::steady_clock::now() < deadline) {
    std::vector<pid_t> pids;
    for (int w = 1; w <= kWriters; ++w) {
      pid_t pid = ::fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        // The child writes until it is killed and never returns into the test framework. If a
        // write fails it leaves through _exit, which skips the exit handlers inherited from the
        // parent.
        for (;;) {
          if (!write_session(path, sessions[static_cast<std::size_t>(w)])) ::_exit(3);
        }
      }
      pids.push_back(pid);
    }
    for (int r = 0; r < 20; ++r) {
      const std::string now = slurp(path);
      // The last finished rename wins, so any of the seven texts is right, but only as a whole.
      ASSERT_TRUE(valid.count(now) == 1) << "size " << now.size();
      ++checks;
    }
    // A pause of 0 to 2999 microseconds moves the kill to a different point of a write in each
    // round.
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % 3000));
    for (pid_t pid : pids) ::kill(pid, SIGKILL);
    // Every writer is reaped before the next read, so nothing can still change the file then. A
    // writer that ended by itself had a failed write and exits with 3, which is not a signal.
    for (pid_t pid : pids) {
      int status = 0;
      ASSERT_EQ(::waitpid(pid, &status, 0), pid);
      EXPECT_TRUE(WIFSIGNALED(status)) << "writer failed with " << WEXITSTATUS(status);
    }
    const std::string after = slurp(path);
    ASSERT_TRUE(valid.count(after) == 1) << "size " << after.size();
    EXPECT_TRUE(read_session(path).tabs.size() == 32u);
  }
  // Guards against passing without having read the file even once.
  EXPECT_GT(checks, 0);
}

}  // namespace
}  // namespace brisklane::settings
