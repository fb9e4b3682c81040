#pragma once
// The Prompt Studio: the loaded template library, one editor per variable
// name (shared by every template that uses the name), and the selection.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "prompts/library.hpp"
#include "ui/text_editor.hpp"

namespace brisklane::app {

using PromptTemplate = prompts::PromptTemplate;
using PromptLibrary = prompts::PromptLibrary;

// The name of the library load in `msg::TaskFailed`.
inline constexpr std::string_view kPromptsLoadJob = "prompt library load";

struct PromptStudio {
  // None until the first load answers; a reload keeps the old one meanwhile.
  std::optional<PromptLibrary> library;
  std::map<std::string, ui::TextEditorContent> editors;
  // Out of range means no template is selected.
  std::size_t selected = 0;
};

struct PromptsSlice {
  std::optional<PromptStudio> prompt_studio;
  bool studio_docked = false;
};

}  // namespace brisklane::app
