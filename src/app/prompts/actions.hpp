#pragma once
// The prompt library and the Prompt Studio: what their commands and
// messages do. The library's loading and rendering wait for the library.

#include <filesystem>
#include <optional>
#include <string>

#include "app/app.hpp"
#include "app/message.hpp"

namespace brisklane::app {

void set_studio_focus(App& app, bool focused);

// Opens the Prompt Studio; the menu bar and the palette close.
Task open_prompt_studio(App& app);

// Prompts and agents.
Task load_prompts_task(App& app, const std::optional<std::filesystem::path>& folder);

Task insert_rendered_prompt(App& app);

// The selected template rendered with the studio's values; none without one.
std::optional<std::string> render_selected_prompt(const App& app);

}  // namespace brisklane::app
