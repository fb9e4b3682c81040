/*
 * Handles keys for the two forms of the studio: floating, it takes every key; docked, it acts only
 * on focus keys. The two state tests exclude each other through studio_docked.
 */
#include "app/prompts/keys.hpp"

#include <utility>

#include "app/prompts/actions.hpp"

namespace brisklane::app {
namespace {

using N = ui::NamedKey;

}  // namespace

bool studio_floating(const App& app) {
  return app.prompt_studio.has_value() && !app.studio_docked;
}

KeyResult form_key(PromptsSlice&, const App& app, const msg::KeyEvent& key) {
  // Tested before captured, so Escape closes the studio even when a widget has already used the
  // key. The chord below yields to the widget instead.
  if (key.key == N::Escape) return KeyResult::send(msg::StudioClose{});
  if (key.captured) return KeyResult::done();
  if (bound_to(app, key, CommandKind::PromptStudio)) return KeyResult::send(msg::StudioClose{});
  if (key.key == N::Tab)
    return KeyResult::done(key.modifiers.shift ? Task::focus_previous() : Task::focus_next());
  return KeyResult::done();
}

bool studio_holds_focus(const App& app) {
  return app.prompt_studio.has_value() && app.studio_docked && app.screen.focus.studio;
}

KeyResult studio_focus_key(PromptsSlice& self, const App& app, const msg::KeyEvent& key) {
  if (key.key == N::Escape) {
    Task task = set_studio_focus(self, app, false);
    // Releasing the studio's flag does not clear the widget focus, so both are done; the studio
    // itself stays open.
    task.append(Task::unfocus_all());
    return KeyResult::done(std::move(task));
  }
  if (key.key == N::Tab && !key.captured)
    return KeyResult::done(key.modifiers.shift ? Task::focus_previous() : Task::focus_next());
  return KeyResult::pass();
}

KeyResult studio_bindings_key(PromptsSlice&, const App&, const msg::KeyEvent&) {
  return KeyResult::bindings();
}

}  // namespace brisklane::app
