/*
 * Decides where a key press goes: handle_key offers it to one surface after another, from dialogs
 * down to the focused terminal, and the first that claims it ends the search. Surfaces with
 * several keys have a handler of their own; binding_key looks the key up in the user's key map and
 * runs the command. Some handlers change state in App directly, others send a message through
 * update() or run a command, and the resulting Task goes back to the caller. The mappings for
 * viewer, explorer, mission page and terminal keys touch no App state, so they depend on their
 * arguments alone.
 */
#include "app/key_routing.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "app/commands.hpp"
#include "app/fuzzy.hpp"
#include "app/insert_text.hpp"
#include "app/keymap_ui.hpp"
#include "app/menus.hpp"
#include "app/palette.hpp"
#include "app/pane_events.hpp"
#include "app/run_command.hpp"
#include "app/update.hpp"
#include "terminal/operations.hpp"
#include "terminal/session.hpp"

namespace brisklane::app {
namespace {

using N = ui::NamedKey;
using terminal::KeyCode;
using terminal::KeyInput;

// Rows that PageUp and PageDown move in the palette; signed, because PageUp uses it negated.
constexpr std::int64_t kPalettePage = 8;
constexpr float kExplorerRowHeight = 22.0f;

std::optional<Command> bound_command(const App& app, const msg::KeyEvent& key) {
  return lookup_key(app.key_map, key);
}

// Compares only the command's kind, so a binding whose command carries an argument matches as
// well.
bool bound_to(const App& app, const msg::KeyEvent& key, CommandKind kind) {
  const std::optional<Command> c = bound_command(app, key);
  return c && c->kind == kind;
}

// Text a program may receive as typed: present, not empty, and free of C0
// and C1 control characters (malformed bytes decode into the C1 range too).
bool usable_text(const std::optional<std::string>& text) {
  if (!text || text->empty()) return false;
  for (char32_t c : decode_utf8(*text)) {
    // One control character refuses the whole text instead of being cut out: "a\n" gives false
    // because of 0x0A.
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
  }
  return true;
}

// Accepts both letter cases, since Caps Lock can turn the character into a capital without Shift
// being held: for 'c' (99) the second test compares with 99 - 32 = 67, 'C'.
bool ctrl_only_with(const msg::KeyEvent& key, char lower) {
  const ui::Modifiers& m = key.modifiers;
  if (!m.ctrl || m.shift || m.alt || key.key != N::Character) return false;
  return key.character.size() == 1 &&
         (key.character[0] == lower || key.character[0] == lower - ('a' - 'A'));
}

// A captured key has already been used by a focused input, so acting on its Enter again would
// handle one press twice.
bool enter_not_captured(const msg::KeyEvent& key) {
  return key.key == N::Enter && !key.captured;
}

// The focused pane's live session with a selection that gives a text.
bool focused_selection(App& app) {
  const TerminalPane* pane = focused_terminal(app);
  if (!pane) return false;
  terminal::TerminalSession* session = pane_session(app, pane->id);
  if (!session) return false;
  const std::optional<std::string> text = terminal::selection_text(*session);
  return text && !text->empty();
}

// Runs the message within this call, so its state changes are done on return. The task still has
// to be returned to the caller, or its work never starts.
Task nested(App& app, Message message) {
  return update(app, std::move(message));
}

// The viewer takes the keys only while it is shown.
bool viewer_has_keys(const App& app) {
  return app.viewer.shown && app.viewer.focused;
}

// The viewer record keeps no find bar of its own yet.
bool viewer_find_open(const App&) {
  return false;
}

// The viewer record has no documents to scroll, select or search yet; it can
// only give up the keys, which its Escape does when nothing is selected.
Task apply_viewer_key(App& app, const ViewerKeyAction& action) {
  if (action.kind == ViewerKeyAction::Kind::Escape) app.viewer.focused = false;
  return Task::none();
}

std::uint64_t active_viewer_rows(const App&) {
  // Open files carry no row count until the viewer canvas reports one.
  return kViewerDefaultRows;
}

// The explorer record has no tree to move in yet; the page size is what a
// move would use.
Task apply_explorer_move(App&, ExplorerMove, std::size_t /*page_rows*/) {
  return Task::none();
}

// Mission Control keeps no card selection yet.
std::optional<std::uint64_t> mission_selection(const App&) {
  return std::nullopt;
}
void set_mission_selection(App&, std::optional<std::uint64_t>) {}

bool studio_open(const App& app) {
  return app.prompt_studio.has_value();
}
// Floating and holding focus exclude each other through studio_docked. A docked studio without
// focus is neither, and keys then pass it by on their way to the terminal.
bool studio_floating(const App& app) {
  return studio_open(app) && !app.studio_docked;
}
bool studio_holds_focus(const App& app) {
  return studio_open(app) && app.studio_docked && app.prompt_studio->focused;
}

// The last stop for a key nobody else claimed. The bytes depend on modes the program in the pane
// has set, so they are encoded per press from the pane's current cursor-key mode and kitty flags.
Task terminal_key(App& app, const msg::KeyEvent& key) {
  TerminalPane* pane = focused_terminal(app);
  if (!pane) return Task::none();
  if (terminal::TerminalSession* session = pane_session(app, pane->id)) {
    const std::optional<KeyInput> input =
        key_to_terminal(key.key, key.character, key.text, key.modifiers);
    if (!input) return Task::none();
    std::optional<std::string> bytes =
        terminal::encode_key(*input, pane->modes.app_cursor, pane->modes.kitty_flags);
    // Some keys have no encoding in the current modes; nothing is written for them.
    if (bytes && !bytes->empty()) terminal::write_input(*session, std::move(*bytes));
    return Task::none();
  }
  // Without a session the pane has no shell to type into, and Enter starts one. A pane still
  // waiting for its first size is left alone.
  if (key.key == N::Enter && !pane->awaiting_first_size) return start_pane_by_id(app, pane->id);
  return Task::none();
}

}  // namespace

bool is_plain_ctrl_c(const msg::KeyEvent& key) {
  return ctrl_only_with(key, 'c');
}

// The order of the tests is the priority, and moving a block changes who gets a key. With both
// pending_close and the palette set, Enter confirms the close and the palette never sees it. The
// dialog blocks return even for keys they don't use, so nothing typed over a dialog reaches the
// terminal behind it.
Task handle_key(App& app, const msg::KeyEvent& key) {
  const N k = key.key;
  const ui::Modifiers& mods = key.modifiers;

  // Dialogs and overlays hold every key.
  if (app.pending_close) {
    if (k == N::Enter) return nested(app, msg::ConfirmClose{});
    if (k == N::Escape) return nested(app, msg::CancelClose{});
    return Task::none();
  }
  if (app.pending_paste) {
    if (k == N::Enter) return nested(app, msg::PasteConfirmed{});
    if (k == N::Escape) return nested(app, msg::PasteCancelled{});
    return Task::none();
  }
  if (app.worktree_dialog) {
    // A captured Enter was the branch input's own submit.
    if (enter_not_captured(key)) return nested(app, msg::WorktreeSubmit{});
    if (k == N::Escape) return nested(app, msg::WorktreeCancel{});
    return Task::none();
  }
  if (app.remove_worktree_dialog) {
    if (k == N::Enter) return nested(app, msg::RemoveWorktreeConfirm{});
    if (k == N::Escape) return nested(app, msg::RemoveWorktreeCancel{});
    return Task::none();
  }
  if (app.shortcuts_shown) {
    // Escape closes the page even when captured, Enter only when no input has used it.
    if (k == N::Escape || enter_not_captured(key)) app.shortcuts_shown = false;
    return Task::none();
  }
  if (app.about_shown) {
    if (k == N::Escape || enter_not_captured(key)) app.about_shown = false;
    return Task::none();
  }

  // Floating surfaces.
  if (app.menu_bar.is_open()) return menu_key(app, k);
  if (app.palette) return palette_key(app, key);
  if (studio_floating(app)) return form_key(app, key);
  // The diff is tested before the history, so with both open the first Escape closes the diff and
  // the second the history.
  if (app.git.diff) {
    if (k == N::Escape) app.git.diff.reset();
    return Task::none();
  }
  if (app.git.history) {
    if (k == N::Escape) app.git.history.reset();
    return Task::none();
  }

  // Find bars and focused inputs.
  if (app.find_bar && !viewer_has_keys(app)) {
    // These keys are tested ahead of the captured check further down, so they work while the find
    // input has the caret. Other keys fall through, and those the input has captured stop there.
    if (k == N::Escape) return nested(app, msg::CloseFind{});
    if (k == N::F3) return nested(app, msg::FindNext{.backwards = !mods.shift});
    // Copies the terminal's selection even while the find input is focused; without a selection
    // Ctrl+C goes on like any other key.
    if (is_plain_ctrl_c(key) && focused_selection(app)) return copy_selection(app);
  }
  if (app.viewer.shown && viewer_find_open(app) && k == N::Escape &&
      (viewer_has_keys(app) || key.captured)) {
    // The viewer's CloseFind, once its find bar exists.
    return Task::none();
  }
  // The studio's focused flag and the widget focus are separate. Escape clears both; otherwise an
  // input would go on capturing keys after the studio gave them up.
  if (studio_holds_focus(app)) {
    if (k == N::Escape) {
      set_studio_focus(app, false);
      return Task::unfocus_all();
    }
    // A captured Tab belongs to the input that used it and must not move the focus as well.
    if (k == N::Tab && !key.captured) {
      return mods.shift ? Task::focus_previous() : Task::focus_next();
    }
  }
  if (app.go_to_folder && k == N::Escape) {
    app.go_to_folder.reset();
    return Task::unfocus_all();
  }
  // From here on a key typed into an input is finished. Anything that must work inside an input
  // has to be tested above this line; bindings and the terminal must stay below it, or typed text
  // would also reach the shell.
  if (key.captured) return Task::none();

  // Panels that hold the keys.
  if (studio_holds_focus(app)) return binding_key(app, key).task;
  if (viewer_has_keys(app)) {
    // The viewer's own keys win over the key map, so Ctrl+F means its find while it has the keys.
    // What it doesn't know is tried as a binding and then dropped.
    if (auto action = viewer_key(key, active_viewer_rows(app))) {
      return apply_viewer_key(app, *action);
    }
    return binding_key(app, key).task;
  }
  if (app.side_panel == SidePanel::Explorer && app.explorer_focused) {
    if (k == N::Escape) {
      app.explorer_focused = false;
      return Task::none();
    }
    // Moves are tried before bindings, so a plain arrow or Enter stays in the explorer whatever it
    // is bound to.
    if (auto move = explorer_key(k, mods)) {
      return apply_explorer_move(app, *move, explorer_page_rows(app.explorer_viewport_height));
    }
    BindingOutcome bound = binding_key(app, key);
    // A bound key leaves the explorer focused. The move is explicit because returning a member of
    // a local would otherwise copy it.
    if (bound.consumed) return std::move(bound.task);
    // Presses of Shift, Ctrl, Alt, AltGr or the logo key alone never reach
    // here (the runtime reports no key event for them), so the explorer
    // keeps the keys while a modifier is held; any real key goes on.
    app.explorer_focused = false;
  }

  // Key bindings, then the full-window pages, then the terminal.
  {
    // Bindings come before the pages and the terminal, so a bound key works on a page too and
    // isn't sent to the program.
    BindingOutcome bound = binding_key(app, key);
    if (bound.consumed) return std::move(bound.task);
  }
  if (app.mission_open) return page_key(app, k, mods);
  if (app.git_dashboard.open) {
    if (k == N::Escape) return run_command(app, Command(CommandKind::GitDashboard));
    return Task::none();
  }
  if (app.compare.open) {
    if (k == N::Escape) return run_command(app, Command(CommandKind::CompareWorktrees));
    return Task::none();
  }
  return terminal_key(app, key);
}

// Works on two indices, the open menu and the hovered row. Keys it has no use for are swallowed,
// so they can't reach the terminal under an open menu.
Task menu_key(App& app, N key) {
  if (!app.menu_bar.is_open()) return Task::none();
  const std::size_t menu = *app.menu_bar.open_menu;
  switch (key) {
    case N::Enter:
    case N::Space: {
      if (!app.menu_bar.hovered_item) return Task::none();
      const std::vector<MenuItem> items = menu_items(app, menu);
      const std::size_t i = *app.menu_bar.hovered_item;
      // The rows are fetched anew for each press, so the remembered index may be out of range by
      // now. A disabled row or one without a command leaves the menu open.
      if (i >= items.size() || !items[i].enabled || !items[i].command) return Task::none();
      // The command's own task (a clipboard read for Paste, a job, ...)
      // must reach the runtime like a clicked item's does.
      return run_command(app, *items[i].command);
    }
    case N::Down:
    case N::Up: {
      const std::vector<MenuItem> items = menu_items(app, menu);
      const std::size_t n = items.size();
      auto stop = [&](std::size_t i) { return items[i].enabled && items[i].command.has_value(); };
      std::optional<std::size_t> found;
      // An empty menu would make the remainders below divide by zero.
      if (n > 0) {
        const std::optional<std::size_t> hovered = app.menu_bar.hovered_item;
        std::size_t i = 0;
        if (key == N::Down) {
          // With 5 rows and row 4 hovered, Down starts at (4 + 1) % 5 = 0; with nothing hovered it
          // starts at the top.
          i = hovered ? (*hovered % n + 1) % n : 0;
        } else {
          // Adding n before taking 1 off keeps the unsigned index from wrapping below zero: from
          // row 0 of 5, (0 + 5 - 1) % 5 = 4.
          i = hovered ? (*hovered % n + n - 1) % n : n - 1;
        }
        // At most n steps visit each row once, the hovered one last, so a lone usable row keeps
        // the hover. If no row is usable the loop still ends and the hover is cleared.
        for (std::size_t step = 0; step < n; ++step) {
          if (stop(i)) {
            found = i;
            break;
          }
          i = key == N::Down ? (i + 1) % n : (i + n - 1) % n;
        }
      }
      app.menu_bar.hovered_item = found;
      return Task::none();
    }
    case N::Left:
    case N::Right: {
      const std::size_t n = app.menus.size();
      if (n == 0) return Task::none();
      const std::size_t at = menu % n;
      app.menu_bar.open_menu = key == N::Right ? (at + 1) % n : (at + n - 1) % n;
      // The row index belonged to the menu just left and would point at an unrelated row in the
      // new one.
      app.menu_bar.hovered_item.reset();
      return Task::none();
    }
    case N::Escape:
      app.menu_bar = MenuBar{};
      return Task::none();
    default:
      return Task::none();
  }
}

Task palette_key(App& app, const msg::KeyEvent& key) {
  if (!app.palette) return Task::none();
  const N k = key.key;
  const ui::Modifiers& mods = key.modifiers;
  // Tested before the captured check, so Escape and the palette's own shortcut close it from
  // inside its input.
  if (k == N::Escape || bound_to(app, key, CommandKind::CommandPalette)) {
    app.palette.reset();
    return Task::none();
  }
  if (key.captured) return Task::none();
  if (k == N::Enter) return nested(app, msg::PaletteSubmit{});
  // Stays empty for a key that is no move, which leaves it to the text handling below.
  std::optional<std::int64_t> step;
  switch (k) {
    case N::Tab:
      if (!mods.ctrl) step = mods.shift ? -1 : 1;
      break;
    case N::Down:
      step = 1;
      break;
    case N::Up:
      step = -1;
      break;
    case N::PageDown:
      step = kPalettePage;
      break;
    case N::PageUp:
      step = -kPalettePage;
      break;
    default:
      break;
  }
  if (step) {
    palette_move_selection(*app.palette, *step);
    return Task::none();
  }
  if (k == N::Tab) return Task::none();
  // Typing extends the query even when the input doesn't have the focus: "gi" and a typed "t" give
  // "git". Ctrl and Alt combinations are not text and are dropped.
  if (!mods.ctrl && !mods.alt && usable_text(key.text)) {
    palette_set_query(*app.palette, app.palette->query + *key.text);
  }
  return Task::none();
}

// Escape closes the floating studio even from an input, while its shortcut does so only when no
// input captured the key. Unused keys end here.
Task form_key(App& app, const msg::KeyEvent& key) {
  if (key.key == N::Escape) return nested(app, msg::StudioClose{});
  if (key.captured) return Task::none();
  if (bound_to(app, key, CommandKind::PromptStudio)) return nested(app, msg::StudioClose{});
  if (key.key == N::Tab) return key.modifiers.shift ? Task::focus_previous() : Task::focus_next();
  return Task::none();
}

// The first member of the outcome tells the caller whether the key is used up; if false, the
// caller may pass it on, in the end to the terminal.
BindingOutcome binding_key(App& app, const msg::KeyEvent& key) {
  // Copying comes before the key map. With no selected text, Ctrl+C is looked up like any key, and
  // unbound it reaches the program as an interrupt.
  if (is_plain_ctrl_c(key) && focused_selection(app)) return {true, copy_selection(app)};
  const std::optional<Command> command = bound_command(app, key);
  if (!command) return {false, Task::none()};
  if (command->kind == CommandKind::FocusPane) {
    const Tab* tab = active_tab(app);
    // With nothing to move to, Alt+arrows belong to the program.
    if (!tab || tab->panes.panes().size() < 2) return {false, Task::none()};
  }
  // A disabled command still uses up its key, so the shortcut isn't typed into the program
  // instead.
  if (!command_enabled(app, *command)) return {true, Task::none()};
  return {true, run_command(app, *command)};
}

// Positive line counts scroll up, towards the start. No result means the viewer has no use for the
// key and the caller may try the bindings.
std::optional<ViewerKeyAction> viewer_key(const msg::KeyEvent& key, std::uint64_t visible_rows) {
  using Kind = ViewerKeyAction::Kind;
  const std::uint64_t rows = std::min<std::uint64_t>(visible_rows, kViewerScrollToEnd);
  // A page is one row less than the view, so one line stays visible as a link: 24 rows scroll by
  // 23. Zero rows give 0 rather than wrapping.
  const auto page = static_cast<std::int32_t>(rows > 0 ? rows - 1 : 0);
  auto scroll = [](std::int32_t lines) { return ViewerKeyAction{Kind::Scroll, lines}; };
  switch (key.key) {
    case N::Up:
      return scroll(1);
    case N::Down:
      return scroll(-1);
    case N::PageUp:
      return scroll(page);
    case N::PageDown:
      return scroll(-page);
    case N::Home:
      return scroll(kViewerScrollToEnd);
    case N::End:
      return scroll(-kViewerScrollToEnd);
    case N::F3:
      return ViewerKeyAction{key.modifiers.shift ? Kind::FindPrevious : Kind::FindNext};
    case N::Escape:
      return ViewerKeyAction{Kind::Escape};
    default:
      break;
  }
  if (ctrl_only_with(key, 'c')) return ViewerKeyAction{Kind::CopySelection};
  if (ctrl_only_with(key, 'f')) return ViewerKeyAction{Kind::OpenFind};
  if (ctrl_only_with(key, 'a')) return ViewerKeyAction{Kind::SelectAll};
  return std::nullopt;
}

std::optional<ExplorerMove> explorer_key(N key, ui::Modifiers modifiers) {
  // Combinations are left to the key map, so Alt+Left, for example, can still be a binding while
  // the explorer is focused.
  if (modifiers.shift || modifiers.ctrl || modifiers.alt) return std::nullopt;
  switch (key) {
    case N::Enter:
      return ExplorerMove::Enter;
    case N::Down:
      return ExplorerMove::Down;
    case N::Left:
      return ExplorerMove::Left;
    case N::Right:
      return ExplorerMove::Right;
    case N::Up:
      return ExplorerMove::Up;
    case N::End:
      return ExplorerMove::End;
    case N::Home:
      return ExplorerMove::Home;
    case N::PageDown:
      return ExplorerMove::PageDown;
    case N::PageUp:
      return ExplorerMove::PageUp;
    default:
      return std::nullopt;
  }
}

std::size_t explorer_page_rows(float viewport_height) {
  if (!(viewport_height >= kExplorerRowHeight)) return 1;  // also NaN
  // Only whole rows count: a height of 100 gives 100 / 22 = 4.5, so a page of 4.
  const float rows = viewport_height / kExplorerRowHeight;
  // Converting a float too large for the integer type is undefined, so huge and infinite heights
  // are capped before the cast.
  if (rows >= 1e9f) return 1000000000;
  return std::max<std::size_t>(1, static_cast<std::size_t>(rows));
}

// Returns the new selection and, where the key asks for one, a command for the caller to run.
// Cards are walked as a ring in the order given.
PageKeyOutcome mission_page_key(std::span<const std::uint64_t> cards,
                                std::optional<std::uint64_t> selection, N key,
                                ui::Modifiers modifiers) {
  const std::size_t n = cards.size();
  std::optional<std::size_t> at;
  if (selection) {
    // A selected card may have vanished since; it then counts as no selection for moving and for
    // Enter.
    auto it = std::find(cards.begin(), cards.end(), *selection);
    if (it != cards.end()) at = static_cast<std::size_t>(it - cards.begin());
  }
  auto forward = [&]() -> PageKeyOutcome {
    if (n == 0) return {};
    // From the last of 3 cards, (2 + 1) % 3 = 0 wraps to the first; without a valid selection the
    // first card is taken.
    return {cards[at ? (*at + 1) % n : 0], std::nullopt};
  };
  auto backward = [&]() -> PageKeyOutcome {
    if (n == 0) return {};
    // From the first of 3 cards, (0 + 3 - 1) % 3 = 2 wraps to the last. Without a valid selection
    // this also takes the first card, not the last.
    return {cards[at ? (*at + n - 1) % n : 0], std::nullopt};
  };
  switch (key) {
    case N::Enter:
      if (at) return {selection, Command::with_key(CommandKind::GoToTerminal, *selection)};
      return {selection, std::nullopt};
    case N::Tab:
      return modifiers.shift ? backward() : forward();
    case N::Down:
    case N::Right:
      return forward();
    case N::Up:
    case N::Left:
      return backward();
    case N::Escape:
      return {selection, Command(CommandKind::MissionControl)};
    default:
      return {selection, std::nullopt};
  }
}

// Tab order, then pane order, fixes the order in which the keys walk the cards. Panes without a
// terminal record or an agent get no card.
std::vector<std::uint64_t> mission_cards(const App& app) {
  std::vector<std::uint64_t> cards;
  for (const Tab& tab : app.tabs) {
    for (std::uint64_t id : tab.panes.panes()) {
      auto it = app.terminals.find(id);
      if (it != app.terminals.end() && it->second.agent != AgentKind::None) cards.push_back(id);
    }
  }
  return cards;
}

Task page_key(App& app, N key, ui::Modifiers modifiers) {
  const std::vector<std::uint64_t> cards = mission_cards(app);
  PageKeyOutcome out = mission_page_key(cards, mission_selection(app), key, modifiers);
  set_mission_selection(app, out.selection);
  if (out.command) return run_command(app, *out.command);
  return Task::none();
}

// An empty result means the key has nothing to send. Named keys keep their modifiers for the
// encoder; character keys are sorted below into typed text and combinations.
std::optional<KeyInput> key_to_terminal(N key, std::string_view character,
                                        const std::optional<std::string>& text,
                                        ui::Modifiers modifiers) {
  const bool shift = modifiers.shift;
  const bool ctrl = modifiers.ctrl;
  const bool alt = modifiers.alt;
  auto named = [&](KeyCode code) { return KeyInput::named(code, shift, ctrl, alt); };
  if (auto number = ui::function_key_number(key)) return KeyInput::fkey(*number, shift, ctrl, alt);
  switch (key) {
    case N::Enter:
      return named(KeyCode::Enter);
    case N::Tab:
      return named(KeyCode::Tab);
    case N::Escape:
      return named(KeyCode::Escape);
    case N::Backspace:
      return named(KeyCode::Backspace);
    case N::Delete:
      return named(KeyCode::Delete);
    case N::Insert:
      return named(KeyCode::Insert);
    case N::Home:
      return named(KeyCode::Home);
    case N::End:
      return named(KeyCode::End);
    case N::PageUp:
      return named(KeyCode::PageUp);
    case N::PageDown:
      return named(KeyCode::PageDown);
    case N::Up:
      return named(KeyCode::Up);
    case N::Down:
      return named(KeyCode::Down);
    case N::Left:
      return named(KeyCode::Left);
    case N::Right:
      return named(KeyCode::Right);
    // Sent as text with its modifiers rather than as typed text, so Ctrl+Space and Alt+Space stay
    // distinct from a plain space.
    case N::Space: {
      KeyInput k = named(KeyCode::Text);
      k.text = " ";
      return k;
    }
    case N::Character:
      break;
    default:
      return std::nullopt;
  }

  const bool usable = usable_text(text);
  // A character from the layout's third level is typed text, whether the
  // window reports it as AltGr or as Ctrl+Alt.
  if (usable && ((ctrl && alt) || modifiers.altgr)) return KeyInput::typed(*text);
  // The key's character as the layout gives it with Shift applied: the typed
  // text when there is one (Alt+Shift+. must send ESC >), else the unshifted
  // character (Ctrl suppresses the text).
  std::string chars = usable ? *text : std::string(character);
  if (chars.empty()) return std::nullopt;
  if (!ctrl && !alt) return KeyInput::typed(std::move(chars), shift);
  // Here Ctrl or Alt is part of the meaning and stays on the input. If Ctrl+C arrives with the
  // text 0x03, usable_text refuses it, and the key's character "c" is sent with ctrl set.
  KeyInput k = named(KeyCode::Text);
  k.text = std::move(chars);
  return k;
}

}  // namespace brisklane::app
