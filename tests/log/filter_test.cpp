/*
 * Follows a filter text from parsing to the decision about a single event. parse_directives turns
 * the text into a list or refuses it as a whole, and Filter picks a level from that list by the
 * event's target. Filter::from_variable joins both steps and falls back to the built-in list when
 * the text is absent or unusable.
 */
#include "log/filter.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace brisklane::log {
namespace {

// An absent want means that the text is refused as a whole, not that it yields an empty list.
struct ParseCase {
  const char* text;
  std::optional<std::vector<Directive>> want;
};

TEST(Directives, Parse) {
  using D = Directive;
  // A lone word is a level if it names one, in either case, and otherwise a target at trace, as
  // with "brisklane". Empty parts between commas are skipped, but one bad part spoils the rest:
  // "info,a b=debug" gives nothing although "info" is fine.
  const ParseCase cases[] = {
      {"info", {{D{"", Level::info}}}},
      {"INFO", {{D{"", Level::info}}}},
      {"warning", {{D{"", Level::warn}}}},
      {"info,brisklane::app=debug", {{D{"", Level::info}, D{"brisklane::app", Level::debug}}}},
      {" info , gl = error ,", {{D{"", Level::info}, D{"gl", Level::error}}}},
      {"brisklane", {{D{"brisklane", Level::trace}}}},
      {"a-b.c_d=off", {{D{"a-b.c_d", Level::off}}}},
      {"info,,debug", {{D{"", Level::info}, D{"", Level::debug}}}},
      // Unusable texts.
      {"", std::nullopt},
      {" , ", std::nullopt},
      {"brisklane=loud", std::nullopt},
      {"=info", std::nullopt},
      {"brisklane=", std::nullopt},
      {"info,a b=debug", std::nullopt},
      {"app[span]=debug", std::nullopt},
      {"a=b=c", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_directives(c.text), c.want) << '"' << c.text << '"';
}

TEST(Filter, LongestPrefixByPathComponents) {
  // Dereferencing requires a text that parses. For "brisklane::app::settings" both brisklane and
  // brisklane::app match, and the longer one gives debug; a target that matches none gets the bare
  // level, warn.
  const Filter f(*parse_directives(
      "warn,brisklane=info,brisklane::app=debug,brisklane::app::handle=error,gl=off"));
  const struct {
    const char* target;
    Level level;
  } cases[] = {
      {"brisklane", Level::info},
      {"brisklane::terminal", Level::info},
      {"brisklane::app", Level::debug},
      {"brisklane::app::settings", Level::debug},
      {"brisklane::app::handle", Level::error},
      {"brisklane::app::handler", Level::debug},  // not below "handle"
      {"brisklane::apple", Level::info},          // not below "app"
      {"brisklanex", Level::warn},
      {"gl", Level::off},
      {"sdl", Level::warn},
  };
  for (const auto& c : cases) EXPECT_EQ(f.level_for(c.target), c.level) << c.target;
  // An event passes at the target's level or a less verbose one, so debug lets debug through but
  // not trace, and off stops even errors.
  EXPECT_TRUE(f.enabled("brisklane::app", Level::debug));
  EXPECT_FALSE(f.enabled("brisklane::app", Level::trace));
  EXPECT_FALSE(f.enabled("gl", Level::error));
  // This is the highest verbosity among all directives, whatever the default level is.
  EXPECT_EQ(f.most_verbose(), Level::debug);
}

TEST(Filter, LaterDirectiveForTheSameTargetWins) {
  // Position counts only between equal targets; across different ones the longer prefix decides.
  const Filter f(*parse_directives("info,a=debug,a=error"));
  EXPECT_EQ(f.level_for("a::b"), Level::error);
}

TEST(Filter, NoDefaultMeansOffElsewhere) {
  // Without a bare level in the text, targets that match nothing are silent, errors included.
  const Filter f(*parse_directives("brisklane=info"));
  EXPECT_EQ(f.level_for("sdl"), Level::off);
  EXPECT_FALSE(f.enabled("sdl", Level::error));
}

TEST(Filter, VariableFallsBackToBuiltins) {
  const Filter builtin = Filter::builtin();
  EXPECT_EQ(builtin.level_for("brisklane"), Level::info);
  EXPECT_EQ(builtin.level_for("gl"), Level::error);
  EXPECT_EQ(builtin.level_for("sdl"), Level::warn);
  EXPECT_EQ(builtin.level_for("imgui"), Level::warn);
  EXPECT_EQ(builtin.level_for("brisklane::ui::window"), Level::warn);
  EXPECT_EQ(builtin.directives().size(), 5u);

  // The null pointer stands for a variable that is not set. In "info,x=verbose" the valid first
  // part must not be used alone, hence the comparison with the complete built-in list.
  const char* unusable[] = {nullptr, "", "nonsense=", "info,x=verbose", "info,\xff\xfe"};
  for (const char* v : unusable)
    EXPECT_EQ(Filter::from_variable(v).directives(), builtin.directives()) << (v ? v : "(absent)");
  // A usable text replaces the built-in list instead of adding to it; otherwise brisklane would
  // stay at info.
  EXPECT_EQ(Filter::from_variable("error").level_for("brisklane"), Level::error);
  EXPECT_EQ(Filter::from_variable("brisklane::app=trace").level_for("brisklane::app::x"),
            Level::trace);
}

}  // namespace
}  // namespace brisklane::log
