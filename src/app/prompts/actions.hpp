#pragma once
// The Prompt Studio: opening it with the values the workspace knows, the
// library load, the selection and the variable editors, and filling the
// selected template.

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "app/app.hpp"
#include "app/message.hpp"

namespace brisklane::app {

// Gives the keys to the docked studio or takes them back (the focused
// terminal's drawing is keyed by having them).
Task set_studio_focus(PromptsSlice& self, const App& app, bool focused);

// The values the studio fills in when it opens: cwd, project_path, project,
// selection and file, each only when known and not blank.
std::map<std::string, std::string> known_prompt_values(const App& app);

// Opens (or reopens) the studio with the known values and starts the load;
// the menu bar and the palette close.
Task open_prompt_studio(PromptsSlice& self, const App& app);

// The library load for the prompts folder (none: the built-ins only).
Task load_prompts_task(const std::optional<std::filesystem::path>& folder);

// The new library replaces the studio's; the selected template stays
// selected when its id is still there, else the first one is.
void set_prompt_library(PromptStudio& studio, PromptLibrary library);
// An empty editor for every variable of the selected template that has none.
void sync_variable_editors(PromptStudio& studio);
void edit_variable(PromptStudio& studio, const std::string& name,
                   const ui::TextEditorAction& action);
const PromptTemplate* selected_template(const PromptStudio& studio);
// The selected template filled with the editors' values; none without one.
std::optional<prompts::FilledPrompt> render_selected_template(const PromptStudio& studio);
std::optional<prompts::FilledPrompt> render_selected_prompt(const App& app);

// The command insert_prompt: the filled text into the focused terminal,
// never with Enter.
Task insert_rendered_prompt(PromptsSlice& self, const App& app);

// The five names the studio fills in itself.
bool is_known_prompt_variable(std::string_view name);

}  // namespace brisklane::app
