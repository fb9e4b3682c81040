#include "app/prompts/handlers.hpp"

#include <utility>

#include "app/prompts/actions.hpp"

namespace brisklane::app {

Task PromptsHandlers::operator()(msg::PromptLibraryLoaded& m) {
  if (app.prompt_studio) set_prompt_library(*app.prompt_studio, std::move(m.library));
  return Task::none();
}

Task PromptsHandlers::operator()(msg::StudioSelectTemplate& m) {
  if (!app.prompt_studio || !app.prompt_studio->library) return Task::none();
  if (m.index >= app.prompt_studio->library->templates.size()) return Task::none();
  app.prompt_studio->selected = m.index;
  sync_variable_editors(*app.prompt_studio);
  return Task::none();
}

Task PromptsHandlers::operator()(msg::StudioVariableEdit& m) {
  if (!app.prompt_studio) return Task::none();
  edit_variable(*app.prompt_studio, m.name, m.action);
  set_studio_focus(app, app.studio_docked);
  return Task::none();
}

Task PromptsHandlers::operator()(msg::StudioClose&) {
  set_studio_focus(app, false);
  app.prompt_studio.reset();
  return Task::none();
}

}  // namespace brisklane::app
