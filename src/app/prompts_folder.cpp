/*
 * Derives the prompts folder from the settings path and shows it, directly or inside a job.
 * Failing to create it and failing to open it both come back as a line of text, and nullopt means
 * success.
 */
#include "app/prompts_folder.hpp"

#include <fmt/format.h>

#include "app/opener.hpp"
#include "base/utf8.hpp"

namespace brisklane::app {

std::optional<std::filesystem::path> prompts_folder(const std::filesystem::path& settings_path) {
  // A bare file name has no parent, so it yields no folder rather than a relative one.
  if (!settings_path.has_parent_path()) return std::nullopt;
  return settings_path.parent_path() / "prompts";
}

std::optional<std::string> open_templates_folder(const std::filesystem::path& folder) {
  if (auto failure = prompts::create_prompts_folder(folder)) return failure;
  if (auto error = run_opener(kOpener, folder.string(), OpenTarget::Folder))
    return fmt::format("could not open {} with {}: {}", base::to_valid_utf8(folder.native()),
                       kOpener, *error);
  return std::nullopt;
}

Task open_templates_folder_task(std::filesystem::path folder) {
  return Task::job(
      [folder = std::move(folder)]() -> Message {
        return msg::OpenerDone{open_templates_folder(folder)};
      },
      [](const std::string& what) -> Message {
        return msg::OpenerDone{"could not open the prompts folder: " + what};
      });
}

}  // namespace brisklane::app
