#pragma once
// The terminal find bar.

#include <cstdint>
#include <optional>
#include <string>

namespace brisklane::app {

// What the last find-bar search gave.
enum class FindOutcome : std::uint8_t {
  NoSearch,  // empty query, no focused pane or no session
  Found,
  NotFound,
};

// The terminal find bar while it is open. Every edit of the query bumps the
// generation and clears `searched`; the first search sets it.
struct FindBar {
  std::string query;
  std::uint64_t generation = 0;
  bool searched = false;
  bool found = false;  // outcome == Found
  FindOutcome outcome = FindOutcome::NoSearch;
};

struct FindSlice {
  std::optional<FindBar> find_bar;
};

}  // namespace brisklane::app
