#pragma once
// What the pane widget asks of the update function: a plain value, so the
// message type carries it without the terminal core behind it.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "ui/terminal_canvas.hpp"

namespace brisklane::app::panes {

using ui::CellPoint;
using ui::CellSide;

// What the pane widget asks of the update function.
struct PaneAction {
  struct Resize {
    std::uint16_t cols = 0;
    std::uint16_t rows = 0;
  };
  struct Scroll {
    std::int32_t lines = 0;  // positive: towards older lines
  };
  struct SelectStart {
    CellPoint point;
    ui::SelectionKind kind = ui::SelectionKind::Simple;
  };
  struct SelectUpdate {
    CellPoint point;
  };
  struct SelectEnd {};
  struct MouseReport {
    std::string bytes;
    bool focus = false;  // focus the pane before writing
  };
  struct Paste {
    bool primary = false;  // the primary selection (a middle click)
  };
  struct OpenUrl {
    std::string text;
  };
  struct OpenFileLink {
    std::string path;
    std::optional<std::uint32_t> line;
    std::optional<std::uint32_t> column;
  };
  using Value = std::variant<Resize, Scroll, SelectStart, SelectUpdate, SelectEnd, MouseReport,
                             Paste, OpenUrl, OpenFileLink>;
  PaneAction() : action(std::in_place_type<Resize>, Resize{0, 0}) {}
  template <class T>
  PaneAction(T a) : action(std::in_place_type<T>, std::move(a)) {}  // NOLINT: implicit by design
  Value action;
};

}  // namespace brisklane::app::panes

namespace brisklane::app {
using panes::PaneAction;
}  // namespace brisklane::app
