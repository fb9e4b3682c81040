#pragma once
// What the prompts slice sets up when the program starts.

#include "app/app.hpp"
#include "app/message.hpp"

namespace brisklane::app {

// A studio the saved session had docked opens docked again; else nothing.
Task start_prompts(PromptsSlice& self, const App& app, bool docked);

}  // namespace brisklane::app
