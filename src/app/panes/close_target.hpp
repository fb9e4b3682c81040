#pragma once

#include <cstdint>
#include <variant>
#include <vector>

namespace brisklane::app {

// What a close request ends: the program, the panes of one tab (the list
// may be empty), or one pane.
struct CloseTarget {
  struct Quit {
    friend bool operator==(const Quit&, const Quit&) = default;
  };
  struct Tab {
    std::vector<std::uint64_t> panes;
    friend bool operator==(const Tab&, const Tab&) = default;
  };
  struct Pane {
    std::uint64_t id = 0;
    friend bool operator==(const Pane&, const Pane&) = default;
  };
  std::variant<Quit, Tab, Pane> target;
  friend bool operator==(const CloseTarget&, const CloseTarget&) = default;
};

}  // namespace brisklane::app
