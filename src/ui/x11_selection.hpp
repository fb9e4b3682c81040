#pragma once
// Reads an X selection (CLIPBOARD or PRIMARY) over a connection of its own,
// with the incremental (INCR) transfer that large selections use, which SDL's
// clipboard call cannot receive. Bounded in size and in time; safe to call
// from any thread, since it shares nothing with the window's connection.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

#include "base/result.hpp"

namespace brisklane::ui {

enum class Selection { Clipboard, Primary };

struct SelectionLimits {
  std::size_t max_bytes = std::size_t{64} << 20;
  // The owner must answer, and every chunk arrive, within this time.
  std::chrono::milliseconds idle = std::chrono::seconds(3);
  // The whole transfer ends by then.
  std::chrono::milliseconds total = std::chrono::seconds(30);
};

// The selection's text as UTF-8 (STRING, Latin-1, is converted); none when
// nobody owns the selection or it holds no text. A failure is one line of
// text for the user: no X display, no answer in time, too large.
// `display` names the X display; empty means $DISPLAY.
base::Result<std::optional<std::string>> read_x11_selection(Selection which,
                                                            const SelectionLimits& limits = {},
                                                            const std::string& display = {});

}  // namespace brisklane::ui
