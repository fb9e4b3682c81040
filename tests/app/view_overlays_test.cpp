// Overlays, the find bar, split dragging and the tab strip, laid out and
// clicked in a window-less toolkit context.

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "app/app.hpp"
#include "app/find/views.hpp"
#include "app/keymap.hpp"
#include "app/menus/menus.hpp"
#include "app/menus/views.hpp"
#include "app/palette/palette.hpp"
#include "app/palette/views.hpp"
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

using testing::texts;

using testing::workspace;

// Fills the palette directly instead of through its search. The rows are labelled "Tab: Row 0",
// "Tab: Row 1" and so on, and no character is marked, so each label stays one unbroken text that
// tests can match by its prefix.
CommandPalette palette_with(std::size_t rows) {
  CommandPalette p;
  for (std::size_t i = 0; i < rows; ++i)
    p.rows.push_back(
        {{"Tab: Row " + std::to_string(i), std::nullopt, Command(CommandKind::NewTab)}, {}});
  return p;
}

// Compares whole texts, not parts of them: a footer has to be a single text of the view with
// exactly these words, and "• prog1" is not satisfied by "• prog10".
bool has_text(const View& v, const std::string& s) {
  const auto all = texts(v);
  return std::find(all.begin(), all.end(), s) != all.end();
}

// Fails on an extra message as well as on a wrong one. Clicks that may also report a hover
// therefore need their messages filtered or searched before this check fits.
template <class T>
bool only(const std::vector<Message>& out) {
  return out.size() == 1 && std::holds_alternative<T>(out.front());
}

// Walks the whole tree, so one element squeezed below zero fails the test however deep it lies.
void expect_no_negative_sizes(const View::Layout& l) {
  EXPECT_GE(l.rect.width, 0);
  EXPECT_GE(l.rect.height, 0);
  for (const auto& c : l.children) expect_no_negative_sizes(c);
}

// The layout of the topmost layer's card: layer → scrim → card.
const View::Layout& top_layer(const View::Layout& root) {
  // Later children lie above earlier ones, so the last child is the topmost layer. Callers go on
  // with at(0) steps to reach the card. With no overlay open this would be the base column
  // instead.
  return root.children.back();
}

TEST(PaletteOverlay, CardIsSixHundredWideSeventyFromTheTopAndClampsInNarrowWindows) {
  App app = workspace();
  app.palette = palette_with(3);
  // The second window is narrower than 600, so the card takes its full 480 and starts at x = 0. In
  // the first it starts at (1280 − 600) / 2 = 340.
  for (auto [w, h, card_w] : {std::tuple{1280.f, 800.f, 600.f}, std::tuple{480.f, 300.f, 480.f}}) {
    ui::Headless head({w, h});
    View::Layout l;
    head.frame(app_view(app), &l);
    const auto& column = top_layer(l).children.at(0).children.at(0);
    const auto& card = column.children.at(1).rect;
    EXPECT_FLOAT_EQ(card.width, card_w);
    EXPECT_FLOAT_EQ(card.y, 70);
    EXPECT_FLOAT_EQ(card.x, (w - card_w) / 2);
  }
}

TEST(PaletteOverlay, FooterCountsOnlyPastTenRows) {
  struct Case {
    std::size_t rows, selected;
    std::string footer;
  };
  // Ten rows fit the window, so the count appears from the eleventh on. The selection is
  // zero-based but shown one-based: selected 11 of 85 rows reads "12 of 85".
  for (const Case& c :
       {Case{0, 0, "No matching commands"}, Case{10, 9, "↑↓ select · Enter run · Esc close"},
        Case{11, 0, "1 of 11 · ↑↓ select · Enter run · Esc close"},
        Case{85, 11, "12 of 85 · ↑↓ select · Enter run · Esc close"}}) {
    App app = workspace();
    app.palette = palette_with(c.rows);
    app.palette->selected = c.selected;
    // Puts the selected row last in the window of ten: selected 11 gives top 2, which shows rows 2
    // to 11. Up to index 9 the window stays at the start.
    app.palette->top = c.selected >= 10 ? c.selected - 9 : 0;
    const View v = palette_overlay(app);
    EXPECT_TRUE(has_text(v, c.footer)) << c.rows;
    // Never more than the ten rows of the window.
    std::size_t shown = 0;
    // rfind with position 0 tests for a prefix, and the bool adds 0 or 1. This counts rows
    // correctly because no label has marked characters, which would cut it into several texts.
    for (const auto& t : texts(v)) shown += t.rfind("Tab: Row ", 0) == 0;
    EXPECT_EQ(shown, std::min<std::size_t>(c.rows, 10));
  }
}

TEST(PaletteOverlay, RowsSubmitAndHoverTheCardKeepsPressesTheScrimCloses) {
  ui::Headless h({1280, 800});
  App app = workspace();
  app.palette = palette_with(4);
  app.palette->rows[2].item.label = "Pane: Split Right";
  // Indices 6 and 12 are the S and the R. The marks split the label into several texts, yet the
  // press further down must still count for the row as a whole.
  app.palette->rows[2].positions = {6, 12};
  const View root = app_view(app);
  View::Layout l;
  h.frame(root, &l);
  const auto& card = top_layer(l).children.at(0).children.at(0).children.at(1);
  // input, rows (in their scroll area), footer
  const auto& rows = card.children.at(0).children.at(1).children.at(0);
  ASSERT_EQ(rows.children.size(), 4u);
  const auto& third = rows.children[2].rect;

  // Rows that come to lie under a still pointer are not hovered.
  h.mouse_move(third.x + 10, third.y + 2);
  EXPECT_TRUE(h.frame(root).empty());
  EXPECT_TRUE(h.frame(root).empty());
  // The click lands at a different point of the row than the move before it, so the pointer really
  // moves now and the row may report a hover along with the press.
  auto out = h.click(root, third.x + 20, third.y + third.height / 2);
  // The pointer arrived over the row: a hover, then the submit of that row.
  ASSERT_FALSE(out.empty());
  ASSERT_TRUE(std::holds_alternative<msg::PaletteSubmit>(out.back()));
  EXPECT_EQ(std::get<msg::PaletteSubmit>(out.back()).row, 2u);
  EXPECT_TRUE(std::any_of(out.begin(), out.end(), [](const Message& m) {
    const auto* hov = std::get_if<msg::PaletteHover>(&m);
    return hov && hov->row == 2;
  }));

  // The card's padding takes the press; the scrim beside the card closes.
  EXPECT_TRUE(h.click(root, card.rect.x + 3, card.rect.y + 3).empty());
  // The card spans x = 340 to 940 here. The first press is to its left, the second is within its
  // width but below it, so the space under the card has to close the palette too.
  EXPECT_TRUE(only<msg::PaletteClose>(h.click(root, 20, 400)));
  EXPECT_TRUE(only<msg::PaletteClose>(h.click(root, 640, 790)));
}

// In a window too low for the card, the rows scroll between the input and
// the footer, and the keys keep the selected row whole in view: down past
// the window of ten rows, up, round past the first, a page at a time.
TEST(PaletteOverlay, InALowWindowTheRowsScrollAndKeysKeepTheSelectionInView) {
  // Sends a raw SDL key through the application's own translation, as if a one-line text field had
  // the focus. The result is dereferenced unchecked, so pass just keys that from_sdl turns into an
  // event.
  auto key = [](SDL_Keycode sym) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    return msg::KeyEvent{*ui::keys::from_sdl(e, ui::keys::TextFocus::SingleLine)};
  };
  ui::Headless h({480, 300});
  App app = workspace();
  // No main loop runs here to carry out the tasks that update returns, so the scroll requests are
  // handed to the headless window by hand. Without this the selection would move while the rows
  // stood still.
  auto apply = [&](const Task& t) {
    for (const auto* snap : t.all<Task::SnapTo>()) {
      if (snap->relative)
        h.ops().snap_to(snap->id, snap->x, snap->y, snap->keep);
      else
        h.ops().reveal(snap->id, snap->keep);
    }
  };
  // Opens the palette by its command rather than with palette_with, so rows and scroll requests
  // come from the real update path. More than twelve rows are needed, or the twelve Downs below
  // would already go round.
  apply(update(app, msg::RunCommand{Command(CommandKind::CommandPalette)}));
  ASSERT_TRUE(app.palette);
  ASSERT_GT(app.palette->rows.size(), 12u);
  // The selection goes from 0 down to 12, up to 8, then a page down and a page up that have to
  // cancel out. Of the nine Ups at the end, eight reach row 0 and the ninth goes round to the last
  // row.
  std::vector<msg::KeyEvent> presses(12, key(SDLK_DOWN));
  for (int i = 0; i < 4; ++i) presses.push_back(key(SDLK_UP));
  presses.push_back(key(SDLK_PAGEDOWN));
  presses.push_back(key(SDLK_PAGEUP));
  for (int i = 0; i < 9; ++i) presses.push_back(key(SDLK_UP));
  bool scrolled = false;
  for (const msg::KeyEvent& press : presses) {
    // The scroll request has to be applied before the view is laid out, so that the offset read
    // below belongs to this key press and not to the one before.
    apply(update(app, press));
    const std::size_t selected = app.palette->selected;
    SCOPED_TRACE(selected);
    const View root = app_view(app);
    View::Layout l;
    h.frame(root, &l);
    const View::Layout* view = root.find(l, kPaletteRowsId);
    const View::Layout* row = root.find(l, palette_row_id(selected));
    ASSERT_TRUE(view && row);
    // Guards the checks that follow: if all rows fitted, the selected one would be in view without
    // any scrolling and the test would prove nothing.
    ASSERT_LT(view->rect.height, view->children.at(0).rect.height) << "the rows do not scroll";
    const float offset = h.layer_scroll_offset(kPaletteRowsId);
    scrolled = scrolled || offset > 0;
    // Layout rectangles ignore scrolling, so the offset is subtracted to get the place on screen.
    // Half a pixel is allowed for rounding at both edges.
    EXPECT_GE(row->rect.y - offset, view->rect.y - 0.5f);
    EXPECT_LE(row->rect.y + row->rect.height - offset, view->rect.y + view->rect.height + 0.5f);
    // The input above and the footer below keep their heights in the window.
    const auto& card = top_layer(l).children.at(0).children.at(0).children.at(1);
    const auto& parts = card.children.at(0).children;
    EXPECT_GT(parts.front().rect.height, 20);
    EXPECT_GT(parts.back().rect.height, 10);
    EXPECT_LE(parts.back().rect.y + parts.back().rect.height, 300.5f);
  }
  EXPECT_TRUE(scrolled);
  EXPECT_EQ(app.palette->selected, app.palette->rows.size() - 1) << "the last Up goes round";
}

TEST(PaletteOverlay, MarkedCharactersMakeAccentSpans) {
  App app = workspace();
  app.palette = palette_with(1);
  app.palette->rows[0].item.label = "Split Right";
  app.palette->rows[0].positions = {0, 6};
  const auto all = texts(palette_overlay(app));
  // The marked S and R each become a text of their own, and the unmarked stretches between them
  // stay together. std::search wants the four in a row but lets other texts of the overlay come
  // before or after.
  const std::vector<std::string> spans{"S", "plit ", "R", "ight"};
  EXPECT_NE(std::search(all.begin(), all.end(), spans.begin(), spans.end()), all.end());
}

// State is only added from step to step, so every earlier layer is still there underneath. A press
// that fell through would bring the lower layer's message, such as PaletteClose, and the exact
// check on one message would fail.
TEST(OverlayOrder, TheTopmostLayerTakesTheClick) {
  ui::Headless h({1280, 800});
  App app = workspace();
  app.palette = palette_with(3);
  app.about_shown = true;
  // About over the palette: a press on the dim area closes only the about box.
  EXPECT_TRUE(only<msg::CloseAbout>(h.click(app_view(app), 20, 780)));

  // The shortcuts card blocks, its backdrop closes it.
  app.shortcuts_shown = true;
  EXPECT_TRUE(only<msg::CloseShortcuts>(h.click(app_view(app), 5, 5)));
  // The middle of the window lies on the shortcuts card, which swallows the press. The about box
  // beneath it would have answered with CloseAbout.
  EXPECT_TRUE(h.click(app_view(app), 640, 400).empty());

  // The close confirmation lies above them all; a press on its card cancels.
  app.pending_close = PendingClose{CloseTarget{CloseTarget::Quit{}}, {"vim in bash"}};
  EXPECT_TRUE(only<msg::CancelClose>(h.click(app_view(app), 640, 400)));

  // Files dragged over the window: the drop hint covers even the dialog.
  app.file_hover = true;
  // The same point gave CancelClose a moment ago. With the drop hint on top the press must vanish,
  // although the dialog is still open.
  EXPECT_TRUE(h.click(app_view(app), 640, 400).empty());
  const View root = app_view(app);
  EXPECT_TRUE(has_text(root.children().back(), "Drop to insert the path"));
  EXPECT_TRUE(
      has_text(root.children().back(), "Quoted for bash · inserted at the prompt, not executed"));
}

TEST(OverlayOrder, LayersArePresentOnlyWithTheirState) {
  App app = workspace();
  // With no overlay state set, the view is just its base column. Each of the two flags below then
  // adds one layer, and the order of the children is the stacking order: about box first, close
  // dialog above it.
  EXPECT_EQ(app_view(app).children().size(), 1u);
  app.about_shown = true;
  app.pending_close = PendingClose{CloseTarget{CloseTarget::Tab{}}, {"a"}};
  const View v = app_view(app);
  ASSERT_EQ(v.children().size(), 3u);
  EXPECT_EQ(v.children()[1].element_id(), "brisklane-about");
  EXPECT_EQ(v.children()[2].element_id(), "brisklane-close-confirm");
}

TEST(AboutBox, ButtonAndCardBothClose) {
  ui::Headless h({1280, 800});
  App app = workspace();
  app.about_shown = true;
  const View root = app_view(app);
  View::Layout l;
  h.frame(root, &l);
  // Unlike the palette's card, which keeps a press on its padding, this card closes from a press
  // near its corner.
  const auto& card = top_layer(l).children.at(0).children.at(0).rect;
  EXPECT_FLOAT_EQ(card.width, 460);
  EXPECT_TRUE(only<msg::CloseAbout>(h.click(root, card.x + 10, card.y + 10)));
  EXPECT_TRUE(has_text(root, "Version 0.2.1"));
}

TEST(CloseDialog, ShowsEightProgramsAndCountsTheRest) {
  App app = workspace();
  PendingClose p{CloseTarget{CloseTarget::Pane{7}}, {}};
  // Eleven programs against a limit of eight leave 11 − 8 = 3 for the closing line.
  for (int i = 1; i <= 11; ++i) p.running.push_back("prog" + std::to_string(i));
  app.pending_close = p;
  const View v = close_confirm_overlay(app);
  for (const char* s : {"Close this pane?", "These programs are still running and will be ended:",
                        "• prog1", "• prog8", "… and 3 more", "Cancel (Esc)", "Close pane (Enter)"})
    EXPECT_TRUE(has_text(v, s)) << s;
  EXPECT_FALSE(has_text(v, "• prog9"));
  // A single program switches the sentence to its singular form, and the new target changes both
  // the title and the label of the confirming button.
  app.pending_close->running.resize(1);
  app.pending_close->target = CloseTarget{CloseTarget::Quit{}};
  const View one = close_confirm_overlay(app);
  for (const char* s :
       {"Quit Brisklane?", "This program is still running and will be ended:", "Quit (Enter)"})
    EXPECT_TRUE(has_text(one, s)) << s;
}

TEST(CloseDialog, ButtonsConfirmAndCancel) {
  ui::Headless h({1280, 800});
  App app = workspace();
  app.pending_close = PendingClose{CloseTarget{CloseTarget::Quit{}}, {"top in bash"}};
  const View root = app_view(app);
  View::Layout l;
  h.frame(root, &l);
  const auto& card = top_layer(l).children.at(0).children.at(0);
  // Elements are found by their index in the layout: the fourth part of the card is the button
  // row, with cancel at 1 and confirm at 2. Adding or moving a part of the dialog shifts these
  // indices, here and in the narrow-window test.
  const auto& buttons = card.children.at(0).children.at(3);
  const auto& cancel = buttons.children.at(1).rect;
  const auto& confirm = buttons.children.at(2).rect;
  EXPECT_TRUE(only<msg::CancelClose>(h.click(root, cancel.x + 5, cancel.y + 5)));
  EXPECT_TRUE(only<msg::ConfirmClose>(h.click(root, confirm.x + 5, confirm.y + 5)));
}

TEST(DropOverlay, NamesTheTerminalWhenNoPaneHasTheFocus) {
  // A bare App is used in place of the fixture's workspace, so there is no tab and no focused pane
  // whose shell could be named.
  App app;
  app.file_hover = true;
  EXPECT_TRUE(has_text(drop_overlay(app),
                       "Quoted for the terminal · inserted at the prompt, not executed"));
}

TEST(MenuDropdown, SitsUnderItsTitleAndRoutesPresses) {
  ui::Headless h({1280, 800});
  App app = workspace();
  // The titles start at 134 and both File and Edit are 52 wide, which puts the third menu at 134 +
  // 2 × 52 = 238.
  EXPECT_FLOAT_EQ(menu_dropdown_x(app, 0), 134);
  EXPECT_FLOAT_EQ(menu_dropdown_x(app, 2), 238);
  app.menu_bar.open_menu = 1;  // Edit
  const auto items = menu_items(app, 1);
  ASSERT_FALSE(items.empty());
  const View root = app_view(app);
  View::Layout l;
  h.frame(root, &l);
  // column → layer → placed container → box
  const auto& box = l.children.back().children.at(1).children.at(0).children.at(0);
  EXPECT_FLOAT_EQ(box.rect.x, menu_dropdown_x(app, 1));
  EXPECT_FLOAT_EQ(box.rect.y, 38);
  EXPECT_FLOAT_EQ(box.rect.width, 340);
  const auto& rows = box.children.at(0).children;
  ASSERT_EQ(rows.size(), items.size());
  // The messages are collected but not passed to update, so the menu stays open and the same view
  // can be clicked item by item. Rows and items share their index, separators included.
  for (std::size_t i = 0; i < items.size(); ++i) {
    const auto& r = rows[i].rect;
    const auto out = h.click(root, r.x + 30, r.y + r.height / 2);
    std::vector<Message> presses;
    // Moving onto a new row may report a hover as well. It is dropped here so that the press alone
    // can be counted.
    for (const auto& m : out)
      if (!std::holds_alternative<msg::MenuItemHover>(m)) presses.push_back(m);
    if (!items[i].label || !items[i].enabled) {
      // Separators and disabled items take the press and do nothing.
      EXPECT_TRUE(presses.empty()) << i;
    } else {
      ASSERT_TRUE(only<msg::MenuItemClick>(presses)) << i;
      EXPECT_EQ(std::get<msg::MenuItemClick>(presses[0]).item, i);
    }
  }
  // The open menu covers x = 186 to 526, so this point is well outside it and the layer beneath
  // takes the press.
  EXPECT_TRUE(only<msg::MenuClose>(h.click(root, 900, 500)));
  // The header stays live above the layer: another title opens its menu.
  const auto out = h.click(root, 134 + 52 + 52 + 10, 20);
  ASSERT_FALSE(out.empty());
  ASSERT_TRUE(std::holds_alternative<msg::MenuOpen>(out.back()));
  EXPECT_EQ(std::get<msg::MenuOpen>(out.back()).menu, 2u);
}

TEST(ShortcutsOverlay, RowsByCategoryWithEveryChord) {
  App app = workspace();
  // Twelve shells are more than the list gives rows to: nine rows come on top of the 76 others,
  // and the last one is new_tab_with_shell_9.
  app.shells.resize(12);
  for (std::size_t i = 0; i < app.shells.size(); ++i) app.shells[i].name = "sh" + std::to_string(i);
  app.key_map.push_back(
      {KeyChord::function(9, false, false, false), Command(CommandKind::CommandPalette)});
  const auto rows = shortcut_rows(app);
  EXPECT_EQ(rows.size(), 76u + 9u);
  std::vector<std::string> headings;
  // A heading is added whenever the category changes from one row to the next. A category split
  // into two groups would thus show up twice, so the comparison checks the grouping as well as the
  // order.
  for (const auto& r : rows)
    if (headings.empty() || headings.back() != r.category) headings.push_back(r.category);
  EXPECT_EQ(headings,
            (std::vector<std::string>{"AI", "App", "Docker", "Edit", "Explorer", "Git", "Help",
                                      "Pane", "Settings", "Tab", "Terminal", "View", "Viewer"}));
  // Searching from the back finds the last row of the category, which pins down the order within
  // it.
  const auto view_last = std::find_if(rows.rbegin(), rows.rend(),
                                      [](const ShortcutRow& r) { return r.category == "View"; });
  EXPECT_EQ(view_last->id, "command_palette");
  // Bound twice: both chords, in key-map order, the later one last.
  ASSERT_GE(view_last->chords.size(), 2u);
  EXPECT_EQ(view_last->chords.back(), "F9");
  const auto tab_last = std::find_if(rows.rbegin(), rows.rend(),
                                     [](const ShortcutRow& r) { return r.category == "Tab"; });
  EXPECT_EQ(tab_last->id, "new_tab_with_shell_9");

  const std::string summary = shortcut_summary(app);
  EXPECT_NE(summary.find(" switch tabs"), std::string::npos);
  // Without any binding the summary has nothing to name and is empty, while the list still shows
  // its commands, with a dash where the chord would be.
  app.key_map.clear();
  EXPECT_EQ(shortcut_summary(app), "");
  const View v = shortcuts_modal(app);
  EXPECT_TRUE(has_text(v, "—"));
}

TEST(ShortcutsOverlay, CardStopsAt680AndShrinksInLowWindows) {
  App app = workspace();
  app.shortcuts_shown = true;
  // The card leaves 48 of the window's height free and stops at 680. At 800 that would be 752, so
  // the cap applies; at 300 it is 300 − 48 = 252.
  for (auto [w, h, card_h] : {std::tuple{1280.f, 800.f, 680.f}, std::tuple{480.f, 300.f, 252.f}}) {
    ui::Headless head({w, h});
    View::Layout l;
    head.frame(app_view(app), &l);
    const auto& card = top_layer(l).children.at(0).children.at(0).rect;
    EXPECT_FLOAT_EQ(card.height, card_h);
    EXPECT_LE(card.width, w - 48);
  }
}

TEST(FindBar, StatusWordsAndMessages) {
  struct Case {
    std::string query;
    bool searched, found;
    std::string status;
  };
  // An empty query asks for input even when a search has been recorded as failed. A query that has
  // not been searched yet shows no status, so "Not found" can't appear too early.
  for (const Case& c :
       {Case{"", true, false, "Type to search the output and scrollback"},
        Case{"abc", false, false, ""},
        Case{"abc", true, true, "Found · Enter/F3 older · Shift+F3 newer · Ctrl+C copies"},
        Case{"abc", true, false, "Not found"}}) {
    App app = workspace();
    app.find_bar = FindBar{c.query, 0, c.searched, c.found};
    const auto all = texts(terminal_find_bar(app));
    ASSERT_GE(all.size(), 5u);
    EXPECT_EQ(all[0], "Find");
    EXPECT_EQ(all[3], c.status) << c.query;
  }

  ui::Headless h({1280, 800});
  App app = workspace();
  app.find_bar = FindBar{"abc", 0, true, true};
  const View root = app_view(app);
  View::Layout l;
  h.frame(root, &l);
  // The bar sits under the header and pushes the panes down.
  const auto& bar = l.children.at(0).children.at(1);
  // The bar is a child of the base column between header and panes, not a layer above them, which
  // is why opening it takes height from the panes.
  EXPECT_FLOAT_EQ(bar.rect.y, kHeaderHeight);
  EXPECT_FLOAT_EQ(l.children.at(0).children.at(2).rect.y, bar.rect.y + bar.rect.height);
  const auto& row = bar.children.at(0).children;
  EXPECT_FLOAT_EQ(row.at(1).rect.width, 320);
  auto click = [&](std::size_t i) {
    const auto& r = row.at(i).rect;
    return h.click(root, r.x + r.width / 2, r.y + r.height / 2);
  };
  // Both search buttons send the same type of message; the flag alone tells the two directions
  // apart.
  auto out = click(2);
  ASSERT_TRUE(only<msg::FindNext>(out));
  EXPECT_TRUE(std::get<msg::FindNext>(out[0]).backwards);
  out = click(3);
  ASSERT_TRUE(only<msg::FindNext>(out));
  EXPECT_FALSE(std::get<msg::FindNext>(out[0]).backwards);
  EXPECT_TRUE(only<msg::CloseFind>(click(6)));
}

// Two panes side by side (and the right one split again) in a 1000 × 600 body.
App split_workspace(std::uint64_t* outer_split) {
  // Splitting pane 1 first and then the new pane 2 makes the side-by-side split the root, with the
  // stacked one inside its right half. The caller gets the root's id. Panes 2 and 3 also need
  // terminals of their own, as split only changes the tree.
  App app = workspace();
  Tab& tab = app.tabs[0];
  tab.panes.split(1, SplitAxis::SideBySide, 2);
  tab.panes.split(2, SplitAxis::Stacked, 3);
  for (std::uint64_t id : {2u, 3u}) {
    TerminalPane p;
    p.id = id;
    app.terminals.emplace(id, std::move(p));
  }
  *outer_split = *tab.panes.root();
  return app;
}

TEST(PaneGrid, DraggingTheGapSendsTheNewRatio) {
  ui::Headless h({1200, 760});
  std::uint64_t split = 0;
  const App app = split_workspace(&split);
  const View root = pane_grid_view(app);
  View::Layout l;
  h.frame(root, &l);
  // At a ratio of one half the strip is centred on the gap, at x = 600 in this 1200 wide window.
  // It has its own width, kSplitGrab, apart from the gap's.
  const ui::Rect grab = split_grab_rect(SplitAxis::SideBySide, 0.5f, l.rect);
  EXPECT_FLOAT_EQ(grab.width, kSplitGrab);
  EXPECT_FLOAT_EQ(grab.x + grab.width / 2, (1200 - kSplitGap) / 2 + kSplitGap / 2);

  // Each input gets its own frame: the pointer has to be on the strip before the button goes down,
  // and the drag has to have begun before the next move.
  h.mouse_move(grab.x + 1, 300);
  h.frame(root);
  h.mouse_button(0, true);
  h.frame(root);
  h.mouse_move(300 + 1, 320);
  const auto out = h.frame(root);
  ASSERT_EQ(out.size(), 1u);
  const auto* resized = std::get_if<msg::PaneResized>(&out[0]);
  ASSERT_TRUE(resized);
  EXPECT_EQ(resized->split_id, split);
  // Half the gap is taken off the pointer's place and the whole gap off the width: (301 − 1) /
  // (1200 − 2) = 300 / 1198.
  EXPECT_NEAR(resized->ratio, 300.0f / 1198.0f, 1e-5);
  // Far past the edge: held at the least pane size, the drag still live.
  h.mouse_move(5, 320);
  const auto clamped = h.frame(root);
  ASSERT_EQ(clamped.size(), 1u);
  EXPECT_NEAR(std::get<msg::PaneResized>(clamped[0]).ratio, 0.1f, 1e-6);
  h.mouse_button(0, false);
  h.frame(root);
  h.mouse_move(600, 300);
  EXPECT_TRUE(h.frame(root).empty());
}

TEST(PaneGrid, DragRatioKeepsBothSidesUsable) {
  const ui::Rect r{100, 50, 1002, 402};
  struct Case {
    SplitAxis axis;
    float x, y, ratio;
  };
  // The rectangle's origin and half the gap come off first: (601 − 100 − 1) / 1000 = 0.5. Out of
  // range, the larger of a tenth and 50 pixels wins: 50 of 1000 is less than a tenth, so 0.1
  // holds, but 50 of 400 gives 0.125.
  for (const Case& c :
       {Case{SplitAxis::SideBySide, 601, 0, 0.5f}, Case{SplitAxis::SideBySide, 0, 0, 0.1f},
        Case{SplitAxis::SideBySide, 5000, 0, 0.9f}, Case{SplitAxis::Stacked, 0, 251, 0.5f},
        Case{SplitAxis::Stacked, 0, 60, 50.0f / 400.0f},
        Case{SplitAxis::Stacked, 0, 440, 1 - 50.0f / 400.0f}})
    EXPECT_NEAR(split_drag_ratio(c.axis, r, c.x, c.y), c.ratio, 1e-5);
  // No room to drag: the middle, never a division by zero.
  EXPECT_FLOAT_EQ(split_drag_ratio(SplitAxis::SideBySide, {0, 0, 1, 10}, 0, 0), 0.5f);
}

TEST(PaneGrid, ZoomedTabHasNoDivider) {
  ui::Headless h({1200, 760});
  std::uint64_t split = 0;
  App app = split_workspace(&split);
  app.tabs[0].panes.maximize(1);
  const View root = pane_grid_view(app);
  h.mouse_move(600, 300);
  h.frame(root);
  h.mouse_button(0, true);
  h.frame(root);
  h.mouse_move(300, 300);
  // Drags from where the divider would be without the zoom. Other messages may come from the pane
  // itself; just a resize is ruled out.
  for (const auto& m : h.frame(root)) EXPECT_FALSE(std::holds_alternative<msg::PaneResized>(m));
  h.mouse_button(0, false);
  h.frame(root);
}

TEST(TabStrip, ScrollsSidewaysToTheSnappedTab) {
  ui::Headless h({900, 300});
  App app = workspace(12);
  app.active_tab = 11;
  const View root = app_view(app);
  View::Layout l;
  h.frame(root, &l);
  const auto& header_row = l.children.at(0).children.at(0).children.at(0);
  // The tabs scroll on their own; "+" and the picker sit after them.
  const auto& strip = header_row.children.at(3).children.at(0);
  const auto& tabs = strip.children.at(0);
  const ui::Rect last = tabs.children.back().rect;
  EXPECT_GT(last.x, 900);  // out of view before the snap
  // The 1.0 is a share of the scroll range, so this goes all the way to the right. The frame after
  // it lets the new offset take hold before the click.
  h.ops().snap_to("brisklane-tabs", 1.0f, 0.0f);
  h.frame(root);
  // Where the last tab's body now shows: its press selects it.
  const float content_end = strip.children.at(0).rect.x + strip.children.at(0).rect.width;
  const float offset = content_end - (strip.rect.x + strip.rect.width);
  const float x = last.x - offset + 12;
  EXPECT_GT(x, strip.rect.x);
  EXPECT_LT(x, 900);
  const auto out = h.click(root, x, last.y + last.height / 2);
  ASSERT_FALSE(out.empty());
  ASSERT_TRUE(std::holds_alternative<msg::SelectTab>(out.back()));
  EXPECT_EQ(std::get<msg::SelectTab>(out.back()).index, 11u);
  // Tabs scrolled out to the left take no press over the menu titles.
  const auto first = h.click(root, strip.rect.x - 2, last.y + last.height / 2);
  for (const auto& m : first) EXPECT_FALSE(std::holds_alternative<msg::SelectTab>(m));
}

TEST(NarrowWindow, EveryOverlayAtOnceStaysInsideAndUsable) {
  ui::Headless h({480, 300});
  App app = workspace(3);
  app.find_bar = FindBar{"needle", 0, true, false};
  app.notice = "A notice";
  app.palette = palette_with(20);
  app.menu_bar.open_menu = 3;
  app.about_shown = true;
  app.shortcuts_shown = true;
  app.pending_close = PendingClose{CloseTarget{CloseTarget::Quit{}}, {"a", "b", "c"}};
  const View root = app_view(app);
  View::Layout l;
  h.frame(root, &l);
  // Checks the covered layers too, since the whole tree is laid out even where the topmost layer
  // hides it.
  expect_no_negative_sizes(l);
  const auto& card = top_layer(l).children.at(0).children.at(0).rect;
  EXPECT_LE(card.x + card.width, 480);
  EXPECT_LE(card.y + card.height, 300);
  // No files are being dragged, so the close dialog is the topmost layer, and its confirm button
  // must answer despite everything open beneath it.
  const auto& buttons = top_layer(l).children.at(0).children.at(0).children.at(0).children.at(3);
  const auto& confirm = buttons.children.at(2).rect;
  EXPECT_LE(confirm.x + confirm.width, 480);
  EXPECT_TRUE(only<msg::ConfirmClose>(h.click(root, confirm.x + 4, confirm.y + 4)));
}

}  // namespace
}  // namespace brisklane::app
