#pragma once
// The terminals and their layout: tabs, split grids, pane records, the
// shells found at start-up, and the confirmations that hold a paste or a
// close until the user answers.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/panes/close_target.hpp"
#include "app/panes/pane_grid.hpp"
#include "app/panes/terminal_pane.hpp"

namespace brisklane::app {

// One workspace tab: its split layout and the pane id of its focused pane
// (0 names no pane: pane ids start at 1).
struct Tab {
  PaneGrid panes;
  std::uint64_t focused = 0;
};

struct PendingPaste {
  std::uint64_t pane_id = 0;
  std::string text;
};

struct PendingClose {
  CloseTarget target;
  std::vector<std::string> running;
};

struct PanesSlice {
  std::vector<Tab> tabs;
  std::size_t active_tab = 0;
  std::map<std::uint64_t, TerminalPane> terminals;
  std::uint64_t next_pane_id = 1;
  std::vector<ShellProfile> shells;
  std::optional<std::filesystem::path> ssh_program;
  std::filesystem::path start_folder = ".";
  // The tab strip follows the active tab when either of these changes.
  std::size_t seen_active_tab = 0;
  std::size_t seen_tab_count = 0;
  std::optional<PendingPaste> pending_paste;
  std::optional<PendingClose> pending_close;
  // Where a pane's wake goes, read when its session starts; empty posts the
  // wake message to the running loop. Tests deliver wakes themselves.
  std::function<void(std::uint64_t pane_id)> wake_sink;
  // Panes draw their terminals; set by the program for its window. Views
  // built without one (tests) leave the cells empty.
  bool terminal_widgets = false;
};

}  // namespace brisklane::app
