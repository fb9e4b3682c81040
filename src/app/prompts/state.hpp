#pragma once
// The prompt template library and the Prompt Studio. The records are the
// least the workspace reads until the library is built.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/text_editor.hpp"

namespace brisklane::app {

struct PromptTemplate {
  std::string id;
  std::string name;
  std::string description;
  std::string body;
};
struct PromptLibrary {
  std::vector<PromptTemplate> templates;
  std::vector<std::string> skipped;
};
struct PromptStudio {
  bool docked = false;
  bool focused = false;
  std::optional<PromptLibrary> library;
  std::optional<std::size_t> selected;
};

struct PromptsSlice {
  std::optional<PromptStudio> prompt_studio;
  bool studio_docked = false;
};

}  // namespace brisklane::app
