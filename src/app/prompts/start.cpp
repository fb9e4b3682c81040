#include "app/prompts/start.hpp"

#include "app/prompts/actions.hpp"

namespace brisklane::app {

Task start_prompts(App& app, bool docked) {
  if (!docked) return Task::none();
  app.studio_docked = true;
  return open_prompt_studio(app);
}

}  // namespace brisklane::app
