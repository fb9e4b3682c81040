#include "app/prompts/handlers.hpp"

namespace brisklane::app {

Task PromptsHandlers::operator()(msg::PromptLibraryLoaded&) {
  return Task::none();
}

Task PromptsHandlers::operator()(msg::StudioSelectTemplate&) {
  return Task::none();
}

Task PromptsHandlers::operator()(msg::StudioVariableEdit&) {
  return Task::none();
}

Task PromptsHandlers::operator()(msg::StudioClose&) {
  app.prompt_studio.reset();
  return Task::none();
}

}  // namespace brisklane::app
