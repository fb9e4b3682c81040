#pragma once
// The explorer side panel. The tree's messages wait for the explorer tree
// and change nothing yet.

#include <string_view>

#include "app/app.hpp"
#include "app/message.hpp"

namespace brisklane::app {

// The folder-change poll.
inline constexpr std::string_view kExplorerPollJob = "explorer-poll";

struct ExplorerHandlers {
  App& app;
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
};

}  // namespace brisklane::app
