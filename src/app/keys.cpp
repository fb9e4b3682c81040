/*
 * Offers a key press to a fixed table of owners and turns the answer of the first one that takes
 * it into a task. handle_key skips owners that do not hold the keys, and settle carries out the
 * result: it dispatches a message, runs a command, asks the key bindings or hands back the owner's
 * task. The other functions are tests on a key that owners share, two of which consult the key map
 * in App.
 */
#include "app/keys.hpp"

#include <array>
#include <utility>

#include "app/agents/keys.hpp"
#include "app/command_table.hpp"
#include "app/compare/keys.hpp"
#include "app/explorer/keys.hpp"
#include "app/find/keys.hpp"
#include "app/git/keys.hpp"
#include "app/keymap_ui.hpp"
#include "app/menus/keys.hpp"
#include "app/palette/fuzzy.hpp"
#include "app/palette/keys.hpp"
#include "app/palette/palette.hpp"
#include "app/panes/keys.hpp"
#include "app/prompts/keys.hpp"
#include "app/update.hpp"
#include "app/viewer/keys.hpp"
#include "app/workspace/keys.hpp"
#include "base/utf8.hpp"

namespace brisklane::app {
namespace {

// For an owner whose on_key alone decides, by passing or taking the key.
bool always(const App&) {
  return true;
}

// A key a focused text input took is that input's.
KeyResult captured_key(App&, const msg::KeyEvent& key) {
  return key.captured ? KeyResult::done() : KeyResult::pass();
}

// Kept outside the table because settle also calls it, for owners that answer Bindings before the
// router has reached this entry.
constexpr KeyOwner kBindings{"bindings", bindings_active, own_key<binding_key>};

// The order in which a key is offered.
constexpr std::array kKeyOwners = {
    // Dialogs and overlays hold every key.
    KeyOwner{"close confirmation", close_confirmation_open, own_key<close_confirmation_key>},
    KeyOwner{"paste confirmation", paste_confirmation_open, own_key<paste_confirmation_key>},
    KeyOwner{"new worktree", worktree_dialog_open, own_key<worktree_dialog_key>},
    KeyOwner{"remove worktree", remove_worktree_open, own_key<remove_worktree_key>},
    KeyOwner{"shortcuts", shortcuts_open, own_key<shortcuts_key>},
    KeyOwner{"about", about_open, about_key},
    // Floating surfaces.
    KeyOwner{"menu bar", menu_open, own_key<menu_bar_key>},
    KeyOwner{"palette", palette_open, own_key<palette_key>},
    KeyOwner{"floating studio", studio_floating, own_key<form_key>},
    KeyOwner{"diff", diff_open, own_key<diff_key>},
    KeyOwner{"history", history_open, own_key<history_key>},
    // Find bars and focused inputs.
    KeyOwner{"terminal find", find_bar_has_keys, own_key<find_bar_key>},
    KeyOwner{"viewer find", viewer_find_has_escape, own_key<viewer_find_key>},
    KeyOwner{"studio focus", studio_holds_focus, own_key<studio_focus_key>},
    KeyOwner{"go to folder", go_to_folder_open, own_key<go_to_folder_key>},
    KeyOwner{"captured", always, captured_key},
    // Panels that hold the keys.
    KeyOwner{"docked studio", studio_holds_focus, own_key<studio_bindings_key>},
    KeyOwner{"viewer", viewer_has_keys, own_key<viewer_owner_key>},
    KeyOwner{"explorer", explorer_has_keys, own_key<explorer_owner_key>},
    // Key bindings, then the full-window pages, then the terminal.
    kBindings,
    KeyOwner{"explorer release", explorer_has_keys, own_key<explorer_release_key>},
    KeyOwner{"mission control", mission_open, own_key<page_key>},
    KeyOwner{"git control center", git_dashboard_open, own_key<git_dashboard_key>},
    KeyOwner{"compare", compare_open, own_key<compare_key>},
    KeyOwner{"terminal", terminal_has_keys, own_key<terminal_key>},
};

// The Bindings case recurses one level at most, since binding_key itself answers only Pass, Done
// or Run.
Task settle(App& app, KeyResult result, const msg::KeyEvent& key) {
  switch (result.kind) {
    case KeyResult::Kind::Send:
      return dispatch_message(app, std::move(*result.message));
    case KeyResult::Kind::Run:
      return run_command(app, *result.command);
    case KeyResult::Kind::Bindings: {
      KeyResult bound = kBindings.on_key(app, key);
      // The owner has already taken the key, so a key without a binding ends here and is not
      // offered to the later owners, the terminal included.
      if (bound.kind == KeyResult::Kind::Pass) return Task::none();
      return settle(app, std::move(bound), key);
    }
    default:
      return std::move(result.task);
  }
}

}  // namespace

Task handle_key(App& app, const msg::KeyEvent& key) {
  // Collects the tasks of owners that passed, so they still reach the runtime, ahead of the task
  // of the owner that takes the key.
  Task passed;
  for (const KeyOwner& owner : kKeyOwners) {
    // Asked when the owner's turn comes, not up front: an earlier owner that passed may have
    // changed the state through handle_now, and this check must see the result.
    if (!owner.holds_keys(app)) continue;
    KeyResult result = owner.on_key(app, key);
    if (result.kind != KeyResult::Kind::Pass) {
      passed.append(handle_now(app, settle(app, std::move(result), key)));
      return passed;
    }
    passed.append(handle_now(app, std::move(result.task)));
  }
  return passed;
}

bool usable_text(const std::optional<std::string>& text) {
  if (!text || text->empty()) return false;
  // Tests code points, not bytes: "À" is U+00C0 but is encoded as C3 80, and its second byte alone
  // would look like a C1 control character.
  for (char32_t c : base::decode_utf8(*text)) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
  }
  return true;
}

bool ctrl_only_with(const msg::KeyEvent& key, char lower) {
  const ui::Modifiers& m = key.modifiers;
  if (!m.ctrl || m.shift || m.alt || key.key != ui::NamedKey::Character) return false;
  // The size check guards the index and rules out multi-byte characters. The subtraction is 32, so
  // 'c' (99) also matches 'C' (67); `lower` must therefore be a small ASCII letter.
  return key.character.size() == 1 &&
         (key.character[0] == lower || key.character[0] == lower - ('a' - 'A'));
}

bool is_plain_ctrl_c(const msg::KeyEvent& key) {
  return ctrl_only_with(key, 'c');
}

bool enter_not_captured(const msg::KeyEvent& key) {
  return key.key == ui::NamedKey::Enter && !key.captured;
}

// Reads the map on every call, so a key map replaced by new settings counts from the next key on.
std::optional<Command> bound_command(const App& app, const msg::KeyEvent& key) {
  return lookup_key(app.key_map, key);
}

// Compares the kind only and ignores the payload: a chord bound to FocusPane matches whatever its
// direction.
bool bound_to(const App& app, const msg::KeyEvent& key, CommandKind kind) {
  const std::optional<Command> c = bound_command(app, key);
  return c && c->kind == kind;
}

}  // namespace brisklane::app
