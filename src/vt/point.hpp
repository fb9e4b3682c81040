#pragma once
// Grid coordinates. A line is 0..rows-1 on the live screen and negative in
// the scrollback (-1 is the newest history line). Columns are 0..cols-1.
// The view shows lines -display_offset .. rows-1-display_offset.

#include <compare>

namespace brisklane::vt {

struct Point {
  int line = 0;
  int column = 0;
  friend constexpr auto operator<=>(const Point&, const Point&) = default;
  friend constexpr bool operator==(const Point&, const Point&) = default;
};

// Which half of a cell a mouse position lies on.
enum class Side : unsigned char { Left, Right };

}  // namespace brisklane::vt
