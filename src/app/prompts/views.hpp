#pragma once
// The Prompt Studio's panel: the template picker, the variables with the
// preview, and the insert area, docked beside the terminals or floating
// over the workspace.

#include <cstddef>

#include "app/app.hpp"
#include "app/style/view_style.hpp"

namespace brisklane::app {

View prompt_template_picker(std::size_t selected, const PromptLibrary& library, ui::Length width);
View prompt_studio_view(const PromptStudio& studio, bool docked);
View prompt_insert_view(const PromptStudio& studio, bool has_focused_terminal, bool docked);

// The 400-pixel docked column placed at the right of `main`.
View docked_prompt_studio(const App& app, View main);
// The floating panel's layer; Escape and its close button close it.
View prompt_studio_overlay(const App& app);

}  // namespace brisklane::app
