/*
 * Sets the docked flag and opens the studio afresh; a studio that was not docked stays closed.
 */
#include "app/prompts/start.hpp"

#include "app/prompts/actions.hpp"

namespace brisklane::app {

Task start_prompts(PromptsSlice& self, const App& app, bool docked) {
  if (!docked) return Task::none();
  self.studio_docked = true;
  return open_prompt_studio(self, app);
}

}  // namespace brisklane::app
