#pragma once
// A workspace for view tests: the menus, the default keys and `tabs` tabs of
// one pane each (ids 1, 2, ...), panes without sessions.

#include <cstddef>
#include <cstdint>
#include <utility>

#include "app/app.hpp"
#include "app/keymap.hpp"
#include "app/commands/menus.hpp"

namespace brisklane::app::testing {

inline App workspace(std::size_t tabs = 1) {
  App app;
  app.menus = menu_list(1, false, 0);
  app.key_map = default_key_bindings();
  for (std::uint64_t id = 1; id <= tabs; ++id) {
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

}  // namespace brisklane::app::testing
