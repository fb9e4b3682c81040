/*
 * Translates key events into viewer actions and runs them through handle_viewer. viewer_key is a
 * pure mapping from key and page size to an action, to_message turns that action into a message,
 * and viewer_owner_key joins the two for the active file. viewer_find_key handles Escape for the
 * find bar separately, and a key it doesn't use is passed on.
 */
#include "app/viewer/keys.hpp"

#include <algorithm>

#include "app/viewer/actions.hpp"

namespace brisklane::app {
namespace {

using N = ui::NamedKey;

ViewerMessage to_message(const ViewerKeyAction& action) {
  using Kind = ViewerKeyAction::Kind;
  switch (action.kind) {
    case Kind::Scroll:
      return viewer_msg::Scroll{action.lines};
    case Kind::FindNext:
      return viewer_msg::FindNext{};
    case Kind::FindPrevious:
      return viewer_msg::FindPrevious{};
    case Kind::Escape:
      return viewer_msg::Escape{};
    case Kind::CopySelection:
      return viewer_msg::CopySelection{};
    case Kind::OpenFind:
      return viewer_msg::OpenFind{};
    case Kind::SelectAll:
      return viewer_msg::SelectAll{};
  }
  // Reached only if `kind` holds a value outside the enum, as each listed case returns.
  return viewer_msg::Escape{};
}

std::uint64_t active_viewer_rows(const ViewerSlice& self) {
  const ViewerFile* f = active_viewer_file(self);
  return f ? f->visible_rows : kViewerDefaultRows;
}

}  // namespace

bool viewer_find_has_escape(const App& app) {
  return app.viewer.shown && app.viewer.find_open;
}

KeyResult viewer_find_key(ViewerSlice& self, const App& app, const msg::KeyEvent& key) {
  // A captured Escape closes the find bar even when the viewer's focus flag is off. find_open
  // isn't tested here; viewer_find_has_escape tests it.
  if (key.key == N::Escape && (viewer_has_keys(app) || key.captured))
    return KeyResult::done(handle_viewer(self, app, viewer_msg::CloseFind{}));
  return KeyResult::pass();
}

bool viewer_has_keys(const App& app) {
  return app.viewer.shown && app.screen.focus.viewer;
}

KeyResult viewer_owner_key(ViewerSlice& self, const App& app, const msg::KeyEvent& key) {
  if (auto action = viewer_key(key, active_viewer_rows(self)))
    return KeyResult::done(handle_viewer(self, app, to_message(*action)));
  // Keys without a viewer meaning are left to the bindings instead of being swallowed.
  return KeyResult::bindings();
}

std::optional<ViewerKeyAction> viewer_key(const msg::KeyEvent& key, std::uint64_t visible_rows) {
  using Kind = ViewerKeyAction::Kind;
  // Clamped before the cast below, so that a huge row count still fits a signed 32-bit value and
  // can be negated.
  const std::uint64_t rows = std::min<std::uint64_t>(visible_rows, kViewerScrollToEnd);
  // One row of the old page stays in sight: 30 rows move by 29. Zero rows give 0 instead of
  // wrapping round.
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
