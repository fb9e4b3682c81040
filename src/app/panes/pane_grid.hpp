#pragma once
// The split layout of one tab: a binary tree of splits (axis and ratio)
// whose leaves carry terminal pane ids, plus the pane shown alone while one
// is zoomed. Nodes have ids so that a divider drag can name its split.

#include <cstdint>
#include <map>
#include <optional>
#include <variant>
#include <vector>

namespace brisklane::app {

enum class SplitAxis : std::uint8_t {
  SideBySide,  // first child left of the second
  Stacked,     // first child above the second
};

class PaneGrid {
 public:
  struct Leaf {
    std::uint64_t pane = 0;
    bool operator==(const Leaf&) const = default;
  };
  struct Split {
    SplitAxis axis = SplitAxis::SideBySide;
    float ratio = 0.5f;  // share of `first`
    std::uint64_t first = 0;
    std::uint64_t second = 0;
    bool operator==(const Split&) const = default;
  };
  using Node = std::variant<Leaf, Split>;

  PaneGrid() = default;
  static PaneGrid single(std::uint64_t pane);

  // Building bottom-up: add leaves and splits over already added nodes, then
  // name the root. Returns the new node's id.
  std::uint64_t add_leaf(std::uint64_t pane);
  std::uint64_t add_split(SplitAxis axis, float ratio, std::uint64_t first, std::uint64_t second);
  void set_root(std::uint64_t node) { root_ = node; }

  std::optional<std::uint64_t> root() const { return root_; }
  const Node* node(std::uint64_t id) const;
  bool empty() const { return !root_; }

  // Pane ids in pre-order (first child before second).
  std::vector<std::uint64_t> panes() const;
  bool contains(std::uint64_t pane) const;
  std::optional<std::uint64_t> leaf_of(std::uint64_t pane) const;

  // Splits the pane's slot along `axis` at ratio 0.5 with the new pane as the
  // second child; false when the pane is not in the grid.
  bool split(std::uint64_t pane, SplitAxis axis, std::uint64_t new_pane);
  // Removes the pane's slot; its sibling takes the parent split's place.
  bool remove(std::uint64_t pane);
  // False when the id names no split.
  bool set_ratio(std::uint64_t split_id, float ratio);

  std::optional<std::uint64_t> maximized() const { return maximized_; }
  void maximize(std::uint64_t pane);
  void restore() { maximized_.reset(); }

  bool operator==(const PaneGrid&) const = default;

 private:
  std::optional<std::uint64_t> parent_of(std::uint64_t node) const;

  std::map<std::uint64_t, Node> nodes_;
  std::optional<std::uint64_t> root_;
  std::optional<std::uint64_t> maximized_;  // a pane id
  std::uint64_t next_node_ = 1;
};

}  // namespace brisklane::app
