/*
 * Applies the studio's messages to the slice. A load can finish after the studio was closed, so
 * its library is dropped when no studio is open.
 */
#include "app/prompts/handlers.hpp"

#include <utility>

#include "app/prompts/actions.hpp"

namespace brisklane::app {

Task PromptsHandlers::operator()(msg::PromptLibraryLoaded& m) {
  if (self.prompt_studio) set_prompt_library(*self.prompt_studio, std::move(m.library));
  return Task::none();
}

Task PromptsHandlers::operator()(msg::StudioSelectTemplate& m) {
  if (!self.prompt_studio || !self.prompt_studio->library) return Task::none();
  // The index comes from a drawn row and is checked against the library as it is now.
  if (m.index >= self.prompt_studio->library->templates.size()) return Task::none();
  self.prompt_studio->selected = m.index;
  sync_variable_editors(*self.prompt_studio);
  return Task::none();
}

Task PromptsHandlers::operator()(msg::StudioVariableEdit& m) {
  if (!self.prompt_studio) return Task::none();
  edit_variable(*self.prompt_studio, m.name, m.action);
  // Editing in a docked studio also gives it the keys; a floating one never sets the flag.
  return set_studio_focus(self, app, self.studio_docked);
}

Task PromptsHandlers::operator()(msg::StudioClose&) {
  Task task = set_studio_focus(self, app, false);
  self.prompt_studio.reset();
  return task;
}

}  // namespace brisklane::app
