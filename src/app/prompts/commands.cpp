/*
 * Decides when the studio's commands are available and carries them out. The checks read the app
 * and change nothing; the run functions work on the prompts slice and return tasks. Rendering
 * happens anew in each check, so availability follows the editors as they are edited.
 */
#include "app/prompts/commands.hpp"

#include <utility>

#include "app/prompts/actions.hpp"
#include "app/prompts_folder.hpp"

namespace brisklane::app {

namespace enabled {

// The prompts folder sits next to the settings file.
bool prompts_folder_named(const App& app, const Command&) {
  return app.settings_path && !app.settings_path->parent_path().empty();
}

// Unfilled variables do not matter here, unlike in prompt_insertable: a partly filled prompt still
// counts.
bool prompt_renderable(const App& app, const Command&) {
  const auto filled = render_selected_prompt(app);
  return filled && !filled->text.empty();
}

bool prompt_insertable(const App& app, const Command&) {
  const auto filled = render_selected_prompt(app);
  if (!filled || filled->text.empty() || !filled->missing.empty()) return false;
  const TerminalPane* pane = focused_terminal(app);
  return pane && pane->session.has_value();
}

bool studio_open(const App& app, const Command&) {
  return app.prompt_studio.has_value();
}

}  // namespace enabled

namespace run {

Task prompt_studio(PromptsSlice& self, const App& app, const Command&) {
  // Must come before the reset, since set_studio_focus does nothing once the studio is gone.
  Task task = set_studio_focus(self, app, false);
  if (self.prompt_studio) {
    self.prompt_studio.reset();
    return task;
  }
  task.append(open_prompt_studio(self, app));
  return task;
}

Task prompt_studio_dock(PromptsSlice& self, const App& app, const Command&) {
  // Flipped before the studio is looked at, so with a closed studio the command opens it in the
  // other mode: last floating, it now opens docked.
  self.studio_docked = !self.studio_docked;
  Task task = set_studio_focus(self, app, false);
  if (!self.prompt_studio) task.append(open_prompt_studio(self, app));
  return task;
}

Task open_prompts_folder(PromptsSlice&, const App& app, const Command&) {
  if (!app.settings_path) return Task::none();
  std::optional<std::filesystem::path> folder = prompts_folder(*app.settings_path);
  return folder ? open_templates_folder_task(std::move(*folder)) : Task::none();
}

Task insert_prompt(PromptsSlice& self, const App& app, const Command&) {
  return insert_rendered_prompt(self, app);
}

Task copy_prompt(PromptsSlice& self, const App& app, const Command&) {
  if (!self.prompt_studio) return Task::none();
  // Rendered before the reset below, which destroys the editors the text comes from. A docked
  // studio stays open after copying.
  std::optional<prompts::FilledPrompt> filled = render_selected_prompt(app);
  if (!self.studio_docked) self.prompt_studio.reset();
  if (filled) return Task::write_clipboard(std::move(filled->text));
  return Task::none();
}

Task reload_prompts(PromptsSlice& self, const App& app, const Command&) {
  if (!self.prompt_studio) return Task::none();
  // The current library is left in place until the new one arrives as a message.
  return load_prompts_task(app.settings_path ? prompts_folder(*app.settings_path) : std::nullopt);
}

}  // namespace run

}  // namespace brisklane::app
