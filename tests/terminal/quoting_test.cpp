/*
 * Checks how paths are turned into text that can be typed at a shell prompt, and how Windows drive
 * paths are taken apart. Two tests run tables of inputs against exact expected results, one row at
 * a time and with the input in the failure message. The last test passes quoted names to a real
 * /bin/sh and compares what the shell prints with the original name, so it tests the quoting rules
 * against a shell rather than against expected strings.
 */
#include "terminal/quoting.hpp"

#include <stdlib.h>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>

#include "child_output.hpp"

namespace brisklane::terminal {
namespace {

struct QuoteCase {
  ProgramKind kind;
  std::string path;
  std::string typed;
};

TEST(QuotePathForShell, TypesEachKindsOwnForm) {
  // A quote inside a quoted path is handled by each shell's own rule. PowerShell doubles it, curly
  // quotes included, fish puts a backslash before it, and the POSIX form closes the string, adds
  // \' and reopens it, so it's becomes 'it'\''s'. Fish also doubles backslashes. An empty path
  // still yields a pair of quotes, because otherwise the argument would vanish.
  const QuoteCase cases[] = {
      {ProgramKind::PowerShell, "C:\\work\\a.txt", "C:\\work\\a.txt"},
      {ProgramKind::PowerShell, "C:\\My Files\\a.txt", "'C:\\My Files\\a.txt'"},
      {ProgramKind::PowerShell, "C:\\x\\O'Brien.txt", "'C:\\x\\O''Brien.txt'"},
      {ProgramKind::PowerShell, "C:\\x\\it\u2019s", "'C:\\x\\it\u2019\u2019s'"},
      {ProgramKind::PowerShell, "C:\\x\\\u2018\u201a\u201b",
       "'C:\\x\\\u2018\u2018\u201a\u201a\u201b\u201b'"},
      {ProgramKind::PowerShell, "", "''"},
      {ProgramKind::PowerShell, "C:\\a;date", "'C:\\a;date'"},
      {ProgramKind::Cmd, "C:\\My Files\\a&b.txt", "\"C:\\My Files\\a&b.txt\""},
      {ProgramKind::Cmd, "C:\\work\\a.txt", "C:\\work\\a.txt"},
      {ProgramKind::Cmd, "", "\"\""},
      {ProgramKind::Cmd, "C:\\a;b", "\"C:\\a;b\""},
      {ProgramKind::GitBash, "C:\\Users\\me\\My Files", "'/c/Users/me/My Files'"},
      {ProgramKind::GitBash, "D:\\x", "/d/x"},
      {ProgramKind::GitBash, "C:\\", "/c/"},
      {ProgramKind::GitBash, "\\\\server\\share\\f", "//server/share/f"},
      {ProgramKind::GitBash, "\\\\?\\C:\\work", "/c/work"},
      {ProgramKind::GitBash, "\\\\?\\UNC\\server\\share", "//server/share"},
      {ProgramKind::GitBash, "", "''"},
      {ProgramKind::Wsl, "C:\\Users\\me", "/mnt/c/Users/me"},
      {ProgramKind::Wsl, "C:", "/mnt/c"},
      {ProgramKind::Wsl, "C:dir", "C:dir"},
      {ProgramKind::Wsl, "\\\\server\\share", "'\\\\server\\share'"},
      {ProgramKind::Wsl, "", "''"},
      {ProgramKind::Fish, "C:\\work\\a.txt", "'C:\\\\work\\\\a.txt'"},
      {ProgramKind::Fish, "/home/me/it's here.txt", "'/home/me/it\\'s here.txt'"},
      {ProgramKind::Fish, "/home/me/a.txt", "/home/me/a.txt"},
      {ProgramKind::Fish, "/tmp/a;date", "'/tmp/a;date'"},
      {ProgramKind::Fish, "", "''"},
      {ProgramKind::Remote, "C:\\x", "'C:\\x'"},
      {ProgramKind::Remote, "", "''"},
      {ProgramKind::Other, "/home/me/notes.md", "/home/me/notes.md"},
      {ProgramKind::Other, "/home/me/My Files", "'/home/me/My Files'"},
      {ProgramKind::Other, "/home/me/it's here.txt", "'/home/me/it'\\''s here.txt'"},
      {ProgramKind::Other, "/tmp/a;date", "'/tmp/a;date'"},
      {ProgramKind::Other, "/tmp/$(date)`x`", "'/tmp/$(date)`x`'"},
      {ProgramKind::Other, "/tmp/~user", "'/tmp/~user'"},
      {ProgramKind::Other, "/tmp/caf\u00e9", "'/tmp/caf\u00e9'"},
      {ProgramKind::Other, "", "''"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(quote_path_for_shell(c.kind, c.path), c.typed)
        << "kind " << static_cast<int>(c.kind) << " path " << c.path;
  }
}

TEST(SplitDrivePath, AcceptsOnlyRootedDrivePaths) {
  using Split = std::optional<std::pair<char, std::string>>;
  struct Case {
    const char* text;
    Split expected;
  };
  const Case cases[] = {
      {"C:\\Users\\me", Split({'c', "Users/me"})},
      {"d:/x/y", Split({'d', "x/y"})},
      {"C:", Split({'c', ""})},
      {"C:\\", Split({'c', ""})},
      {"C:\\\\/Users\\", Split({'c', "Users/"})},
      {"C:dir", std::nullopt},
      {"1:\\x", std::nullopt},
      {"\\\\server\\share", std::nullopt},
      {"/home/x", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(split_drive_path(c.text), c.expected) << c.text;
}

// What a POSIX shell reads back from the typed text must be the original path, and
// nothing in it may run.
TEST(QuotePosix, RealShellReadsBackTheSamePath) {
  // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
  // pointer to a literal.
  char dir[] = "/tmp/bk-quote-XXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  const std::array<std::string, 8> names = {"a;date",           "it's here.txt", "two  spaces",
                                            "$(touch pwned)",   "`touch pwned`", "a|b&c>pwned",
                                            "plain-name_1.txt", "x\\'y\"z"};
  for (const auto& name : names) {
    // The cd comes first so that a command escaping the quotes would leave its file in the
    // temporary folder. printf '%s' adds no newline, which lets the output be compared exactly.
    const std::string script = std::string("cd ") + dir + " && printf '%s' " + quote_posix(name);
    const auto result = testing::child_output({"/bin/sh", "-c", script});
    EXPECT_EQ(result.out, name);
    EXPECT_EQ(result.status, 0);
  }
  // Matching output alone doesn't show that nothing ran, so a leftover "pwned" file is looked for
  // as well. This has to happen before the folder is removed.
  EXPECT_TRUE(std::filesystem::is_empty(dir));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace brisklane::terminal
