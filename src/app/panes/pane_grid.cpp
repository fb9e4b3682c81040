/*
 * Keeps a tab's split tree as a map from node id to node, with splits naming their children by id.
 * `split` and `remove` overwrite a node under its existing id, so the parent's link and `root_`
 * stay right without being touched. New ids come from a rising counter and are not reused within a
 * grid.
 */
#include "app/panes/pane_grid.hpp"

#include <utility>

namespace brisklane::app {

PaneGrid PaneGrid::single(std::uint64_t pane) {
  PaneGrid g;
  g.set_root(g.add_leaf(pane));
  return g;
}

std::uint64_t PaneGrid::add_leaf(std::uint64_t pane) {
  std::uint64_t id = next_node_++;
  nodes_.emplace(id, Leaf{pane});
  return id;
}

std::uint64_t PaneGrid::add_split(SplitAxis axis, float ratio, std::uint64_t first,
                                  std::uint64_t second) {
  std::uint64_t id = next_node_++;
  nodes_.emplace(id, Split{axis, ratio, first, second});
  return id;
}

const PaneGrid::Node* PaneGrid::node(std::uint64_t id) const {
  auto it = nodes_.find(id);
  return it == nodes_.end() ? nullptr : &it->second;
}

std::vector<std::uint64_t> PaneGrid::panes() const {
  std::vector<std::uint64_t> out;
  if (!root_) return out;
  // Explicit stack: a hostile or corrupt layout must not exhaust the call stack.
  std::vector<std::uint64_t> stack{*root_};
  while (!stack.empty()) {
    std::uint64_t id = stack.back();
    stack.pop_back();
    const Node* n = node(id);
    if (!n) continue;
    if (const auto* leaf = std::get_if<Leaf>(n)) {
      out.push_back(leaf->pane);
    } else {
      const auto& s = std::get<Split>(*n);
      // The stack is last in, first out, so `second` goes on first to come off after `first`.
      stack.push_back(s.second);
      stack.push_back(s.first);
    }
  }
  return out;
}

bool PaneGrid::contains(std::uint64_t pane) const {
  return leaf_of(pane).has_value();
}

std::optional<std::uint64_t> PaneGrid::leaf_of(std::uint64_t pane) const {
  if (!root_) return std::nullopt;
  // Searches the whole map, not just nodes reachable from the root.
  for (const auto& [id, n] : nodes_) {
    if (const auto* leaf = std::get_if<Leaf>(&n); leaf && leaf->pane == pane) return id;
  }
  return std::nullopt;
}

std::optional<std::uint64_t> PaneGrid::parent_of(std::uint64_t child) const {
  for (const auto& [id, n] : nodes_) {
    if (const auto* s = std::get_if<Split>(&n); s && (s->first == child || s->second == child))
      return id;
  }
  return std::nullopt;
}

bool PaneGrid::split(std::uint64_t pane, SplitAxis axis, std::uint64_t new_pane) {
  auto leaf = leaf_of(pane);
  if (!leaf) return false;
  // The old leaf keeps its id's place in the tree by becoming the split; the
  // old pane moves to a fresh leaf.
  std::uint64_t old_leaf = add_leaf(pane);
  std::uint64_t fresh = add_leaf(new_pane);
  nodes_.insert_or_assign(*leaf, Split{axis, 0.5f, old_leaf, fresh});
  return true;
}

bool PaneGrid::remove(std::uint64_t pane) {
  auto leaf = leaf_of(pane);
  if (!leaf) return false;
  if (maximized_ == pane) maximized_.reset();
  auto parent = parent_of(*leaf);
  nodes_.erase(*leaf);
  if (!parent) {
    root_.reset();
    nodes_.clear();
    return true;
  }
  const Split s = std::get<Split>(nodes_.at(*parent));
  // Undoing that split by removing leaf 3 puts pane 7 back under id 1 and drops id 2. A sibling
  // that is itself a split takes the parent's id too, so its old divider id stops working.
  std::uint64_t sibling = s.first == *leaf ? s.second : s.first;
  // The sibling's subtree moves up into the parent's slot.
  Node moved = nodes_.at(sibling);
  nodes_.erase(sibling);
  nodes_.insert_or_assign(*parent, std::move(moved));
  return true;
}

bool PaneGrid::set_ratio(std::uint64_t split_id, float ratio) {
  auto it = nodes_.find(split_id);
  if (it == nodes_.end()) return false;
  auto* s = std::get_if<Split>(&it->second);
  if (!s) return false;
  s->ratio = ratio;
  return true;
}

void PaneGrid::maximize(std::uint64_t pane) {
  // An unknown pane leaves the current zoom as it is.
  if (contains(pane)) maximized_ = pane;
}

}  // namespace brisklane::app
