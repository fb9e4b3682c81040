#include "app/menus/keys.hpp"

#include <vector>

#include "app/command_table.hpp"
#include "app/menus/menus.hpp"
#include "app/panes/operations.hpp"
#include "terminal/operations.hpp"

namespace brisklane::app {
namespace {

using N = ui::NamedKey;

}  // namespace

bool shortcuts_open(const App& app) {
  return app.shortcuts_shown;
}

KeyResult shortcuts_key(MenusSlice& self, const App&, const msg::KeyEvent& key) {
  if (key.key == N::Escape || enter_not_captured(key)) self.shortcuts_shown = false;
  return KeyResult::done();
}

bool menu_open(const App& app) {
  return app.menu_bar.is_open();
}

KeyResult menu_bar_key(MenusSlice& self, const App& app, const msg::KeyEvent& key) {
  return menu_key(self, app, key.key);
}

bool bindings_active(const App&) {
  return true;
}

// A chord of the key map runs its command when enabled. Not taken: the key
// goes on towards the terminal, so a plain Ctrl+C always reaches the program,
// selection or not.
KeyResult binding_key(MenusSlice&, const App& app, const msg::KeyEvent& key) {
  const std::optional<Command> command = bound_command(app, key);
  if (!command) return KeyResult::pass();
  if (command->kind == CommandKind::FocusPane) {
    const Tab* tab = active_tab(app);
    // With nothing to move to, Alt+arrows belong to the program.
    if (!tab || tab->panes.panes().size() < 2) return KeyResult::pass();
  }
  if (!command_enabled(app, *command)) return KeyResult::done();
  return KeyResult::run(*command);
}

KeyResult menu_key(MenusSlice& self, const App& app, N key) {
  if (!self.menu_bar.is_open()) return KeyResult::done();
  const std::size_t menu = *self.menu_bar.open_menu;
  switch (key) {
    case N::Enter:
    case N::Space: {
      if (!self.menu_bar.hovered_item) return KeyResult::done();
      const std::vector<MenuItem> items = menu_items(app, menu);
      const std::size_t i = *self.menu_bar.hovered_item;
      if (i >= items.size() || !items[i].enabled || !items[i].command) return KeyResult::done();
      // The command's own task (a clipboard read for Paste, a job, ...)
      // must reach the runtime like a clicked item's does.
      return KeyResult::run(*items[i].command);
    }
    case N::Down:
    case N::Up: {
      const std::vector<MenuItem> items = menu_items(app, menu);
      const std::size_t n = items.size();
      auto stop = [&](std::size_t i) { return items[i].enabled && items[i].command.has_value(); };
      std::optional<std::size_t> found;
      if (n > 0) {
        const std::optional<std::size_t> hovered = self.menu_bar.hovered_item;
        std::size_t i = 0;
        if (key == N::Down) {
          i = hovered ? (*hovered % n + 1) % n : 0;
        } else {
          i = hovered ? (*hovered % n + n - 1) % n : n - 1;
        }
        for (std::size_t step = 0; step < n; ++step) {
          if (stop(i)) {
            found = i;
            break;
          }
          i = key == N::Down ? (i + 1) % n : (i + n - 1) % n;
        }
      }
      self.menu_bar.hovered_item = found;
      return KeyResult::done();
    }
    case N::Left:
    case N::Right: {
      const std::size_t n = self.menus.size();
      if (n == 0) return KeyResult::done();
      const std::size_t at = menu % n;
      self.menu_bar.open_menu = key == N::Right ? (at + 1) % n : (at + n - 1) % n;
      self.menu_bar.hovered_item.reset();
      return KeyResult::done();
    }
    case N::Escape:
      self.menu_bar = MenuBar{};
      return KeyResult::done();
    default:
      return KeyResult::done();
  }
}

}  // namespace brisklane::app
