#include "app/prompts/actions.hpp"

#include "app/desktop.hpp"

namespace brisklane::app {

void set_studio_focus(App& app, bool focused) {
  if (!app.prompt_studio) return;
  app.prompt_studio->focused = focused;
}

Task open_prompt_studio(App& app) {
  app.menu_bar = MenuBar{};
  app.palette.reset();
  PromptStudio studio;
  studio.docked = app.studio_docked;
  app.prompt_studio = std::move(studio);
  std::optional<std::filesystem::path> folder;
  if (app.settings_path) folder = prompts_folder(*app.settings_path);
  return load_prompts_task(app, folder);
}

Task load_prompts_task(App&, const std::optional<std::filesystem::path>&) {
  return Task::none();
}

Task insert_rendered_prompt(App&) {
  return Task::none();
}

std::optional<std::string> render_selected_prompt(const App&) {
  return std::nullopt;
}

}  // namespace brisklane::app
