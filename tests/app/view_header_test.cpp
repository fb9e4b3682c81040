#include <gtest/gtest.h>

#include <variant>
#include <vector>

#include "app/app.hpp"
#include "app/menus.hpp"
#include "app/view.hpp"
#include "app/view_parts.hpp"
#include "ui/headless.hpp"

namespace brisklane::app {
namespace {

App two_tabs() {
  App app;
  app.menus = menu_list(1, false, 0);
  for (std::uint64_t id : {1u, 2u}) {
    Tab t;
    t.panes = PaneGrid::single(id);
    t.focused = id;
    app.tabs.push_back(t);
    TerminalPane p;
    p.id = id;
    p.profile.name = "bash";
    app.terminals.emplace(id, std::move(p));
  }
  app.active_tab = 0;
  return app;
}

TEST(HeaderView, MenuTitlesSitWhereTheDropdownsExpectThem) {
  ui::Headless h({1280, 800});
  const App app = two_tabs();
  const View root = header_view(app);
  View::Layout l;
  h.frame(root, &l);
  EXPECT_FLOAT_EQ(l.rect.height, kHeaderHeight);
  const auto& titles = l.children.at(0).children.at(1);
  ASSERT_EQ(titles.children.size(), 7u);
  EXPECT_FLOAT_EQ(titles.children[0].rect.x, 134);
  EXPECT_FLOAT_EQ(titles.children[3].rect.x, 290);  // "Terminal"
  EXPECT_FLOAT_EQ(titles.children[3].rect.width, 82);
}

TEST(HeaderView, ClicksBecomeMessages) {
  ui::Headless h({1280, 800});
  const App app = two_tabs();
  const View root = app_view(app);
  View::Layout l;
  h.frame(root, &l);
  const auto& header_row = l.children.at(0).children.at(0).children.at(0);
  const auto& title = header_row.children.at(1).children.at(3).rect;
  auto out = h.click(root, title.x + 5, title.y + 5);
  ASSERT_FALSE(out.empty());
  EXPECT_TRUE(std::holds_alternative<msg::MenuOpen>(out.back()));
  EXPECT_EQ(std::get<msg::MenuOpen>(out.back()).menu, 3u);
  // The second tab's body selects it.
  const auto& tabs_row = header_row.children.at(3).children.at(0).children.at(0);
  const auto& second = tabs_row.children.at(1).children.at(0).children.at(0).rect;
  out = h.click(root, second.x + 4, second.y + second.height / 2);
  ASSERT_FALSE(out.empty());
  ASSERT_TRUE(std::holds_alternative<msg::SelectTab>(out.back()));
  EXPECT_EQ(std::get<msg::SelectTab>(out.back()).index, 1u);
}

TEST(HeaderView, NarrowWindowLaysOutWithoutNegativeSizes) {
  ui::Headless h({480, 300});
  App app = two_tabs();
  app.notice = "A notice";
  app.settings_problems = {"one", "two", "three", "four"};
  View::Layout l;
  h.frame(app_view(app), &l);
  std::vector<const View::Layout*> todo{&l};
  while (!todo.empty()) {
    const auto* n = todo.back();
    todo.pop_back();
    EXPECT_GE(n->rect.width, 0);
    EXPECT_GE(n->rect.height, 0);
    for (const auto& c : n->children) todo.push_back(&c);
  }
}

}  // namespace
}  // namespace brisklane::app
