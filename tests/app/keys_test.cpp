#include "app/keys.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../terminal/session_test_util.hpp"
#include "app/agents/keys.hpp"
#include "app/agents/mission.hpp"
#include "app/boot.hpp"
#include "app/command_table.hpp"
#include "app/explorer/keys.hpp"
#include "app/menus/keys.hpp"
#include "app/panes/keys.hpp"
#include "app/panes/operations.hpp"
#include "app/update.hpp"
#include "app/viewer/keys.hpp"
#include "terminal/operations.hpp"
#include "ui/keys.hpp"

namespace brisklane::app {
namespace {

using N = ui::NamedKey;
using terminal::KeyCode;
using terminal::KeyInput;
using Mods = ui::Modifiers;

constexpr Mods kNone{};
constexpr Mods kShift{.shift = true};
constexpr Mods kCtrl{.ctrl = true};
constexpr Mods kAlt{.alt = true};
constexpr Mods kCtrlShift{.ctrl = true, .shift = true};
constexpr Mods kCtrlAlt{.ctrl = true, .alt = true};
constexpr Mods kAltShift{.shift = true, .alt = true};
constexpr Mods kAltGr{.altgr = true};

msg::KeyEvent named(N key, Mods mods = kNone, bool captured = false) {
  msg::KeyEvent e;
  e.key = key;
  if (key == N::Space) e.character = " ";
  e.modifiers = mods;
  e.captured = captured;
  return e;
}

// A character key: the layout's unshifted character and what it typed.
msg::KeyEvent typed(std::string character, std::optional<std::string> text, Mods mods = kNone,
                    bool captured = false) {
  msg::KeyEvent e;
  e.key = N::Character;
  e.character = std::move(character);
  e.text = std::move(text);
  e.modifiers = mods;
  e.captured = captured;
  return e;
}

// A letter typed without modifiers.
msg::KeyEvent letter(char c, bool captured = false) {
  return typed(std::string(1, c), std::string(1, c), kNone, captured);
}

App app_with_tabs(std::size_t count) {
  App app;
  app.shells = {ShellProfile{"bash", "/bin/bash", {}, ProgramKind::Other}};
  app.key_map = default_key_bindings();
  for (std::size_t i = 0; i < count; ++i)
    handle_now(app, new_tab_with_shell(app, app, std::nullopt, std::nullopt));
  return app;
}

std::size_t pane_count(const App& app) {
  return app.tabs[app.active_tab].panes.panes().size();
}

KeyInput text_input(std::string text, Mods m) {
  KeyInput k = KeyInput::named(KeyCode::Text, m.shift, m.ctrl, m.alt);
  k.text = std::move(text);
  return k;
}

TEST(KeyToTerminal, Table) {
  struct Case {
    N key;
    std::string character;
    std::optional<std::string> text;
    Mods mods;
    std::optional<KeyInput> expected;
    const char* what;
  };
  const std::vector<Case> cases = {
      {N::Enter, "", std::nullopt, kNone, KeyInput::named(KeyCode::Enter), "Enter"},
      {N::Tab, "", std::nullopt, kShift, KeyInput::named(KeyCode::Tab, true), "Shift+Tab"},
      {N::Escape, "", std::nullopt, kNone, KeyInput::named(KeyCode::Escape), "Escape"},
      {N::Backspace, "", std::nullopt, kCtrl, KeyInput::named(KeyCode::Backspace, false, true),
       "Ctrl+Backspace"},
      {N::Delete, "", std::nullopt, kNone, KeyInput::named(KeyCode::Delete), "Delete"},
      {N::Insert, "", std::nullopt, kNone, KeyInput::named(KeyCode::Insert), "Insert"},
      {N::Home, "", std::nullopt, kAlt, KeyInput::named(KeyCode::Home, false, false, true),
       "Alt+Home"},
      {N::End, "", std::nullopt, kNone, KeyInput::named(KeyCode::End), "End"},
      {N::PageUp, "", std::nullopt, kNone, KeyInput::named(KeyCode::PageUp), "PageUp"},
      {N::PageDown, "", std::nullopt, kShift, KeyInput::named(KeyCode::PageDown, true),
       "Shift+PageDown"},
      {N::Up, "", std::nullopt, kCtrlShift, KeyInput::named(KeyCode::Up, true, true),
       "Ctrl+Shift+Up"},
      {N::Down, "", std::nullopt, kNone, KeyInput::named(KeyCode::Down), "Down"},
      {N::Left, "", std::nullopt, kAlt, KeyInput::named(KeyCode::Left, false, false, true),
       "Alt+Left"},
      {N::Right, "", std::nullopt, kNone, KeyInput::named(KeyCode::Right), "Right"},
      {N::F1, "", std::nullopt, kNone, KeyInput::fkey(1), "F1"},
      {N::F5, "", std::nullopt, kCtrl, KeyInput::fkey(5, false, true), "Ctrl+F5"},
      {N::F12, "", std::nullopt, kShift, KeyInput::fkey(12, true), "Shift+F12"},
      {N::Space, " ", " ", kNone, text_input(" ", kNone), "Space"},
      {N::Space, " ", std::nullopt, kCtrl, text_input(" ", kCtrl), "Ctrl+Space"},
      {N::Other, "", std::nullopt, kNone, std::nullopt, "unidentified key"},
      // Plain typing: the typed text, Shift as held.
      {N::Character, "a", "a", kNone, KeyInput::typed("a"), "a"},
      {N::Character, "a", "A", kShift, KeyInput::typed("A", true), "Shift+a"},
      {N::Character, "e", "\xC3\xA9", kNone, KeyInput::typed("\xC3\xA9"), "composed e acute"},
      // Text with control characters is not usable: the key's character.
      {N::Character, "a", "\x1b", kNone, KeyInput::typed("a"), "C0 text"},
      {N::Character, "a", "\x7f", kNone, KeyInput::typed("a"), "DEL text"},
      {N::Character, "a", "x\xC2\x85", kNone, KeyInput::typed("a"), "C1 text"},
      {N::Character, "a", "", kNone, KeyInput::typed("a"), "empty text"},
      {N::Character, "", std::nullopt, kNone, std::nullopt, "nothing at all"},
      // Third-level characters are plain text, however the window reports them.
      {N::Character, "q", "@", kCtrlAlt, KeyInput::typed("@"), "Ctrl+Alt with text"},
      {N::Character, "e", "\xE2\x82\xAC", kAltGr, KeyInput::typed("\xE2\x82\xAC"), "AltGr"},
      {N::Character, "7", "{", Mods{.shift = true, .altgr = true}, KeyInput::typed("{"),
       "AltGr+Shift"},
      {N::Character, "c", std::nullopt, kCtrlAlt, text_input("c", kCtrlAlt),
       "Ctrl+Alt without text"},
      // Ctrl and Alt chords: the character with the modifiers.
      {N::Character, "c", std::nullopt, kCtrl, text_input("c", kCtrl), "Ctrl+c"},
      {N::Character, "c", std::nullopt, kCtrlShift, text_input("c", kCtrlShift), "Ctrl+Shift+c"},
      {N::Character, "x", "x", kAlt, text_input("x", kAlt), "Alt+x"},
      // Shift applies through the typed text: Alt+Shift+. is Meta+>.
      {N::Character, ".", ">", kAltShift, text_input(">", kAltShift), "Alt+Shift+."},
      {N::Character, "1", "!", kCtrlShift, text_input("!", kCtrlShift), "Ctrl+Shift+1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(key_to_terminal(c.key, c.character, c.text, c.mods), c.expected) << c.what;
  }
}

TEST(KeyToTerminal, BytesTheProgramReceives) {
  auto bytes = [](N key, std::string character, std::optional<std::string> text, Mods mods) {
    auto input = key_to_terminal(key, character, text, mods);
    if (!input) return std::string("<none>");
    return terminal::encode_key(*input, false, 0).value_or("<none>");
  };
  EXPECT_EQ(bytes(N::Character, "c", std::nullopt, kCtrl), "\x03");
  EXPECT_EQ(bytes(N::Character, "c", std::nullopt, kCtrlAlt), "\x1b\x03");
  EXPECT_EQ(bytes(N::Character, "q", "@", kCtrlAlt), "@");
  EXPECT_EQ(bytes(N::Character, "q", "@", kAltGr), "@");
  EXPECT_EQ(bytes(N::Character, ".", ">", kAltShift), "\x1b>");
  EXPECT_EQ(bytes(N::Space, " ", std::nullopt, kCtrl), std::string(1, '\0'));
  EXPECT_EQ(bytes(N::Left, "", std::nullopt, kAlt), "\x1b[1;3D");
}

TEST(ViewerKey, Table) {
  using K = ViewerKeyAction::Kind;
  auto scroll = [](std::int32_t n) { return ViewerKeyAction{K::Scroll, n}; };
  struct Case {
    msg::KeyEvent key;
    std::uint64_t rows;
    std::optional<ViewerKeyAction> expected;
  };
  const std::vector<Case> cases = {
      {named(N::Up), 30, scroll(1)},
      {named(N::Down), 30, scroll(-1)},
      {named(N::PageUp), 30, scroll(29)},
      {named(N::PageDown), 30, scroll(-29)},
      {named(N::PageDown), 10, scroll(-9)},
      {named(N::PageUp), 0, scroll(0)},
      {named(N::Home), 30, scroll(kViewerScrollToEnd)},
      {named(N::End), 30, scroll(-kViewerScrollToEnd)},
      {named(N::F3), 30, ViewerKeyAction{K::FindNext}},
      {named(N::F3, kShift), 30, ViewerKeyAction{K::FindPrevious}},
      {named(N::Escape), 30, ViewerKeyAction{K::Escape}},
      {typed("c", std::nullopt, kCtrl), 30, ViewerKeyAction{K::CopySelection}},
      {typed("C", std::nullopt, kCtrl), 30, ViewerKeyAction{K::CopySelection}},
      {typed("f", std::nullopt, kCtrl), 30, ViewerKeyAction{K::OpenFind}},
      {typed("a", std::nullopt, kCtrl), 30, ViewerKeyAction{K::SelectAll}},
      // Only Ctrl, and only the one character.
      {typed("c", std::nullopt, kCtrlShift), 30, std::nullopt},
      {typed("f", std::nullopt, kCtrlAlt), 30, std::nullopt},
      {typed("a", "a"), 30, std::nullopt},
      {named(N::Enter), 30, std::nullopt},
      {named(N::Tab), 30, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(viewer_key(c.key, c.rows), c.expected)
        << static_cast<int>(c.key.key) << " '" << c.key.character << "' rows " << c.rows;
  }
}

TEST(ExplorerKey, TableAndPageSize) {
  struct Case {
    N key;
    Mods mods;
    std::optional<ExplorerMove> expected;
  };
  const std::vector<Case> cases = {
      {N::Enter, kNone, ExplorerMove::Enter},   {N::Down, kNone, ExplorerMove::Down},
      {N::Left, kNone, ExplorerMove::Left},     {N::Right, kNone, ExplorerMove::Right},
      {N::Up, kNone, ExplorerMove::Up},         {N::End, kNone, ExplorerMove::End},
      {N::Home, kNone, ExplorerMove::Home},     {N::PageDown, kNone, ExplorerMove::PageDown},
      {N::PageUp, kNone, ExplorerMove::PageUp}, {N::Tab, kNone, std::nullopt},
      {N::Space, kNone, std::nullopt},          {N::Escape, kNone, std::nullopt},
      {N::Character, kNone, std::nullopt},      {N::Down, kShift, std::nullopt},
      {N::Enter, kCtrl, std::nullopt},          {N::Up, kAlt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(explorer_key(c.key, c.mods), c.expected) << static_cast<int>(c.key);
  }
  EXPECT_EQ(explorer_page_rows(300), 13u);
  EXPECT_EQ(explorer_page_rows(44), 2u);
  EXPECT_EQ(explorer_page_rows(22), 1u);
  EXPECT_EQ(explorer_page_rows(21.9f), 1u);
  EXPECT_EQ(explorer_page_rows(0), 1u);
  EXPECT_EQ(explorer_page_rows(-50), 1u);
  EXPECT_EQ(explorer_page_rows(std::nanf("")), 1u);
  EXPECT_GE(explorer_page_rows(std::numeric_limits<float>::infinity()), 1u);
}

TEST(MissionPageKey, MovesWrapAndActions) {
  const std::vector<std::uint64_t> cards = {5, 7, 9};
  struct Case {
    std::optional<std::uint64_t> selection;
    N key;
    Mods mods;
    std::optional<std::uint64_t> selected;
  };
  const std::vector<Case> moves = {
      {std::nullopt, N::Tab, kNone, 5}, {9, N::Tab, kNone, 5},
      {5, N::Tab, kShift, 9},           {7, N::Down, kNone, 9},
      {9, N::Right, kNone, 5},          {5, N::Up, kNone, 9},
      {7, N::Left, kNone, 5},           {std::nullopt, N::Left, kNone, 5},
      {42, N::Down, kNone, 5},  // a selection that is no card
      {7, N::Character, kNone, 7},
  };
  for (const Case& c : moves) {
    PageKeyOutcome out = mission_page_key(cards, c.selection, c.key, c.mods);
    EXPECT_EQ(out.selection, c.selected)
        << c.selection.value_or(0) << " key " << static_cast<int>(c.key);
    EXPECT_FALSE(out.command);
  }
  // No cards: a move clears the selection.
  EXPECT_FALSE(mission_page_key({}, 7, N::Tab, kNone).selection);

  PageKeyOutcome enter = mission_page_key(cards, 7, N::Enter, kNone);
  ASSERT_TRUE(enter.command);
  EXPECT_EQ(*enter.command, Command::with_key(CommandKind::GoToTerminal, 7));
  EXPECT_FALSE(mission_page_key(cards, std::nullopt, N::Enter, kNone).command);
  EXPECT_FALSE(mission_page_key(cards, 42, N::Enter, kNone).command);
  PageKeyOutcome escape = mission_page_key(cards, 7, N::Escape, kNone);
  ASSERT_TRUE(escape.command);
  EXPECT_EQ(escape.command->kind, CommandKind::MissionControl);
}

TEST(MissionPageKey, CardsAreAgentPanesInTabOrder) {
  App app = app_with_tabs(2);
  const std::uint64_t first = app.tabs[0].focused;
  const std::uint64_t second = app.tabs[1].focused;
  EXPECT_TRUE(mission_pane_order(app).empty());
  app.terminals.at(second).agent = AgentKind::Codex;
  app.terminals.at(first).agent = AgentKind::Claude;
  app.terminals.at(first).start_folder = app.terminals.at(second).start_folder = "/work";
  EXPECT_EQ(mission_pane_order(app), (std::vector<std::uint64_t>{first, second}));
}

// A menu bar of two menus: the first holds separators, commands that
// cannot run now (no second tab) and two that can.
App app_with_menus() {
  App app;
  app.key_map = default_key_bindings();
  const Command next(CommandKind::NextTab);          // disabled: one tab at most
  const Command previous(CommandKind::PreviousTab);  // disabled too
  app.menus = {
      Menu{{next, std::nullopt, Command(CommandKind::About), previous,
            Command(CommandKind::KeyboardShortcuts), std::nullopt},
           "First"},
      Menu{{std::nullopt, next}, "Second"},
  };
  app.menu_bar = MenuBar{0, std::nullopt};
  return app;
}

TEST(MenuKey, ArrowsSkipSeparatorsAndDisabledItemsAndWrap) {
  App app = app_with_menus();
  const std::vector<std::pair<N, std::optional<std::size_t>>> steps = {
      {N::Down, 2}, {N::Down, 4}, {N::Down, 2},  // wraps past the separator and disabled item
      {N::Up, 4},   {N::Up, 2},
  };
  for (const auto& [key, expected] : steps) {
    menu_key(app, app, key);
    EXPECT_EQ(app.menu_bar.hovered_item, expected) << static_cast<int>(key);
  }
  // Up from nothing: the last item is a separator, so the search goes back.
  app.menu_bar.hovered_item.reset();
  menu_key(app, app, N::Up);
  EXPECT_EQ(app.menu_bar.hovered_item, 4u);

  // Left and Right switch menus, wrapping, with nothing highlighted.
  menu_key(app, app, N::Right);
  EXPECT_EQ(app.menu_bar.open_menu, 1u);
  EXPECT_FALSE(app.menu_bar.hovered_item);
  menu_key(app, app, N::Right);
  EXPECT_EQ(app.menu_bar.open_menu, 0u);
  menu_key(app, app, N::Left);
  EXPECT_EQ(app.menu_bar.open_menu, 1u);

  // A menu with no item to stop at stays open with nothing highlighted.
  menu_key(app, app, N::Down);
  EXPECT_TRUE(app.menu_bar.is_open());
  EXPECT_FALSE(app.menu_bar.hovered_item);

  // Character keys change nothing; Escape closes.
  menu_key(app, app, N::Character);
  EXPECT_EQ(app.menu_bar.open_menu, 1u);
  menu_key(app, app, N::Escape);
  EXPECT_FALSE(app.menu_bar.is_open());
}

TEST(MenuKey, EnterRunsOnlyAnEnabledHighlightedItem) {
  App app = app_with_menus();
  // Nothing highlighted, then a disabled item: nothing runs.
  update(app, named(N::Enter));
  EXPECT_TRUE(app.menu_bar.is_open());
  app.menu_bar.hovered_item = 0;
  update(app, named(N::Enter));
  EXPECT_TRUE(app.menu_bar.is_open());
  // Through the key routing: Down then Space runs About and closes the bar.
  app.menu_bar.hovered_item.reset();
  update(app, named(N::Down));
  update(app, named(N::Space));
  EXPECT_TRUE(app.about_shown);
  EXPECT_FALSE(app.menu_bar.is_open());
}

TEST(MenuKey, TheCommandsTaskReachesTheRuntime) {
  // Quit asks which programs still run, in a background job: dropping the
  // task would leave the menu choice without effect.
  App app = app_with_tabs(1);
  app.menus = {Menu{{Command(CommandKind::Quit)}, "File"}};
  app.menu_bar = MenuBar{0, 0};
  Task t = update(app, named(N::Enter));
  EXPECT_FALSE(t.empty());
  EXPECT_FALSE(app.menu_bar.is_open());
}

class PaletteKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    app = app_with_tabs(1);
    run_command(app, Command(CommandKind::CommandPalette));
    ASSERT_TRUE(app.palette);
    ASSERT_GT(app.palette->rows.size(), 10u);
  }
  App app = App{};
};

TEST_F(PaletteKeys, ItsChordOrEscapeClosesItEvenWhenCaptured) {
  update(app, typed("p", std::nullopt, kCtrlShift, true));
  EXPECT_FALSE(app.palette);
  run_command(app, Command(CommandKind::CommandPalette));
  update(app, named(N::Escape, kNone, true));
  EXPECT_FALSE(app.palette);
}

TEST_F(PaletteKeys, SelectionMoves) {
  const std::size_t n = app.palette->rows.size();
  const std::vector<std::pair<msg::KeyEvent, std::size_t>> steps = {
      {named(N::PageDown), 8}, {named(N::Down), 9},
      {named(N::Up), 8},       {named(N::PageUp), 0},
      {named(N::Tab), 1},      {named(N::Tab, kShift), 0},
      {named(N::Up), n - 1},   {named(N::Tab, kCtrl), n - 1},
  };
  for (const auto& [key, expected] : steps) {
    update(app, key);
    ASSERT_TRUE(app.palette);
    EXPECT_EQ(app.palette->selected, expected) << static_cast<int>(key.key);
  }
  // Captured keys were the input's own.
  update(app, named(N::Down, kNone, true));
  EXPECT_EQ(app.palette->selected, n - 1);
}

// The keys as the window makes them while the palette's input has the
// keyboard: the moves are the palette's, the letters the input's.
TEST_F(PaletteKeys, ArrowsKeypadTabAndPagesMoveWhileItsInputHasTheKeys) {
  auto key = [](SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return msg::KeyEvent{*ui::keys::from_sdl(e, ui::keys::TextFocus::SingleLine)};
  };
  const std::vector<std::pair<msg::KeyEvent, std::size_t>> steps = {
      {key(SDLK_DOWN), 1},   {key(SDLK_KP_2), 2},
      {key(SDLK_TAB), 3},    {key(SDLK_PAGEDOWN), 11},
      {key(SDLK_KP_8), 10},  {key(SDLK_UP), 9},
      {key(SDLK_PAGEUP), 1}, {key(SDLK_TAB, KMOD_LSHIFT), 0},
  };
  for (const auto& [k, expected] : steps) {
    update(app, k);
    ASSERT_TRUE(app.palette);
    EXPECT_EQ(app.palette->selected, expected) << static_cast<int>(k.key);
  }
  update(app, key(SDLK_a));
  EXPECT_EQ(app.palette->query, "");  // typed by the input, not twice
}

TEST_F(PaletteKeys, OnlyPrintableTextWithoutCtrlOrAltExtendsTheQuery) {
  update(app, typed("n", "n"));
  update(app, typed("e", "E", kShift));
  update(app, typed("w", "w", kCtrl));
  update(app, typed("w", "w", kAlt));
  update(app, typed("w", "\x7f"));
  update(app, typed("w", "\xC2\x9B"));  // CSI as one C1 character
  update(app, typed("w", "w", kNone, true));
  EXPECT_EQ(app.palette->query, "nE");
  update(app, named(N::Space));
  EXPECT_EQ(app.palette->query, "nE");  // Space typed no text here
  msg::KeyEvent space = named(N::Space);
  space.text = " ";
  update(app, space);
  EXPECT_EQ(app.palette->query, "nE ");
  ASSERT_FALSE(app.palette->rows.empty());
  EXPECT_EQ(app.palette->rows.front().item.command, Command(CommandKind::NewTab));
}

TEST_F(PaletteKeys, EnterRunsTheSelectedRow) {
  for (char c : std::string("about")) update(app, letter(c));
  ASSERT_FALSE(app.palette->rows.empty());
  ASSERT_EQ(app.palette->rows[app.palette->selected].item.command, Command(CommandKind::About));
  update(app, named(N::Enter));
  EXPECT_FALSE(app.palette);
  EXPECT_TRUE(app.about_shown);
}

TEST(HandleKey, DialogsHoldEveryKey) {
  App app = app_with_tabs(1);
  app.pending_paste = PendingPaste{app.tabs[0].focused, "a\nb"};
  update(app, letter('x'));
  update(app, named(N::Tab));
  EXPECT_TRUE(app.pending_paste);
  update(app, named(N::Escape));
  EXPECT_FALSE(app.pending_paste);

  app.shortcuts_shown = true;
  update(app, letter('q'));
  update(app, named(N::Enter, kNone, true));  // a text input's Enter
  EXPECT_TRUE(app.shortcuts_shown);
  update(app, named(N::Enter));
  EXPECT_FALSE(app.shortcuts_shown);

  app.about_shown = true;
  update(app, typed("p", std::nullopt, kCtrlShift));  // the palette chord
  EXPECT_FALSE(app.palette);
  update(app, named(N::Escape, kNone, true));
  EXPECT_FALSE(app.about_shown);

  app.worktree_dialog = WorktreeDialog{};
  update(app, named(N::Escape));
  EXPECT_FALSE(app.worktree_dialog);

  app.remove_worktree_dialog = RemoveWorktreeDialog{};
  update(app, named(N::Enter, kNone, true));
  update(app, named(N::Escape));
  EXPECT_FALSE(app.remove_worktree_dialog);
}

TEST(HandleKey, PendingCloseSwallowsLettersAndAnswersEnterAndEscape) {
  App app = app_with_tabs(2);
  const std::uint64_t pane = app.tabs[1].focused;
  const CloseTarget target{CloseTarget::Pane{pane}};
  app.pending_close = PendingClose{target, {"vim"}};
  // Letters, the close chord and a tab switch do nothing.
  for (const msg::KeyEvent& k : {letter('y'), typed("w", std::nullopt, kCtrlShift),
                                 typed("1", "1", kAlt), named(N::Tab, kCtrl)}) {
    update(app, k);
    ASSERT_TRUE(app.pending_close);
  }
  EXPECT_EQ(app.active_tab, 1u);
  EXPECT_EQ(app.tabs.size(), 2u);
  update(app, named(N::Escape));
  EXPECT_FALSE(app.pending_close);

  // Enter confirms even while a text input has the keys.
  app.pending_close = PendingClose{target, {"vim"}};
  update(app, named(N::Enter, kNone, true));
  EXPECT_FALSE(app.pending_close);
  EXPECT_FALSE(app.terminals.contains(pane));
}

TEST(HandleKey, AltLeftMovesTheFocusOnlyBetweenPanes) {
  App app = app_with_tabs(1);
  const std::uint64_t left = app.tabs[0].focused;
  run_command(app, Command(CommandKind::SplitRight));
  ASSERT_EQ(pane_count(app), 2u);
  const std::uint64_t right = app.tabs[0].focused;
  ASSERT_NE(left, right);
  update(app, named(N::Left, kAlt));
  EXPECT_EQ(app.tabs[0].focused, left);
  update(app, named(N::Right, kAlt));
  EXPECT_EQ(app.tabs[0].focused, right);
}

TEST(HandleKey, ChordsOnAUsLayout) {
  App app = app_with_tabs(1);
  // Ctrl+Shift+1: the key typed '!' (or nothing); its own character is '1'.
  update(app, typed("1", "!", kCtrlShift));
  EXPECT_EQ(app.tabs.size(), 2u);
  update(app, typed("1", std::nullopt, kCtrlShift));
  EXPECT_EQ(app.tabs.size(), 3u);
  // Alt+1 selects the first tab.
  update(app, typed("1", "1", kAlt));
  EXPECT_EQ(app.active_tab, 0u);
  // Alt+Shift+= types '+': the built-in split.
  update(app, typed("=", "+", kAltShift));
  EXPECT_EQ(pane_count(app), 2u);

  // A chord named by the shifted character fires from the same key.
  const std::vector<std::pair<std::string, std::string>> keys = {
      {"Alt+Shift++", "keyboard_shortcuts"}};
  app.key_map = build_key_map(keys).bindings;
  update(app, typed("=", "+", kAltShift));
  EXPECT_TRUE(app.shortcuts_shown);
  EXPECT_EQ(pane_count(app), 2u);
}

TEST(HandleKey, FocusedExplorerKeepsModifiersAndLetsOtherKeysGo) {
  App app = app_with_tabs(1);
  app.side_panel = SidePanel::Explorer;
  app.screen.focus.explorer = true;
  // Shift alone reaches the application as no key at all.
  SDL_Event shift{};
  shift.type = SDL_KEYDOWN;
  shift.key.keysym.sym = SDLK_LSHIFT;
  shift.key.keysym.mod = KMOD_LSHIFT;
  EXPECT_FALSE(ui::keys::from_sdl(shift, ui::keys::TextFocus::None));
  // Moves keep the focus.
  for (N k : {N::Down, N::PageDown, N::Enter, N::Home}) {
    update(app, named(k));
    EXPECT_TRUE(app.screen.focus.explorer) << static_cast<int>(k);
  }
  // A bound key runs without taking the focus away.
  update(app, typed("m", std::nullopt, kCtrlShift));  // toggle_monitor
  EXPECT_EQ(app.side_panel, SidePanel::Monitor);
  app.side_panel = SidePanel::Explorer;
  app.screen.focus.explorer = true;
  // A letter goes on towards the terminal.
  update(app, letter('a'));
  EXPECT_FALSE(app.screen.focus.explorer);
  app.screen.focus.explorer = true;
  update(app, named(N::Escape));
  EXPECT_FALSE(app.screen.focus.explorer);
}

TEST(HandleKey, PanelsFindBarsAndPages) {
  App app = app_with_tabs(1);

  // The git panel's diff view swallows everything but its Escape.
  app.git.diff = DiffView{};
  update(app, typed("p", std::nullopt, kCtrlShift));
  EXPECT_FALSE(app.palette);
  update(app, named(N::Escape));
  EXPECT_FALSE(app.git.diff);
  app.git.history = HistoryView{};
  update(app, named(N::Escape));
  EXPECT_FALSE(app.git.history);

  // The terminal find bar closes on Escape, even from its own input.
  app.find_bar = FindBar{};
  update(app, letter('z', true));
  EXPECT_TRUE(app.find_bar);
  update(app, named(N::Escape, kNone, true));
  EXPECT_FALSE(app.find_bar);

  // The go-to-folder input closes on Escape and drops the text focus.
  app.explorer.go_to_folder = GoToFolder{};
  Task t = update(app, named(N::Escape, kNone, true));
  EXPECT_FALSE(app.explorer.go_to_folder);
  EXPECT_EQ(t.all<Task::UnfocusAll>().size(), 1u);

  // The floating studio: Tab moves the focus, its chord and Escape close it.
  app.prompt_studio = PromptStudio{};
  t = update(app, named(N::Tab, kShift));
  EXPECT_EQ(t.all<Task::FocusPrevious>().size(), 1u);
  update(app, typed("t", std::nullopt, kCtrlShift));  // new_tab: swallowed
  EXPECT_EQ(app.tabs.size(), 1u);
  update(app, typed("i", std::nullopt, kCtrlShift, true));
  EXPECT_TRUE(app.prompt_studio);  // the chord counts only when not captured
  update(app, typed("i", std::nullopt, kCtrlShift));
  EXPECT_FALSE(app.prompt_studio);

  // The docked studio with the keys: bindings only (the new tab takes the
  // keys), Escape gives the keys up.
  app.studio_docked = true;
  app.prompt_studio = PromptStudio{};
  app.screen.focus.studio = true;
  update(app, letter('q'));
  update(app, typed("t", std::nullopt, kCtrlShift));
  EXPECT_EQ(app.tabs.size(), 2u);
  EXPECT_FALSE(app.screen.focus.studio);
  app.screen.focus.studio = true;
  t = update(app, named(N::Escape));
  EXPECT_FALSE(app.screen.focus.studio);
  EXPECT_EQ(t.all<Task::UnfocusAll>().size(), 1u);
  app.prompt_studio.reset();
  app.studio_docked = false;

  // The viewer with the keys: its Escape gives them up.
  app.viewer.shown = true;
  app.screen.focus.viewer = true;
  update(app, named(N::Escape));
  EXPECT_FALSE(app.screen.focus.viewer);

  // Full-window pages close on Escape and swallow the rest.
  run_command(app, Command(CommandKind::GitDashboard));
  ASSERT_TRUE(app.screen.shows(Page::ControlCenter));
  update(app, letter('q'));
  EXPECT_TRUE(app.screen.shows(Page::ControlCenter));
  update(app, named(N::Escape));
  EXPECT_FALSE(app.screen.shows(Page::ControlCenter));
  run_command(app, Command(CommandKind::CompareWorktrees));
  ASSERT_TRUE(app.screen.shows(Page::Compare));
  update(app, named(N::Escape));
  EXPECT_FALSE(app.screen.shows(Page::Compare));
}

// A command that opens a terminal gives it the keys: the viewer, the
// explorer and the studio let go of them, and so does any text input.
TEST(HandleKey, ACommandThatOpensATerminalGivesItTheKeys) {
  for (const Command& command :
       {Command(CommandKind::NewTab), Command::new_tab_with_shell(0),
        Command(CommandKind::SplitRight), Command(CommandKind::SplitDown)}) {
    App app = app_with_tabs(1);
    app.viewer.shown = true;
    app.screen.focus.viewer = true;
    app.side_panel = SidePanel::Explorer;
    app.screen.focus.explorer = true;
    app.prompt_studio = PromptStudio{};
    app.screen.focus.studio = true;
    const std::uint64_t before = focused_terminal(app)->id;
    Task t = run_command(app, command);
    ASSERT_NE(focused_terminal(app)->id, before) << command_id(command);
    EXPECT_FALSE(app.screen.focus.viewer) << command_id(command);
    EXPECT_FALSE(app.screen.focus.explorer) << command_id(command);
    EXPECT_FALSE(app.screen.focus.studio) << command_id(command);
    EXPECT_EQ(t.all<Task::UnfocusAll>().size(), 1u) << command_id(command);
    // Typing now reaches the new terminal, not the viewer.
    EXPECT_FALSE(viewer_has_keys(app));
  }
  // A command that opens nothing leaves the keys where they are.
  App app = app_with_tabs(1);
  app.viewer.shown = true;
  app.screen.focus.viewer = true;
  Task t = run_command(app, Command(CommandKind::About));
  EXPECT_TRUE(app.screen.focus.viewer);
  EXPECT_TRUE(t.all<Task::UnfocusAll>().empty());
}

TEST(HandleKey, EnterStartsTheShellOfAPaneWithoutOne) {
  App app = app_with_tabs(1);
  TerminalPane& pane = app.terminals.at(app.tabs[0].focused);
  // Still waiting for its first size: the size report starts it, not Enter.
  update(app, named(N::Enter));
  EXPECT_FALSE(pane.session);
  // The shell ended: other keys do nothing, Enter starts it again.
  pane.awaiting_first_size = false;
  pane.cols = 80;
  pane.rows = 24;
  update(app, letter('x'));
  update(app, named(N::Space));
  EXPECT_FALSE(pane.session);
  update(app, named(N::Enter));
  EXPECT_TRUE(pane.session);
}

// One tab whose pane runs a real interactive bash.
class BashKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    app = app_with_tabs(1);
    pane = app.tabs[0].focused;
    auto started = terminal::spawn_session(terminal::testing::bash_options(100, 24), log.sender());
    ASSERT_TRUE(started.ok());
    session = &app.terminals.at(pane).session.emplace(std::move(started).value());
    ASSERT_TRUE(at_prompt());
  }

  bool at_prompt() {
    return terminal::testing::wait_until([&] { return terminal::waiting_at_prompt(*session); });
  }
  bool screen_has(const std::string& text) {
    return terminal::testing::wait_until([&] { return grid().find(text) != std::string::npos; });
  }
  std::string grid() { return terminal::testing::grid_text(*session); }

  // Waits until the shell runs `name` as a child, so that keys typed from
  // now on reach that program and not the shell between two commands.
  bool runs(const std::string& name) {
    if (!session->pid) return false;
    const std::string parent = std::to_string(*session->pid);
    return terminal::testing::wait_until([&] {
      std::error_code ec;
      for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // pid (comm) state ppid ...
        const auto open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        std::string state, ppid;
        rest >> state >> ppid;
        if (ppid == parent && line.substr(open + 1, close - open - 1) == name) return true;
      }
      return false;
    });
  }

  void type(const std::string& text) {
    for (char c : text) {
      if (c == ' ') {
        msg::KeyEvent space = named(N::Space);
        space.text = " ";
        update(app, space);
      } else {
        update(app, letter(c));
      }
    }
  }

  App app;
  terminal::testing::EventLog log;
  std::uint64_t pane = 0;
  terminal::TerminalSession* session = nullptr;  // owned by the pane record
};

TEST_F(BashKeys, TypedLineRunsOnEnter) {
  // A captured key was a text input's: the shell never sees it.
  update(app, letter('z', true));
  type("echo hi");
  update(app, named(N::Enter));
  ASSERT_TRUE(screen_has("$ echo hi\nhi\n")) << grid();
  EXPECT_EQ(grid().find('z'), std::string::npos) << grid();
}

TEST_F(BashKeys, CtrlCInterruptsAProgram) {
  type("sleep 100");
  update(app, named(N::Enter));
  ASSERT_TRUE(runs("sleep")) << grid();
  update(app, typed("c", std::nullopt, kCtrl));
  EXPECT_TRUE(at_prompt()) << grid();
}

// The pane record follows the live session: a selection enables Copy, the
// shell's prompt marks enable the command jumps; a copy keeps the selection
// (it is the primary selection too), and clearing it disables Copy again.
TEST_F(BashKeys, SelectionAndPromptMarksEnableTheirCommands) {
  // The prompt's row mark comes with its text, after the prompt's start; a
  // selection over cells the prompt has not reached yet gives no text.
  ASSERT_TRUE(screen_has("$")) << grid();
  ASSERT_TRUE(terminal::testing::wait_until([&] {
    refresh_pane_by_id(app, app, pane);
    return command_enabled(app, Command(CommandKind::PreviousCommand));
  })) << grid();
  EXPECT_TRUE(command_enabled(app, Command(CommandKind::CopyLastOutput)));
  EXPECT_FALSE(command_enabled(app, Command(CommandKind::Copy)));
  terminal::selection_start(*session, 0, 0, vt::Side::Left);
  terminal::selection_update(*session, 4, 0, vt::Side::Right);
  refresh_pane_by_id(app, app, pane);
  EXPECT_TRUE(command_enabled(app, Command(CommandKind::Copy)));
  Task copied = update(app, typed("c", std::nullopt, kCtrlShift));
  ASSERT_EQ(copied.all<Task::WriteClipboard>().size(), 1u) << grid();
  EXPECT_TRUE(command_enabled(app, Command(CommandKind::Copy)));
  terminal::clear_selection(*session);
  refresh_pane_by_id(app, app, pane);
  EXPECT_FALSE(command_enabled(app, Command(CommandKind::Copy)));
}

TEST_F(BashKeys, CtrlShiftCCopiesCtrlVAndAltLeftWithOnePaneAreSent) {
  // cat shows the bytes it reads; a Ctrl+C that reached it would end it.
  type("cat -v");
  update(app, named(N::Enter));
  ASSERT_TRUE(runs("cat")) << grid();
  // The echo may still be on its way to the screen the selection reads.
  ASSERT_TRUE(screen_has("$ cat -v")) << grid();

  // The only pane: Alt+Left (bound to a focus move) goes to the program.
  update(app, named(N::Left, kAlt));
  // With a selection, Ctrl+Shift+C copies with LF line ends and sends nothing.
  terminal::selection_start(*session, 0, 0, vt::Side::Left);
  terminal::selection_update(*session, 4, 0, vt::Side::Right);
  refresh_pane_by_id(app, app, pane);
  const std::optional<std::string> selected = terminal::selection_text(*session);
  ASSERT_TRUE(selected && !selected->empty()) << grid();
  Task copied = update(app, typed("c", std::nullopt, kCtrlShift));
  ASSERT_EQ(copied.all<Task::WriteClipboard>().size(), 1u);
  EXPECT_EQ(copied.all<Task::WriteClipboard>()[0]->text, *selected);
  // Ctrl+V is the program's: the terminal's literal-next turns it into the
  // two bytes cat -v shows for it, and no clipboard read starts.
  Task pasted = update(app, typed("v", std::nullopt, kCtrl));
  EXPECT_TRUE(pasted.all<Task::ReadClipboard>().empty());
  update(app, typed("v", std::nullopt, kCtrl));
  update(app, letter('A'));
  update(app, named(N::Enter));
  // The terminal echoes the line, then cat prints it.
  ASSERT_TRUE(screen_has("cat -v\n^[[1;3D^VA\n^[[1;3D^VA\n")) << grid();
}

// Scrolled back, a typed key goes to the shell and brings the view back to
// the live screen, where what was typed shows.
TEST_F(BashKeys, TypingOrPastingReturnsAScrolledBackViewToTheBottom) {
  type("seq 1 300");
  update(app, named(N::Enter));
  ASSERT_TRUE(screen_has("300\n")) << grid();
  ASSERT_TRUE(at_prompt()) << grid();
  const TerminalPane& record = app.terminals.at(pane);
  // The rest of the prompt may still be arriving and bring the view down;
  // scroll back until it stays.
  auto scroll_back = [&] {
    return terminal::testing::wait_until([&] {
      refresh_pane_by_id(app, app, pane);
      if (record.snapshot.display_offset == 0) update(app, msg::Pane{pane, PaneAction::Scroll{40}});
      return record.snapshot.display_offset == 40u;
    });
  };
  ASSERT_TRUE(scroll_back()) << grid();
  type("echo seen");
  EXPECT_EQ(record.snapshot.display_offset, 0u);
  update(app, named(N::Enter));
  EXPECT_TRUE(screen_has("\nseen\n")) << grid();
  // A paste does the same.
  ASSERT_TRUE(at_prompt()) << grid();
  ASSERT_TRUE(scroll_back()) << grid();
  update(app, msg::ClipboardRead{"echo pasted"});
  EXPECT_EQ(record.snapshot.display_offset, 0u);
}

// Ctrl+C is the program's even over a selection: a runaway program must stop.
TEST_F(BashKeys, CtrlCWithASelectionInterrupts) {
  type("sleep 100");
  update(app, named(N::Enter));
  ASSERT_TRUE(runs("sleep")) << grid();
  ASSERT_TRUE(screen_has("$ sleep 100")) << grid();
  terminal::selection_start(*session, 0, 0, vt::Side::Left);
  terminal::selection_update(*session, 4, 0, vt::Side::Right);
  refresh_pane_by_id(app, app, pane);
  ASSERT_TRUE(command_enabled(app, Command(CommandKind::Copy)));
  Task t = update(app, typed("c", std::nullopt, kCtrl));
  EXPECT_TRUE(t.all<Task::WriteClipboard>().empty());
  EXPECT_TRUE(at_prompt()) << grid();
}

}  // namespace
}  // namespace brisklane::app
