#pragma once
// The explorer's and the terminal links' deciding jobs. Blocking; each runs
// on a job thread of its own and owns its inputs.

#include <filesystem>
#include <optional>
#include <string>

#include "base/result.hpp"
#include "fs/local_path.hpp"

namespace brisklane::explorer {

// An absolute path that `is_local_path` accepts and that names a regular
// file, links followed (a FIFO, socket or device is not one).
bool is_local_regular_file(const std::filesystem::path& path);

// Accepts the parsed go-to text when it names a local folder: "{} is not a
// folder." for anything else on this computer, "{} is not a local folder."
// otherwise; a parser's refusal is returned unchanged.
base::Result<std::filesystem::path> check_folder_job(base::Result<std::filesystem::path> parsed);

// The file a clicked link names: an absolute link as it stands, a relative
// one in the terminal's folder and then in that folder's repository root.
// None when no candidate is a local regular file.
std::optional<std::filesystem::path> resolve_file_link_job(
    std::string link, std::optional<std::filesystem::path> folder);

}  // namespace brisklane::explorer
