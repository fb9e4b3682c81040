#pragma once
// A workspace for view tests: the menus, the default keys and `tabs` tabs of
// one pane each (ids 1, 2, ...), panes without sessions.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/app.hpp"
#include "app/menus/menus.hpp"
#include "app/keymap.hpp"
#include "app/style/view_style.hpp"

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

// Every text of a tree, depth first.
inline void texts(const View& v, std::vector<std::string>& out) {
  if (v.kind() == View::Kind::Text) out.push_back(v.text());
  for (const View& c : v.children()) texts(c, out);
}
inline std::vector<std::string> texts(const View& v) {
  std::vector<std::string> out;
  texts(v, out);
  return out;
}
inline bool has(const std::vector<std::string>& all, const std::string& s) {
  return std::find(all.begin(), all.end(), s) != all.end();
}
// The first button holding the text, depth first; none when there is none.
inline const View* button_with(const View& v, const std::string& s) {
  if (v.kind() == View::Kind::Button && has(texts(v), s)) return &v;
  for (const View& c : v.children())
    if (const View* b = button_with(c, s)) return b;
  return nullptr;
}

}  // namespace brisklane::app::testing
