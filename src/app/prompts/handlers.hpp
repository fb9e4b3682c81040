#pragma once
// The Prompt Studio: its library arriving, the template choice, the
// variable edits and its close button.

#include <string_view>

#include "app/app.hpp"
#include "app/message.hpp"

namespace brisklane::app {

struct PromptsHandlers {
  using Record = PromptsSlice;
  PromptsSlice& self;
  const App& app;
  Task operator()(msg::PromptLibraryLoaded&);
  Task operator()(msg::StudioSelectTemplate&);
  Task operator()(msg::StudioVariableEdit&);
  Task operator()(msg::StudioClose&);
};

}  // namespace brisklane::app
