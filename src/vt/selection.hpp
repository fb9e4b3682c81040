#pragma once
// Selections in grid coordinates. The ends keep their side so that a drag
// that starts on the right half of a cell does not select that cell.

#include <optional>

#include "vt/point.hpp"

namespace brisklane::vt {

enum class SelectionType : unsigned char {
  Simple,    // character-wise
  Semantic,  // whole words, bounded by the word separators
  Lines,     // whole lines, following soft wraps
  Block,     // a rectangle
};

struct SelectionAnchor {
  Point point;
  Side side = Side::Left;
};

struct Selection {
  SelectionType type = SelectionType::Simple;
  SelectionAnchor start;
  SelectionAnchor end;
};

// The cells a selection covers: from `start` to `end` inclusive, in reading
// order; for a block, the columns start.column..end.column on every line.
struct SelectionRange {
  Point start;
  Point end;
  bool block = false;

  bool contains(Point p) const {
    if (p.line < start.line || p.line > end.line) return false;
    if (block) return p.column >= start.column && p.column <= end.column;
    if (p.line == start.line && p.column < start.column) return false;
    if (p.line == end.line && p.column > end.column) return false;
    return true;
  }
};

}  // namespace brisklane::vt
