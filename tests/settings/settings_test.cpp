/*
 * Checks how settings text turns into a Settings value plus a list of problem messages, where the
 * settings file is looked for, and how the default file is written. Text goes through
 * read_settings, and load_settings does the same job for a file on disk. Two kinds of failure are
 * kept apart: one bad value costs that value alone and leaves load_failed false, while text that
 * cannot be read or parsed sets load_failed and gives plain defaults. The message texts are
 * compared closely, often word for word, so a change of wording in the reader has to be matched
 * here.
 */
#include "settings/settings.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cstdlib>
#include <map>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "../fs/temp_dir.hpp"
#include "hostile_files.hpp"
#include "settings/setting_rows.hpp"

namespace brisklane::settings {
namespace {

namespace stdfs = std::filesystem;

using fs::test::slurp;
using fs::test::spit;

using TempDir = fs::test::TempDirTest;

TEST(ReadSettings, EmptyFileGivesDefaults) {
  auto load = read_settings("");
  EXPECT_EQ(load.settings, Settings{});
  EXPECT_TRUE(load.problems.empty());
  EXPECT_FALSE(load.load_failed);
}

// The default text and the default member values of Settings are two statements of the same thing,
// and this keeps them equal. A default changed in one place alone fails here.
TEST(ReadSettings, DefaultTextReadsAsDefaults) {
  auto load = read_settings(default_settings_text());
  EXPECT_EQ(load.settings, Settings{});
  // The streamed part is evaluated only when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(load.problems.empty()) << load.problems.front();
  EXPECT_FALSE(load.load_failed);
}

// Each value differs from its default or needs some handling on the way in, so a key that was
// silently skipped would show. Blanks around text values are trimmed: "  Zsh " is kept as "Zsh".
TEST(ReadSettings, GoodValues) {
  auto load = read_settings(R"(
[appearance]
theme = "High Contrast"
[terminal]
font_size = 12.5
scrollback = 0
default_shell = "  Zsh "
start_directory = " /home/me/src "
shell_integration = false
[explorer]
visible = true
follow_terminal = false
show_hidden = true
[workspace]
restore_session = false
[keys]
"Ctrl+K" = "command_palette"
"Alt+X" = "none"
"F5" = "restart_shell"
)");
  EXPECT_TRUE(load.problems.empty()) << load.problems.front();
  const Settings& s = load.settings;
  EXPECT_EQ(s.theme, ThemeId::HighContrast);
  // 12.5 has an exact binary form, so comparing the float with == is reliable here.
  EXPECT_EQ(s.font_size, 12.5f);
  EXPECT_EQ(s.scrollback, 0u);
  EXPECT_EQ(s.default_shell, "Zsh");
  EXPECT_EQ(s.start_directory, stdfs::path("/home/me/src"));
  EXPECT_FALSE(s.shell_integration);
  EXPECT_TRUE(s.explorer_visible);
  EXPECT_FALSE(s.follow_terminal);
  EXPECT_TRUE(s.show_hidden);
  EXPECT_FALSE(s.restore_session);
  // Byte order of the chord text; "none" is kept for the key map to read.
  using Pair = std::pair<std::string, std::string>;
  // The file lists Ctrl+K, Alt+X, F5, and the result holds Alt+X, Ctrl+K, F5: bindings come back
  // sorted, not in file order.
  EXPECT_EQ(s.keys,
            (std::vector<Pair>{
                {"Alt+X", "none"}, {"Ctrl+K", "command_palette"}, {"F5", "restart_shell"}}));
}

// One bad value per row: the problem it reports and the value kept.
TEST(ReadSettings, BadValuePerKey) {
  // One row is a whole settings text with at most one expected problem. The predicate looks at the
  // setting the row is about, or at the whole Settings value when nothing may have changed.
  struct Case {
    std::string toml;
    std::string problem;  // empty: no problem expected
    std::function<bool(const Settings&)> holds;
  };
  const std::string using_default = "; using the default";
  // Two outcomes are told apart. A number outside its range is clamped to the nearer end, so
  // font_size 40 gives 32 and 7.5 gives 8, while a value of the wrong type gives the default, so
  // "14" in quotes is refused and 14 comes from the default. inf and nan count as wrong type, not
  // as out of range. Numbers are printed without an exponent: 1e16 appears as 10000000000000000
  // and 1.25e-7 as 0.000000125. Blank text means unset and is no problem. A line break inside a
  // name or value is shown as \n.
  const Case cases[] = {
      {"[terminal]\nfont_size = 40", "terminal.font_size = 40 is outside 8\u201332; using 32",
       [](const Settings& s) { return s.font_size == 32.0f; }},
      {"[terminal]\nfont_size = 40.0", "terminal.font_size = 40 is outside 8\u201332; using 32",
       [](const Settings& s) { return s.font_size == 32.0f; }},
      {"[terminal]\nfont_size = 7.5", "terminal.font_size = 7.5 is outside 8\u201332; using 8",
       [](const Settings& s) { return s.font_size == 8.0f; }},
      {"[terminal]\nfont_size = -3", "terminal.font_size = -3 is outside 8\u201332; using 8",
       [](const Settings& s) { return s.font_size == 8.0f; }},
      {"[terminal]\nfont_size = 32.25", "terminal.font_size = 32.25 is outside 8\u201332; using 32",
       [](const Settings& s) { return s.font_size == 32.0f; }},
      {"[terminal]\nfont_size = 1e16",
       "terminal.font_size = 10000000000000000 is outside 8\u201332; using 32",
       [](const Settings& s) { return s.font_size == 32.0f; }},
      {"[terminal]\nfont_size = -0.0", "terminal.font_size = -0 is outside 8\u201332; using 8",
       [](const Settings& s) { return s.font_size == 8.0f; }},
      {"[terminal]\nfont_size = 1.25e-7",
       "terminal.font_size = 0.000000125 is outside 8\u201332; using 8",
       [](const Settings& s) { return s.font_size == 8.0f; }},
      {"[terminal]\nfont_size = 0.000001",
       "terminal.font_size = 0.000001 is outside 8\u201332; using 8",
       [](const Settings& s) { return s.font_size == 8.0f; }},
      {"[terminal]\nfont_size = 12.5", "", [](const Settings& s) { return s.font_size == 12.5f; }},
      {"[terminal]\nfont_size = 8", "", [](const Settings& s) { return s.font_size == 8.0f; }},
      {"[terminal]\nfont_size = \"14\"",
       "terminal.font_size must be a number (found string)" + using_default,
       [](const Settings& s) { return s.font_size == 14.0f; }},
      {"[terminal]\nfont_size = inf",
       "terminal.font_size must be a number (found float)" + using_default,
       [](const Settings& s) { return s.font_size == 14.0f; }},
      {"[terminal]\nfont_size = nan",
       "terminal.font_size must be a number (found float)" + using_default,
       [](const Settings& s) { return s.font_size == 14.0f; }},
      {"[terminal]\nfont_size = true",
       "terminal.font_size must be a number (found boolean)" + using_default,
       [](const Settings& s) { return s.font_size == 14.0f; }},
      {"[terminal]\nscrollback = -5", "terminal.scrollback = -5 is outside 0\u2013100000; using 0",
       [](const Settings& s) { return s.scrollback == 0; }},
      {"[terminal]\nscrollback = 100001",
       "terminal.scrollback = 100001 is outside 0\u2013100000; using 100000",
       [](const Settings& s) { return s.scrollback == 100000; }},
      {"[terminal]\nscrollback = 100000", "",
       [](const Settings& s) { return s.scrollback == 100000; }},
      {"[terminal]\nscrollback = 5000.0",
       "terminal.scrollback must be a whole number (found float)" + using_default,
       [](const Settings& s) { return s.scrollback == 10000; }},
      {"[terminal]\nscrollback = 1979-05-27",
       "terminal.scrollback must be a whole number (found datetime)" + using_default,
       [](const Settings& s) { return s.scrollback == 10000; }},
      {"[terminal]\ndefault_shell = \"  \"", "",
       [](const Settings& s) { return !s.default_shell; }},
      {"[terminal]\ndefault_shell = 3",
       "terminal.default_shell must be text in quotes (found integer)" + using_default,
       [](const Settings& s) { return !s.default_shell; }},
      {"[terminal]\nstart_directory = []",
       "terminal.start_directory must be text in quotes (found array)" + using_default,
       [](const Settings& s) { return !s.start_directory; }},
      {"[terminal]\nstart_directory = \"\\t\"", "",
       [](const Settings& s) { return !s.start_directory; }},
      {"[terminal]\nshell_integration = \"yes\"",
       "terminal.shell_integration must be true or false (found string)" + using_default,
       [](const Settings& s) { return s.shell_integration; }},
      {"[terminal.shell_integration]",
       "terminal.shell_integration must be true or false (found table)" + using_default,
       [](const Settings& s) { return s.shell_integration; }},
      {"[terminal.extra]\nx = 1", "unknown setting 'terminal.extra' (ignored)",
       [](const Settings& s) { return s == Settings{}; }},
      {"[terminal]\nfontsize = 12", "unknown setting 'terminal.fontsize' (ignored)",
       [](const Settings& s) { return s == Settings{}; }},
      {"[explorer]\nvisible = 1",
       "explorer.visible must be true or false (found integer)" + using_default,
       [](const Settings& s) { return !s.explorer_visible; }},
      {"[explorer]\nfollow_terminal = 0.5",
       "explorer.follow_terminal must be true or false (found float)" + using_default,
       [](const Settings& s) { return s.follow_terminal; }},
      {"[explorer]\nshow_hidden = \"true\"",
       "explorer.show_hidden must be true or false (found string)" + using_default,
       [](const Settings& s) { return !s.show_hidden; }},
      {"[workspace]\nrestore_session = {}",
       "workspace.restore_session must be true or false (found table)" + using_default,
       [](const Settings& s) { return s.restore_session; }},
      {"[appearance]\ntheme = \"Solarized\"",
       "appearance.theme = \"Solarized\" is not a theme; using midnight. Themes: midnight, "
       "graphite, arctic, cyber, high-contrast",
       [](const Settings& s) { return s.theme == ThemeId::Midnight; }},
      {"[appearance]\ntheme = 2",
       "appearance.theme must be text in quotes (found integer)" + using_default,
       [](const Settings& s) { return s.theme == ThemeId::Midnight; }},
      {"[appearance]\ntheme = \"a\\nb\"",
       "appearance.theme = \"a\\nb\" is not a theme; using midnight. Themes: midnight, "
       "graphite, arctic, cyber, high-contrast",
       [](const Settings& s) { return s.theme == ThemeId::Midnight; }},
      {"[keys]\n\"Ctrl+K\" = 5",
       "keys.\"Ctrl+K\" must be a command name in quotes (found integer)" + using_default,
       [](const Settings& s) { return s.keys.empty(); }},
      {"[keys]\n\"Ctrl\\n+K\" = 5",
       "keys.\"Ctrl\\n+K\" must be a command name in quotes (found integer)" + using_default,
       [](const Settings& s) { return s.keys.empty(); }},
      {"theme = \"cyber\"", "unknown setting 'theme' (ignored)",
       [](const Settings& s) { return s.theme == ThemeId::Midnight; }},
      {"terminal = 5", "[terminal] must be a section",
       [](const Settings& s) { return s == Settings{}; }},
      {"[[keys]]", "[keys] must be a section", [](const Settings& s) { return s == Settings{}; }},
  };
  for (const auto& c : cases) {
    // Adds the row's text to the failure output, since the checks below are shared by the whole
    // table.
    SCOPED_TRACE(c.toml);
    auto load = read_settings(c.toml);
    EXPECT_FALSE(load.load_failed);
    if (c.problem.empty()) {
      EXPECT_TRUE(load.problems.empty()) << load.problems.front();
    } else {
      // ASSERT leaves the test at once, which keeps the index below in bounds. The price is that
      // later rows do not run after such a failure.
      ASSERT_EQ(load.problems.size(), 1u);
      EXPECT_EQ(load.problems[0], c.problem);
    }
    EXPECT_TRUE(c.holds(load.settings));
  }
}

// The text has its sections and keys deliberately out of order: zzz, scrollback, font_size, theme.
// The problems must come back as theme, font_size, scrollback, zzz, and good values between the
// bad ones must still take effect.
TEST(ReadSettings, ProblemsComeInKeyOrderAndTheRestStillCounts) {
  auto load = read_settings(R"(
zzz = 1
[terminal]
scrollback = "many"
font_size = 99
shell_integration = false
[appearance]
theme = "Dark"
[explorer]
visible = true
)");
  ASSERT_EQ(load.problems.size(), 4u);
  // rfind with position 0 can only match at the very start, so a result of 0 means "starts with".
  // The same idiom is used for prefixes throughout these tests.
  EXPECT_EQ(load.problems[0].rfind("appearance.theme = \"Dark\"", 0), 0u);
  EXPECT_EQ(load.problems[1].rfind("terminal.font_size = 99", 0), 0u);
  EXPECT_EQ(load.problems[2].rfind("terminal.scrollback must be", 0), 0u);
  EXPECT_EQ(load.problems[3], "unknown setting 'zzz' (ignored)");
  EXPECT_FALSE(load.settings.shell_integration);
  EXPECT_TRUE(load.settings.explorer_visible);
  EXPECT_EQ(load.settings.font_size, 32.0f);
}

// Names and values from the file are echoed in messages, so they can carry line breaks or control
// characters. The escapes here are TOML escapes, which means the reader sees real U+2028, carriage
// return, escape and U+0085 characters after parsing.
TEST(ReadSettings, EveryProblemIsOneLine) {
  auto load = read_settings(
      "[appearance]\ntheme = \"x\\u2028y\\r\\u001b[31m\"\n"
      "[terminal]\nfont_size = 1e300\nscrollback = -9223372036854775808\n"
      "\"odd\\nkey\" = 1\n[keys]\n\"k\\u0085\" = []\n");
  // In order: appearance.theme, the odd name under [keys], then font_size, the name with the line
  // break, and scrollback under [terminal]. That is why the two exact checks below use indexes 2
  // and 4.
  ASSERT_EQ(load.problems.size(), 5u);
  for (const auto& p : load.problems) {
    EXPECT_EQ(p.find_first_of("\n\r\x1b"), std::string::npos) << p;
    EXPECT_EQ(p.find("\u2028"), std::string::npos) << p;
    EXPECT_EQ(p.find("\u0085"), std::string::npos) << p;
  }
  // 1e300 is expected as a 1 and 300 zeros. Printing the exact binary value of the double would
  // give other digits after the first few.
  EXPECT_EQ(load.problems[2],
            "terminal.font_size = 1" + std::string(300, '0') + " is outside 8\u201332; using 32");
  // The smallest 64-bit integer has no positive counterpart, so it also covers code that would
  // negate the value before printing or clamping it.
  EXPECT_EQ(load.problems[4],
            "terminal.scrollback = -9223372036854775808 is outside 0\u2013100000; using 0");
}

// The texts cover an unclosed string, a repeated key, a missing key name, an unclosed header and
// non-ASCII characters outside quotes.
TEST(ReadSettings, SyntaxErrorGivesDefaultsOnOneLine) {
  for (const char* text :
       {"[terminal]\nfont_size = 20\ntheme = \"unclosed\n",
        "[terminal]\nfont_size = 20\nfont_size = 21\n", "= 3", "[a\n\n",
        // Text the TOML library must never see (see text.hpp).
        "[terminal]\nfont_size = \u03C9\n", "[appearance]\ntheme = \u00E9t\u00E9\n"}) {
    auto load = read_settings(text);
    EXPECT_TRUE(load.load_failed) << text;
    // Two of the texts set font_size to 20 before the error. Equality with the defaults shows that
    // nothing read before the error is kept.
    EXPECT_EQ(load.settings, Settings{});
    ASSERT_EQ(load.problems.size(), 1u);
    const std::string& p = load.problems[0];
    EXPECT_EQ(p.rfind("syntax error: ", 0), 0u) << p;
    // A parser message may span lines or contain tabs. These checks require it to be one line with
    // single spaces and no blank at the end, behind a fixed prefix.
    EXPECT_EQ(p.find_first_of("\n\r\t"), std::string::npos) << p;
    EXPECT_EQ(p.find("  "), std::string::npos) << p;
    EXPECT_NE(p.back(), ' ');
  }
}

TEST(ReadSettings, DeepKeysAndHeadersAreASyntaxError) {
  // About 80 KB: one key or header of 40,000 parts, deep enough to overflow
  // the stack of a reader that recurses once per part.
  std::string deep = "a";
  // The string starts with one part and the loop adds 39,999 more, which makes 40,000 parts in
  // 79,999 bytes.
  for (int i = 1; i < 40000; ++i) deep += ".a";
  struct Case {
    std::string text;
    std::size_t line;
  };
  const Case cases[] = {
      {deep + " = 1\n", 1},
      {"[terminal]\nfont_size = 20\n[" + deep + "]\n", 3},
      {"[[" + deep + "]]\nx = 1\n", 1},
      {"[keys]\n\"Ctrl+K\" = { " + deep + " = 1 }\n", 2},
  };
  for (const Case& c : cases) {
    auto load = read_settings(c.text);
    EXPECT_TRUE(load.load_failed);
    EXPECT_EQ(load.settings, Settings{});
    EXPECT_EQ(load.problems,
              (std::vector<std::string>{
                  "syntax error: a key or table header with more than 64 parts (line " +
                  std::to_string(c.line) + ")"}));
  }
  // 64 parts are still read.
  std::string keys = "[keys]\n";
  // 63 quoted parts and the final x make exactly 64, the largest count accepted. The [keys] header
  // is counted on its own and does not add to the key's total.
  for (int i = 0; i < 63; ++i) keys += "\"Ctrl+K\".";
  auto ok = read_settings(keys + "x = 1\n");
  EXPECT_FALSE(ok.load_failed);
  EXPECT_EQ(ok.problems.size(), 1u);  // a table where a command name belongs
}

TEST(ReadSettings, NonAsciiValueIsASyntaxErrorWithItsPlace) {
  auto load = read_settings("[terminal]\nfont_size = \u03C9\n");
  ASSERT_EQ(load.problems.size(), 1u);
  EXPECT_EQ(load.problems[0],
            "syntax error: unexpected character U+03C9 outside a string or comment (line 2, "
            "column 13)");
  // In strings it is ordinary text.
  EXPECT_EQ(
      read_settings("[terminal]\ndefault_shell = \"\u03C9sh\" # \u03C9\n").settings.default_shell,
      "\u03C9sh");
}

// The order of precedence is BRISKLANE_SETTINGS, then XDG_CONFIG_HOME, then .config under HOME. An
// empty variable counts as unset. BRISKLANE_SETTINGS is taken as it stands, even when relative,
// but a relative XDG_CONFIG_HOME is passed over, so "cfg" with HOME=/home/a gives the path under
// /home/a.
TEST(SettingsPath, FromEnvironment) {
  using Env = std::map<std::string, std::string>;
  struct Case {
    Env env;
    // Empty when no variable yields a usable location, for example a relative XDG_CONFIG_HOME with
    // no HOME.
    std::optional<std::string> want;
  };
  const Case cases[] = {
      {{{"BRISKLANE_SETTINGS", "/x/my.toml"}, {"HOME", "/home/a"}}, "/x/my.toml"},
      {{{"BRISKLANE_SETTINGS", "rel.conf"}}, "rel.conf"},
      {{{"BRISKLANE_SETTINGS", ""}, {"HOME", "/home/a"}},
       "/home/a/.config/Brisklane/settings.toml"},
      {{{"XDG_CONFIG_HOME", "/cfg"}, {"HOME", "/home/a"}}, "/cfg/Brisklane/settings.toml"},
      {{{"XDG_CONFIG_HOME", ""}, {"HOME", "/home/a"}}, "/home/a/.config/Brisklane/settings.toml"},
      {{{"XDG_CONFIG_HOME", "cfg"}, {"HOME", "/home/a"}},
       "/home/a/.config/Brisklane/settings.toml"},
      {{{"XDG_CONFIG_HOME", "cfg"}}, std::nullopt},
      {{{"HOME", ""}}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const auto& c : cases) {
    // The lookup is passed in, so the rows need not change the real environment of the test
    // process. It returns nullopt for a missing name and an empty string for a name set to
    // nothing, which keeps those two cases distinct for settings_path.
    auto got = settings_path([&](const char* name) -> std::optional<std::string> {
      auto it = c.env.find(name);
      if (it == c.env.end()) return std::nullopt;
      return it->second;
    });
    // Both sides agree on having a value from here on, so testing got alone is enough before want
    // is dereferenced.
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (got) {
      EXPECT_EQ(got->string(), *c.want);
    }
  }
}

TEST(DefaultText, IsTheCommentedDefaults) {
  std::string_view t = default_settings_text();
  // The size is in bytes, so the ellipsis looked for below counts as three. Any edit to the
  // default text has to update this number as well as the published copy used in the next test.
  EXPECT_EQ(t.size(), 1824u);
  EXPECT_EQ(t.rfind("# Brisklane settings\n#\n", 0), 0u);
  EXPECT_EQ(t.back(), '\n');
  EXPECT_EQ(t.find('\r'), std::string_view::npos);
  EXPECT_NE(t.find("# \"Bash\", \"Zsh\", \"Fish\" or \"PowerShell 7\". Empty = first detected "
                   "shell.\n"),
            std::string_view::npos);
  EXPECT_NE(t.find("(\"Theme: \u2026\")"), std::string_view::npos);
  EXPECT_NE(t.find("# \"Ctrl+Shift+G\" = \"none\"\n"), std::string_view::npos);
}

// The default file is fixed text: the text generated from the settings rows
// must equal it byte for byte.
TEST(DefaultText, IsByteForByteThePublishedFile) {
  // The included file supplies the initializer itself, so it must hold nothing but string
  // literals, with no semicolon and no declaration.
  constexpr std::string_view published =
#include "default_settings_text.inc"
      ;
  EXPECT_EQ(default_settings_text(), published);
}

// Every row is read under its own name: a value of a kind no setting takes
// is one wrong-type problem naming it, and the default stays. A ranged row
// clamps to its range just past either end, and its note states that range.
TEST(SettingRows, EachRowReadsItsOwnKeyAndKeepsItsRange) {
  // New rows are covered without a change here, because names, ranges and notes are taken from the
  // table.
  for (const SettingRow& row : kSettingRows) {
    const std::string name = fmt::format("{}.{}", row.section, row.key);
    SCOPED_TRACE(name);
    const std::string head = fmt::format("[{}]\n{} = ", row.section, row.key);
    // An unquoted date is valid TOML, so the text parses and the problem comes from the type
    // check, not from the syntax.
    auto wrong = read_settings(head + "1979-05-27\n");
    ASSERT_EQ(wrong.problems.size(), 1u);
    EXPECT_EQ(wrong.problems[0].rfind(name + " must be ", 0), 0u) << wrong.problems[0];
    EXPECT_TRUE(wrong.problems[0].ends_with(" (found datetime); using the default"));
    // Comparing the whole value also catches a row that writes to some other row's member.
    EXPECT_EQ(wrong.settings, Settings{});

    // row.field holds one of several pointer-to-member types. Visiting it gives the lambda the
    // real type of the setting, from which it decides at compile time whether the range checks
    // apply.
    std::visit(
        [&](auto member) {
          using T = std::remove_cvref_t<decltype(Settings{}.*member)>;
          // bool is an arithmetic type in C++ but has no range, so it has to be excluded by name.
          // Text and theme settings fail the first condition.
          if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) {
            // Signed 64-bit values let min - 1 become -1 when the minimum is 0. In an unsigned
            // type it would wrap to a huge number and test the wrong end.
            const auto min = static_cast<std::int64_t>(row.range.min);
            const auto max = static_cast<std::int64_t>(row.range.max);
            EXPECT_NE(row.note.find(fmt::format("({} to {})", min, max)), std::string_view::npos);
            // For a range of 8 to 32 this tries 7, which must give 8, and 33, which must give 32.
            for (auto [past, bound] : {std::pair{min - 1, min}, std::pair{max + 1, max}}) {
              auto load = read_settings(head + std::to_string(past) + "\n");
              EXPECT_EQ(load.problems.size(), 1u);
              EXPECT_EQ(load.settings.*member, static_cast<T>(bound));
            }
          }
        },
        row.field);
  }
}

// Gives the tests that touch the disk a suite name of their own. They build their paths from dir_,
// which is inherited.
class SettingsFiles : public TempDir {};

TEST_F(SettingsFiles, DefaultFileIsCreatedOnceAndNeverOverwritten) {
  // The test does not create the folders a and b, so write_default_settings has to make the
  // missing parents.
  const stdfs::path path = dir_ / "a" / "b" / "settings.toml";
  // The second call runs only if the first one failed, and serves to fetch the error text for the
  // message.
  ASSERT_TRUE(write_default_settings(path)) << write_default_settings(path).error();
  EXPECT_EQ(slurp(path), default_settings_text());

  spit(path, "[terminal]\nfont_size = 20\n");
  // An existing file is a success, not an error, and its content stays as the user left it.
  auto again = write_default_settings(path);
  EXPECT_TRUE(again.ok()) << again.error();
  EXPECT_EQ(slurp(path), "[terminal]\nfont_size = 20\n");
}

TEST_F(SettingsFiles, DefaultFileErrors) {
  spit(dir_ / "file", "x");
  // A regular file stands where a folder is needed, so the parent cannot be created. The error is
  // the system's text for ENOTDIR, and the file in the way must survive.
  auto s = write_default_settings(dir_ / "file" / "settings.toml");
  EXPECT_FALSE(s.ok());
  EXPECT_EQ(s.error(), "Not a directory");
  EXPECT_EQ(slurp(dir_ / "file"), "x");
}

// Runs write_default_settings in a child process whose files may not grow
// past 100 bytes, so the write fails part way as on a full disk. Gives the
// child's result: "ok" or the error text.
std::string write_defaults_past_a_file_size_limit(const stdfs::path& path) {
  int fds[2];
  if (::pipe(fds) != 0) return "pipe failed";
  // The limit and the ignored signal apply to a whole process, so they are set in a child and the
  // test process keeps its own. The pipe brings the result back.
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    ::signal(SIGXFSZ, SIG_IGN);
    // Both the soft and the hard limit are 100 bytes, well short of the 1824-byte default text. By
    // default SIGXFSZ would kill the child at the limit. With the signal ignored, the write fails
    // with EFBIG and the error can be reported.
    const rlimit limit{100, 100};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    base::Status st = write_default_settings(path);
    const std::string out = st.ok() ? std::string("ok") : st.error();
    // The file size limit does not apply to a pipe, so the result gets through. The child then
    // ends with _exit, which skips destructors and exit handlers, so it neither cleans up the
    // fixture nor goes on to run further tests.
    [[maybe_unused]] ssize_t n = ::write(fds[1], out.data(), out.size());
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string out;
  char buf[256];
  // Reads until end of file, which arrives only when every write end is closed. The parent must
  // therefore close its own copy first, or this loop would wait forever.
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
    out.append(buf, static_cast<std::size_t>(n));
  ::close(fds[0]);
  // Reaps the child after the pipe is drained. The exit status is not examined: a child that died
  // before writing shows up as an empty result.
  int status = 0;
  ::waitpid(pid, &status, 0);
  return out;
}

TEST_F(SettingsFiles, AFailedDefaultFileLeavesNoFile) {
  const stdfs::path path = dir_ / "settings.toml";
  // This is the system's text for EFBIG, which shows that the write itself failed and not an
  // earlier step.
  EXPECT_EQ(write_defaults_past_a_file_size_limit(path), "File too large");
  EXPECT_TRUE(stdfs::is_empty(dir_));  // neither the file nor a temporary one
  // So the next try writes the whole default text.
  ASSERT_TRUE(write_default_settings(path));
  EXPECT_EQ(slurp(path), default_settings_text());
}

TEST_F(SettingsFiles, Loading) {
  // Missing: defaults in silence.
  auto missing = load_settings(dir_ / "none.toml");
  // A missing file is the normal state before the first run, so it is neither a failure nor a
  // problem. The folder case below shows the contrast: something is there but cannot be read.
  EXPECT_FALSE(missing.load_failed);
  EXPECT_TRUE(missing.problems.empty());

  spit(dir_ / "good.toml", "[terminal]\nfont_size = 40\n");
  auto good = load_settings(dir_ / "good.toml");
  // A clamped value is reported but does not make the load a failure.
  EXPECT_FALSE(good.load_failed);
  EXPECT_EQ(good.settings.font_size, 32.0f);
  ASSERT_EQ(good.problems.size(), 1u);

  // A folder in the file's place.
  stdfs::create_directory(dir_ / "folder.toml");
  auto folder = load_settings(dir_ / "folder.toml");
  EXPECT_TRUE(folder.load_failed);
  ASSERT_EQ(folder.problems.size(), 1u);
  // Only the prefix with the full path is fixed. The reason after it is left open.
  EXPECT_EQ(folder.problems[0].rfind("could not read " + (dir_ / "folder.toml").string() + ": ", 0),
            0u)
      << folder.problems[0];

  // The byte E9 is an accented e in Latin-1, but followed by a quote it is not valid UTF-8. Such a
  // file counts as unreadable, not as a syntax error, even though the byte is inside a string.
  spit(dir_ / "latin1.toml", "[appearance]\ntheme = \"caf\xE9\"\n");
  auto latin1 = load_settings(dir_ / "latin1.toml");
  EXPECT_TRUE(latin1.load_failed);
  ASSERT_EQ(latin1.problems.size(), 1u);
  EXPECT_EQ(latin1.problems[0].rfind("could not read ", 0), 0u);

  spit(dir_ / "broken.toml", "[terminal\n");
  auto broken = load_settings(dir_ / "broken.toml");
  EXPECT_TRUE(broken.load_failed);
  // at(0) throws when the list is empty, which fails the test cleanly without a size check first.
  EXPECT_EQ(broken.problems.at(0).rfind("syntax error: ", 0), 0u);
}

TEST_F(SettingsFiles, OnlyRegularFilesUpToTheLimitAreRead) {
  for (const auto& file : test::make_hostile_files(dir_)) {
    SCOPED_TRACE(file.name);
    auto load = test::read_with_deadline<SettingsLoad>(
        file, [](const stdfs::path& p) { return load_settings(p); });
    // Unlike a missing file, each of these must be reported as a failed load, with defaults in
    // place and one message that names the file.
    EXPECT_TRUE(load.load_failed);
    EXPECT_EQ(load.settings, Settings{});
    ASSERT_EQ(load.problems.size(), 1u);
    EXPECT_EQ(load.problems[0].rfind("could not read " + file.path.string() + ": ", 0), 0u)
        << load.problems[0];
  }
  // Exactly at the limit is still read.
  spit(dir_ / "full.toml", "[terminal]\nfont_size = 20\n" + std::string(kFileSizeLimit - 27, '\n'));
  auto full = load_settings(dir_ / "full.toml");
  EXPECT_FALSE(full.load_failed);
  EXPECT_EQ(full.settings.font_size, 20.0f);
}

// Mixes the kinds of mistake in one file: wrong types, numbers out of range, an unknown theme and
// an unknown key. Each must give exactly one problem, and the one good binding must survive.
TEST_F(SettingsFiles, FileFullOfBadValues) {
  spit(dir_ / "bad.toml", R"(# everything wrong at once
[appearance]
theme = "Dark"
[terminal]
font_size = 99
scrollback = -1
default_shell = 7
start_directory = false
shell_integration = "no"
colour = "red"
[explorer]
visible = "yes"
follow_terminal = 1
show_hidden = 0.0
[workspace]
restore_session = []
[keys]
"Ctrl+K" = 5
"Ctrl+L" = "clear"
)");
  auto load = load_settings(dir_ / "bad.toml");
  // The text is valid TOML, so even a file with twelve bad entries counts as loaded.
  EXPECT_FALSE(load.load_failed);
  // Sections in byte order of their names, keys in byte order inside each.
  std::vector<std::string> sorted_names = {
      "appearance.theme",           "explorer.follow_terminal", "explorer.show_hidden",
      "explorer.visible",           "keys.\"Ctrl+K\"",          "terminal.colour",
      "terminal.default_shell",     "terminal.font_size",       "terminal.scrollback",
      "terminal.shell_integration", "terminal.start_directory", "workspace.restore_session"};
  // The loop below walks both lists by the same index, so it may only run when they are equally
  // long.
  ASSERT_EQ(load.problems.size(), sorted_names.size());
  for (std::size_t i = 0; i < load.problems.size(); ++i) {
    const std::string& p = load.problems[i];
    EXPECT_EQ(p.find('\n'), std::string::npos);
    EXPECT_NE(p.find(sorted_names[i]), std::string::npos) << p;
    // Each message has to tell the user what happens now: which value is used in place of the bad
    // one, or that the entry is ignored, as for terminal.colour.
    const bool says_what_is_used =
        p.find("; using ") != std::string::npos || p.find("(ignored)") != std::string::npos;
    EXPECT_TRUE(says_what_is_used) << p;
  }
  // Of the bad numbers, 99 is clamped to 32 and -1 to 0. They do not fall back to the defaults of
  // 14 and 10000.
  EXPECT_EQ(load.settings.font_size, 32.0f);
  EXPECT_EQ(load.settings.scrollback, 0u);
  using Pair = std::pair<std::string, std::string>;
  // Ctrl+K is dropped because its value is a number. Ctrl+L stays, so one bad binding does not
  // discard the section.
  EXPECT_EQ(load.settings.keys, (std::vector<Pair>{{"Ctrl+L", "clear"}}));
}

// Takes the default text through the disk and back, where the earlier default text test parses it
// from memory. A fresh file must load without a single problem.
TEST_F(SettingsFiles, WrittenDefaultsLoadClean) {
  const stdfs::path path = dir_ / "settings.toml";
  ASSERT_TRUE(write_default_settings(path));
  auto load = load_settings(path);
  EXPECT_FALSE(load.load_failed);
  EXPECT_TRUE(load.problems.empty());
  EXPECT_EQ(load.settings, Settings{});
}

}  // namespace
}  // namespace brisklane::settings
