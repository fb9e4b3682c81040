#include "app/viewer/keys.hpp"

#include <algorithm>

namespace brisklane::app {
namespace {

using N = ui::NamedKey;

// The viewer record has no documents to scroll, select or search yet; it can
// only give up the keys, which its Escape does when nothing is selected.
Task apply_viewer_key(App& app, const ViewerKeyAction& action) {
  if (action.kind == ViewerKeyAction::Kind::Escape) app.viewer.focused = false;
  return Task::none();
}

// Open files carry no row count until the viewer canvas reports one.
std::uint64_t active_viewer_rows(const App&) {
  return kViewerDefaultRows;
}

}  // namespace

// The viewer record keeps no find bar of its own yet.
bool viewer_find_has_escape(const App&) {
  return false;
}

// The viewer's CloseFind, once its find bar exists.
KeyResult viewer_find_key(App& app, const msg::KeyEvent& key) {
  if (key.key == N::Escape && (viewer_has_keys(app) || key.captured)) return KeyResult::done();
  return KeyResult::pass();
}

bool viewer_has_keys(const App& app) {
  return app.viewer.shown && app.viewer.focused;
}

KeyResult viewer_owner_key(App& app, const msg::KeyEvent& key) {
  if (auto action = viewer_key(key, active_viewer_rows(app)))
    return KeyResult::done(apply_viewer_key(app, *action));
  return KeyResult::bindings();
}

std::optional<ViewerKeyAction> viewer_key(const msg::KeyEvent& key, std::uint64_t visible_rows) {
  using Kind = ViewerKeyAction::Kind;
  const std::uint64_t rows = std::min<std::uint64_t>(visible_rows, kViewerScrollToEnd);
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

}  // namespace brisklane::app
