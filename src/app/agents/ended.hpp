#pragma once
// Closing an agent pane leaves a record for Mission Control's "recently
// ended" list. The agents slice follows msg::PaneClosing, which the panes
// slice sends before the pane's record goes.

#include <cstdint>
#include <filesystem>
#include <string>

#include "app/app.hpp"

namespace brisklane::app {

// The last component of a folder that is a plain name ("x" of "/work/x/"),
// as valid UTF-8; empty for "/" or an empty path.
std::string last_folder_name(const std::filesystem::path& folder);

// Puts the pane's record at the front of `recently_ended` (at most 12 are
// kept) and clears the Mission Control selection when it was this pane. A
// pane that is not there or runs no agent is passed over.
void record_ended_agent(App& app, std::uint64_t pane_id, panes::Instant now);

}  // namespace brisklane::app
