/*
 * Lays the header out in a windowless UI and checks where its parts land and which messages clicks
 * on them give. Each layout test builds an App from the shared fixture, turns it into a view and
 * draws a frame; the frame fills the layout whose rectangles supply the positions checked or
 * clicked. Clicks only return messages, so the App stays as it was unless a test passes a message
 * to update, as the key-switching test does.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <variant>
#include <vector>

#include "app/app.hpp"
#include "app/find/views.hpp"
#include "app/menus/menus.hpp"
#include "app/menus/views.hpp"
#include "app/palette/views.hpp"
#include "app/panes/operations.hpp"
#include "app/panes/views.hpp"
#include "app/settings/views.hpp"
#include "app/update.hpp"
#include "app/view.hpp"
#include "app/workspace/views.hpp"
#include "ui/headless.hpp"
#include "ui/keys.hpp"
#include "view_fixture.hpp"

namespace brisklane::app {
namespace {

App two_tabs() {
  return testing::workspace(2);
}

TEST(HeaderView, MenuTitlesSitWhereTheDropdownsExpectThem) {
  ui::Headless h({1280, 800});
  const App app = two_tabs();
  const View root = header_view(app);
  View::Layout l;
  h.frame(root, &l);
  EXPECT_FLOAT_EQ(l.rect.height, kHeaderHeight);
  // The path follows the nesting of the view: child 0 is the header's row and its child 1 holds
  // the titles. Wrapping or reordering these elements breaks the indices here and in the tests
  // below.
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
  // The whole window is drawn here, so the header's row lies two levels deeper than in a layout of
  // header_view alone.
  const auto& header_row = l.children.at(0).children.at(0).children.at(0);
  const auto& title = header_row.children.at(1).children.at(3).rect;
  auto out = h.click(root, title.x + 5, title.y + 5);
  ASSERT_FALSE(out.empty());
  // Only the last message is compared, so a click may emit others before it. Menu 3 counts from
  // zero, the same index as the title clicked.
  EXPECT_TRUE(std::holds_alternative<msg::MenuOpen>(out.back()));
  EXPECT_EQ(std::get<msg::MenuOpen>(out.back()).menu, 3u);
  // The second tab's body selects it.
  const auto& tabs_row = header_row.children.at(3).children.at(0).children.at(0);
  const auto& second = tabs_row.children.at(1).children.at(0).children.at(0).rect;
  // Four pixels from the left edge keeps the press on the tab's body, away from the "×" at its
  // right end.
  out = h.click(root, second.x + 4, second.y + second.height / 2);
  ASSERT_FALSE(out.empty());
  ASSERT_TRUE(std::holds_alternative<msg::SelectTab>(out.back()));
  EXPECT_EQ(std::get<msg::SelectTab>(out.back()).index, 1u);
}

TEST(HeaderView, NarrowWindowLaysOutWithoutNegativeSizes) {
  ui::Headless h({480, 300});
  App app = two_tabs();
  // The notice and the four problems add content that competes with the header for 480 × 300
  // pixels.
  app.notice = "A notice";
  app.settings_problems = {"one", "two", "three", "four"};
  View::Layout l;
  h.frame(app_view(app), &l);
  // Walks the whole layout with a stack of its own. The pointers stay valid because `l` is not
  // changed during the walk.
  std::vector<const View::Layout*> todo{&l};
  while (!todo.empty()) {
    const auto* n = todo.back();
    todo.pop_back();
    EXPECT_GE(n->rect.width, 0);
    EXPECT_GE(n->rect.height, 0);
    for (const auto& c : n->children) todo.push_back(&c);
  }
}

TEST(HeaderView, NewTabPickerOffersShellsThenHostsOnlyWithAKnownSsh) {
  App app = two_tabs();
  app.shells = {terminal::ShellProfile{"Bash", "/bin/bash", {}}, {"sh", "/bin/sh", {}}};
  app.ssh_hosts = {terminal::SshHost{"build-box"}};
  // Captures the app by reference, so each call lists the choices for its current state.
  auto labels = [&] {
    std::vector<std::string> out;
    for (const NewTabChoice& c : new_tab_choices(app)) out.push_back(c.label);
    return out;
  };
  EXPECT_EQ(labels(), (std::vector<std::string>{"Bash", "sh"}));
  app.ssh_program = "/usr/bin/ssh";
  EXPECT_EQ(labels(), (std::vector<std::string>{"Bash", "sh", "SSH: build-box"}));
  const auto choices = new_tab_choices(app);
  EXPECT_EQ(choices[1].command, Command::new_tab_with_shell(1));
  // The indices count within each kind, not within the list: entry 2 is the first host, hence 0.
  EXPECT_EQ(choices[2].command, Command::new_ssh_tab(0));
  // The host is still in ssh_hosts, yet with no program and no shells nothing is left to offer.
  app.shells.clear();
  app.ssh_program.reset();
  EXPECT_TRUE(new_tab_choices(app).empty());
}

TEST(HeaderView, PickingANewTabEntrySendsItsCommandAndShowsNoSelection) {
  ui::Headless h({1280, 800});
  App app = two_tabs();
  app.shells = {terminal::ShellProfile{"Bash", "/bin/bash", {}}, {"sh", "/bin/sh", {}}};
  const View root = header_view(app);
  View::Layout l;
  h.frame(root, &l);
  const auto& strip_row = l.children.at(0).children.at(3);
  const ui::Rect box = strip_row.children.at(2).rect;
  EXPECT_FLOAT_EQ(box.width, kNewTabPickerWidth);
  EXPECT_TRUE(h.click(root, box.x + 20, box.y + box.height / 2).empty());  // opens the list
  // The list opens under the box, one row per entry: the second is "sh".
  const float row = 12 + 3 + 3;
  // With rows of 18, 18 × 1.5 = 27 is the middle of the second row, and 6 more puts the press 33
  // below the box. It needs the same `h` as the click that opened the list.
  auto out = h.click(root, box.x + 20, box.y + box.height + row * 1.5f + 6);
  ASSERT_EQ(out.size(), 1u);
  ASSERT_TRUE(std::holds_alternative<msg::CommandChosen>(out[0]));
  EXPECT_EQ(std::get<msg::CommandChosen>(out[0]).label, "sh");
  EXPECT_EQ(std::get<msg::CommandChosen>(out[0]).command, Command::new_tab_with_shell(1));
}

// Three tabs at the default width: the picker stays whole inside the header
// and opens on a click; the tab strip gives way.
TEST(HeaderView, NewTabPickerStaysWholeWithManyTabs) {
  for (std::size_t tabs : {3u, 12u}) {
    ui::Headless h({1200, 760});
    App app = testing::workspace(tabs);
    // Long titles make the tabs ask for more room, which must not come out of the picker.
    for (auto& [id, pane] : app.terminals) pane.title = "a rather long window title here";
    app.shells = {terminal::ShellProfile{"Bash", "/bin/bash", {}}, {"sh", "/bin/sh", {}}};
    const View root = header_view(app);
    View::Layout l;
    h.frame(root, &l);
    const auto& strip_row = l.children.at(0).children.at(3);
    const ui::Rect box = strip_row.children.at(2).rect;
    EXPECT_FLOAT_EQ(box.width, kNewTabPickerWidth) << tabs;
    EXPECT_LE(box.x + box.width, 1200 - kHeaderPaddingX + 0.5f) << tabs;
    // Pressing near the right end shows that this part of the box responds too, not just that it
    // was laid out.
    EXPECT_TRUE(h.click(root, box.x + box.width - 10, box.y + box.height / 2).empty());
    const float row = 12 + 3 + 3;
    auto out = h.click(root, box.x + 20, box.y + box.height + row * 0.5f + 6);
    ASSERT_EQ(out.size(), 1u) << tabs;
    ASSERT_TRUE(std::holds_alternative<msg::CommandChosen>(out[0]));
    EXPECT_EQ(std::get<msg::CommandChosen>(out[0]).label, "Bash");
  }
}

// Tabs switched by keys, as the window hands them on: from 700 pixels up the
// active tab shows whole (its dot and its "×") in the strip, and a press on
// its "×" reaches it.
TEST(HeaderView, TheActiveTabShowsWholeWhenKeysSwitchTabs) {
  // The translated key is dereferenced unchecked, so pass only combinations that from_sdl accepts.
  auto key = [](SDL_Keycode sym, Uint16 mod) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return msg::KeyEvent{*ui::keys::from_sdl(e, ui::keys::TextFocus::None)};
  };
  const std::vector<std::string> titles = {"bash", "vim main.cpp", "python3", "~/src/brisklane",
                                           "htop", "make -j3"};
  for (float width : {700.0f, 800.0f, 1200.0f}) {
    SCOPED_TRACE(width);
    ui::Headless h({width, 400});
    App app = testing::workspace(titles.size());
    // Terminal ids start at 1 and tab indices at 0, hence the + 1.
    for (std::size_t i = 0; i < titles.size(); ++i) app.terminals.at(i + 1).title = titles[i];
    app.shells = {terminal::ShellProfile{"Bash", "/bin/bash", {}}};
    const msg::KeyEvent next = key(SDLK_TAB, KMOD_LCTRL);
    const msg::KeyEvent back = key(SDLK_TAB, KMOD_LCTRL | KMOD_LSHIFT);
    // Out to the last tab, round to the first, and back.
    const std::vector<msg::KeyEvent> presses = {next, next, next, next, next, next, back, back};
    // The active index runs 1, 2, 3, 4, 5, 0, 5, 4. `h` lives through all eight presses, so each
    // starts from the scroll position the last one left.
    for (const msg::KeyEvent& press : presses) {
      const std::size_t before = app.active_tab;
      const Task t = update(app, press);
      // Without a real switch the checks below would pass on the old tab and prove nothing.
      ASSERT_NE(app.active_tab, before);
      // update only asks for scrolling, through the task it returns. The requests are carried out
      // here, before the frame, or the strip would keep its old offset.
      for (const auto* snap : t.all<Task::SnapTo>())
        h.ops().snap_to(snap->id, snap->x, snap->y, snap->keep);
      const View root = header_view(app);
      View::Layout l;
      h.frame(root, &l);
      const View::Layout* strip = root.find(l, "brisklane-tabs");
      const View::Layout* tab = root.find(l, tab_entry_id(app.active_tab));
      ASSERT_TRUE(strip && tab);
      const float offset = h.scroll_offset("brisklane-tabs");
      // Layout positions ignore scrolling, so the offset is taken off to get the place on screen:
      // a tab laid out at 900 with an offset of 300 shows at 600.
      const ui::Rect shown{tab->rect.x - offset, tab->rect.y, tab->rect.width, tab->rect.height};
      EXPECT_GE(shown.x, strip->rect.x - 0.5f) << app.active_tab;
      EXPECT_LE(shown.x + shown.width, strip->rect.x + strip->rect.width + 0.5f) << app.active_tab;
      const auto out = h.click(root, shown.x + shown.width - 10, shown.y + shown.height / 2);
      ASSERT_FALSE(out.empty()) << app.active_tab;
      ASSERT_TRUE(std::holds_alternative<msg::RunCommand>(out.back()));
      // The index ties the press to the active tab, so hitting a neighbour's "×" fails. The
      // command is never run, which keeps all the tabs for the next press.
      EXPECT_EQ(std::get<msg::RunCommand>(out.back()).command,
                Command::close_tab_at(app.active_tab));
    }
  }
}

}  // namespace
}  // namespace brisklane::app
