#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../view_fixture.hpp"
#include "app/settings/views.hpp"

namespace brisklane::app {
namespace {

const View* find_text(const View& v, const std::string& text) {
  if (v.kind() == View::Kind::Text && v.text() == text) return &v;
  for (const View& c : v.children())
    if (const View* found = find_text(c, text)) return found;
  return nullptr;
}

// The banner lists three problems; the rest are shown on request, beside the
// pointer resting on the "more" line.
TEST(SettingsBanner, EveryProblemIsShownOnRequest) {
  App app = testing::workspace();
  app.settings_problems = {"one", "two", "three", "four", "five"};
  const View banner = settings_banner(app);
  const View* more = find_text(banner, "… and 2 more (see the log)");
  ASSERT_TRUE(more);
  EXPECT_EQ(more->tooltip_text(), "• one\n• two\n• three\n• four\n• five");
  app.settings_problems.pop_back();
  app.settings_problems.pop_back();
  EXPECT_FALSE(find_text(settings_banner(app), "… and 0 more (see the log)"));
}

}  // namespace
}  // namespace brisklane::app
