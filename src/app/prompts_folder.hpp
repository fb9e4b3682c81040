#pragma once
// The prompts folder beside the settings file, and showing it.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/message.hpp"
#include "prompts/library.hpp"

namespace brisklane::app {

// The file written into a newly created prompts folder.
inline constexpr std::string_view kExampleTemplateName = prompts::kExampleTemplateName;
inline constexpr std::string_view kExampleTemplate = prompts::kExampleTemplate;

// The prompts folder that belongs to a settings file: "prompts" beside it.
std::optional<std::filesystem::path> prompts_folder(const std::filesystem::path& settings_path);

// Creates the folder with its example template when it does not exist, then
// shows it in the file manager and waits (at most `kOpenerWait`) for the
// opener's verdict. Blocks: for job threads.
std::optional<std::string> open_templates_folder(const std::filesystem::path& folder);

// A job around `open_templates_folder`: its outcome comes back as `OpenerDone`.
Task open_templates_folder_task(std::filesystem::path folder);

}  // namespace brisklane::app
