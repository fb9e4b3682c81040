#pragma once
// Close requests: ask which programs still run under the shells concerned,
// confirm when any do, then close the panes, the tab or the program.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/app.hpp"
#include "app/message.hpp"
#include "system/processes.hpp"

namespace brisklane::app {

Task request_close(PanesSlice& self, const App& app, CloseTarget target);

// Tells the slices that follow a closing pane (Mission Control keeps its
// ended agents) while the pane's record is still there: msg::PaneClosing,
// handled at once as a nested update. Call it before the pane goes.
Task tell_pane_closing(const App& app, std::uint64_t pane_id);
Task perform_close(PanesSlice& self, const App& app, CloseTarget target);

// Removes the tab at `index`; its pane ids, or none past the end. The active
// index keeps naming the same tab, or the new last one.
std::vector<std::uint64_t> remove_tab(PanesSlice& self, std::size_t index);

Task handle_close_check_done(PanesSlice& self, const App& app, CloseTarget target,
                             std::vector<std::string> running);
Task handle_confirm_close(PanesSlice& self, const App& app);

// What the running-program check is given, built on the main thread.
struct CloseCheck {
  std::vector<std::pair<std::int32_t, std::string>> shells;  // shell pid, pane label
  std::vector<std::string> agents;                           // agent session labels
};
CloseCheck close_check_inputs(const App& app, const CloseTarget& target);

// "{title} (tab {n})", n counted from 1, 0 when no tab holds the pane.
std::string pane_label(const App& app, std::uint64_t pane_id);

// The dialog's entries: the agent sessions, then "{programs} in {pane label}"
// for every shell with running children (`children[i]` belongs to
// `shells[i]`).
std::vector<std::string> running_programs(
    const CloseCheck& check, const std::vector<std::vector<system::ChildProcess>>& children);

// The texts of the confirmation dialog.
struct CloseDialogText {
  std::string title;
  std::string heading;
  std::vector<std::string> lines;  // "• {}" per shown entry, then "… and {} more"
  std::string confirm;
  std::string cancel;
};
inline constexpr std::size_t kCloseDialogMaxEntries = 8;
CloseDialogText close_dialog_text(const PendingClose& pending);

}  // namespace brisklane::app
