/*
 * Checks that theme names in loose spellings resolve to a theme id and that layout nodes behave as
 * values. The name table mixes accepted spellings with near misses that must give nothing.
 */
#include "settings/theme_id.hpp"

#include <gtest/gtest.h>

#include "settings/session.hpp"
#include "settings/settings.hpp"

namespace brisklane::settings {
namespace {

TEST(ThemeFromName, AcceptsFoldedSpellings) {
  struct Case {
    const char* text;
    std::optional<ThemeId> want;
  };
  // Case, outer blanks and the kind of separator are forgiven, but there must be exactly one
  // separator: "highcontrast" and "high--contrast" both fail.
  const Case cases[] = {
      {"midnight", ThemeId::Midnight},
      {"graphite", ThemeId::Graphite},
      {"arctic", ThemeId::Arctic},
      {"cyber", ThemeId::Cyber},
      {"high-contrast", ThemeId::HighContrast},
      {"High Contrast", ThemeId::HighContrast},
      {"HIGH_CONTRAST", ThemeId::HighContrast},
      {"  cyber \t", ThemeId::Cyber},
      {"\u00A0arctic\u3000", ThemeId::Arctic},
      {"MidNight", ThemeId::Midnight},
      {"Dark", std::nullopt},
      {"", std::nullopt},
      {"high--contrast", std::nullopt},
      {"highcontrast", std::nullopt},
      {"cyber!", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(theme_from_name(c.text), c.want) << c.text;
}

TEST(ThemeFromName, NamesRoundTrip) {
  // Looping over kAllThemes means a theme added there is covered without a new row.
  for (ThemeId id : kAllThemes) EXPECT_EQ(theme_from_name(theme_name(id)), id);
}

TEST(LayoutNode, IsAValue) {
  LayoutNode a =
      LayoutNode::split(true, 0.3f, LayoutNode::pane("Bash", "/tmp"), LayoutNode::pane("Zsh"));
  LayoutNode b = a;
  EXPECT_EQ(a, b);
  // If copies shared their children, this write would also turn the second pane of `a` into Fish.
  std::get<LayoutNode::Split>(b.node).second = LayoutNode::pane("Fish");
  EXPECT_NE(a, b);
  EXPECT_EQ(a.as_split()->second->as_pane()->shell, "Zsh");
  EXPECT_TRUE(LayoutNode{}.is_pane());
}

}  // namespace
}  // namespace brisklane::settings
