#pragma once
// The Prompt Studio. Its library and edits wait for the prompt library.

#include <string_view>

#include "app/app.hpp"
#include "app/message.hpp"

namespace brisklane::app {

struct PromptsHandlers {
  App& app;
  Task operator()(msg::PromptLibraryLoaded&);
  Task operator()(msg::StudioSelectTemplate&);
  Task operator()(msg::StudioVariableEdit&);
  Task operator()(msg::StudioClose&);
};

}  // namespace brisklane::app
