#pragma once
// Closing an agent pane leaves a record for Mission Control's "recently
// ended" list. The agents slice follows msg::PaneClosing, which the panes
// slice asks for as the pane's record goes, with what the pane was.

#include <cstdint>
#include <filesystem>
#include <string>

#include "app/app.hpp"
#include "app/message.hpp"

namespace brisklane::app {

// The last component of a folder that is a plain name ("x" of "/work/x/"),
// as valid UTF-8; empty for "/" or an empty path.
std::string last_folder_name(const std::filesystem::path& folder);

// Puts the pane's record at the front of `recently_ended` (at most 12 are
// kept) and clears the Mission Control selection when it was this pane. A
// pane that ran no agent is passed over.
void record_ended_agent(AgentsSlice& self, const msg::PaneClosing& closing);

}  // namespace brisklane::app
