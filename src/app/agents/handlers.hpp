#pragma once
// Agents: the tools found, the project scanned, Mission Control's tick and
// the new-worktree dialog (its handlers live beside its view).

#include <string_view>

#include "app/app.hpp"
#include "app/message.hpp"
#include "app/slices.hpp"

namespace brisklane::app {

inline constexpr std::string_view kBranchReadJob = "branch-read";
inline constexpr std::string_view kWorktreeCreateJob = "worktree-create";

struct AgentsHandlers {
  using Record = AgentsSlice;
  AgentsSlice& self;
  const App& app;
  Task operator()(msg::WorktreeAgentChosen& m);
  Task operator()(msg::WorktreeBranchesLoaded& m);
  Task operator()(msg::WorktreeSubmit&);
  Task operator()(msg::WorktreeCreated& m);
  Task operator()(msg::BranchesRead& m);
  // Each agent's CPU history follows the monitor's samples.
  Task operator()(const msg::MonitorSampled& m);
  Task operator()(msg::AgentsProbed& m);
  Task operator()(msg::ProjectContextScanned& m);
  Task operator()(msg::MissionTick&);
  Task operator()(msg::WorktreeBranchInput& m);
  Task operator()(msg::WorktreeCancel&);
  Task operator()(const msg::TaskFailed& m);
  // A closed agent pane goes to Mission Control's "recently ended" list.
  Task operator()(const msg::PaneClosing& m);
  // While the AI Workspace is shown, the project of the work folder is
  // scanned whenever that folder changes.
  Task operator()(const Settled&);
};

}  // namespace brisklane::app
