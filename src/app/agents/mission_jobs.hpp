#pragma once
// What Mission Control gathers in the background or from the monitor's
// samples: each agent folder's git head, and each agent's CPU history.

#include <filesystem>
#include <vector>

#include "app/app.hpp"
#include "app/message.hpp"

namespace brisklane::app {

// The distinct folders of the local agent panes: absolute, valid UTF-8,
// sorted by components, each once.
std::vector<std::filesystem::path> agent_folders(const App& app);

// Reads the head of each folder (none outside a local repository).
std::vector<FolderHead> read_folder_heads(const std::vector<std::filesystem::path>& folders);

// Starts the head read unless one is in flight or there is no agent folder.
Task start_branch_job(AgentsSlice& self, const App& app);

// Appends each agent pane's CPU reading from `sample` to its history (a new
// process starts it afresh; 60 readings are kept) and drops the histories
// of panes that no longer have a process.
void record_process_history(AgentsSlice& self, const App& app, const SystemSample& sample);

}  // namespace brisklane::app
