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

Task prompt_studio(App& app, const Command&) {
  set_studio_focus(app, false);
  if (app.prompt_studio) {
    app.prompt_studio.reset();
    return Task::none();
  }
  return open_prompt_studio(app);
}

Task prompt_studio_dock(App& app, const Command&) {
  app.studio_docked = !app.studio_docked;
  set_studio_focus(app, false);
  if (!app.prompt_studio) return open_prompt_studio(app);
  return Task::none();
}

Task open_prompts_folder(App& app, const Command&) {
  if (!app.settings_path) return Task::none();
  std::optional<std::filesystem::path> folder = prompts_folder(*app.settings_path);
  return folder ? open_templates_folder_task(std::move(*folder)) : Task::none();
}

Task insert_prompt(App& app, const Command&) {
  return insert_rendered_prompt(app);
}

Task copy_prompt(App& app, const Command&) {
  if (!app.prompt_studio) return Task::none();
  std::optional<prompts::FilledPrompt> filled = render_selected_prompt(app);
  if (!app.studio_docked) app.prompt_studio.reset();
  if (filled) return Task::write_clipboard(std::move(filled->text));
  return Task::none();
}

Task reload_prompts(App& app, const Command&) {
  if (!app.prompt_studio) return Task::none();
  return load_prompts_task(app,
                           app.settings_path ? prompts_folder(*app.settings_path) : std::nullopt);
}

}  // namespace run

}  // namespace brisklane::app
