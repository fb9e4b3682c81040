#pragma once
// The explorer side panel: listings, the folder-change poll, the go-to
// input, row presses and following the focused terminal's folder.

#include <string_view>

#include "app/app.hpp"
#include "app/message.hpp"
#include "app/slices.hpp"

namespace brisklane::app {

// The folder-change poll and the go-to folder check.
inline constexpr std::string_view kExplorerPollJob = "explorer-poll";
inline constexpr std::string_view kExplorerFolderCheckJob = "explorer-folder-check";

struct ExplorerHandlers {
  using Record = ExplorerSlice;
  ExplorerSlice& self;
  const App& app;
  Task operator()(msg::ExplorerListed&);
  Task operator()(msg::ExplorerPollTick&);
  Task operator()(msg::ExplorerPollDone&);
  Task operator()(msg::GoToFolderSubmit&);
  Task operator()(msg::GoToFolderChecked&);
  Task operator()(msg::ExplorerSelect&);
  Task operator()(msg::ExplorerToggle&);
  Task operator()(msg::ExplorerActivate&);
  Task operator()(msg::ExplorerScrolled& m);
  Task operator()(msg::GoToFolderInput& m);
  Task operator()(const msg::TaskFailed& m);
  Task operator()(const msg::SettingsApplied& m);
  Task operator()(const Settled& m);
};

}  // namespace brisklane::app
