#pragma once
// Offers each key press to the dialogs, overlays, panels, key bindings,
// pages and last the focused terminal, in that order; the first that takes
// the key decides. Most consumers swallow the keys they do not use, so that
// typing never leaks past an open dialog into a shell.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.hpp"
#include "app/message.hpp"
#include "terminal/input.hpp"
#include "ui/events.hpp"

namespace brisklane::app {

Task handle_key(App& app, const msg::KeyEvent& key);

// The open menu of the menu bar: moves the highlight, switches menus, runs
// the highlighted item or closes the bar. Character keys change nothing.
Task menu_key(App& app, ui::NamedKey key);

// The open command palette: its chord or Escape closes it, Enter runs the
// selected row, the movement keys move the selection and printable text
// typed without Ctrl or Alt extends the query.
Task palette_key(App& app, const msg::KeyEvent& key);

// The floating prompt studio: Escape or its chord closes it, Tab moves the
// widget focus; everything else is swallowed.
Task form_key(App& app, const msg::KeyEvent& key);

struct BindingOutcome {
  bool consumed = false;
  Task task;
};
// The key map. Not consumed: the key goes on towards the terminal.
BindingOutcome binding_key(App& app, const msg::KeyEvent& key);

// A plain Ctrl+C: Ctrl without Shift and Alt on a character key whose
// character is exactly `c` or `C`.
bool is_plain_ctrl_c(const msg::KeyEvent& key);

// What a key asks of the file viewer when the viewer has the keys.
struct ViewerKeyAction {
  enum class Kind : std::uint8_t {
    Scroll,  // `lines`, positive towards the top of the file
    FindNext,
    FindPrevious,
    Escape,
    CopySelection,
    OpenFind,
    SelectAll,
  };
  Kind kind = Kind::Scroll;
  std::int32_t lines = 0;
  friend bool operator==(const ViewerKeyAction&, const ViewerKeyAction&) = default;
};
// Far enough to reach either end of any file.
inline constexpr std::int32_t kViewerScrollToEnd = 1073741823;
// Rows assumed before the viewer canvas reports its own.
inline constexpr std::uint64_t kViewerDefaultRows = 30;
// `visible_rows` is the active file's row count (kViewerDefaultRows when no
// file is open); a page is one row less.
std::optional<ViewerKeyAction> viewer_key(const msg::KeyEvent& key, std::uint64_t visible_rows);

// A move of the explorer tree's selection.
enum class ExplorerMove : std::uint8_t {
  Up,
  Down,
  PageUp,
  PageDown,
  Home,
  End,
  Left,
  Right,
  Enter
};
// Named keys without Shift, Ctrl or Alt; character keys never move.
std::optional<ExplorerMove> explorer_key(ui::NamedKey key, ui::Modifiers modifiers);
// Rows per page of the explorer list: a 22-pixel row, at least one.
std::size_t explorer_page_rows(float viewport_height);

// Mission Control's keys over its cards (agent pane ids in display order):
// the new selection, and the command a key runs, if any.
struct PageKeyOutcome {
  std::optional<std::uint64_t> selection;
  std::optional<Command> command;
};
PageKeyOutcome mission_page_key(std::span<const std::uint64_t> cards,
                                std::optional<std::uint64_t> selection, ui::NamedKey key,
                                ui::Modifiers modifiers);
// The agent panes as Mission Control lays out its cards: tab order, then
// each tab's pane order.
std::vector<std::uint64_t> mission_cards(const App& app);
Task page_key(App& app, ui::NamedKey key, ui::Modifiers modifiers);

// The key as the program in a terminal should get it; none when the key
// sends nothing. `character` is the layout's unshifted character for
// character keys, `text` what the key typed.
std::optional<terminal::KeyInput> key_to_terminal(ui::NamedKey key, std::string_view character,
                                                  const std::optional<std::string>& text,
                                                  ui::Modifiers modifiers);

}  // namespace brisklane::app
