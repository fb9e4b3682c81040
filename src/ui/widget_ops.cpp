/*
 * Holds requests until the widget they name is drawn. begin_frame publishes this object to the
 * thread and turns a pending move into an ordinary focus request; each visit then hands over what
 * waits for its id and rebuilds the drawing order for the next move. begin_frame must therefore
 * run before the frame's first visit.
 */
#include "ui/widget_ops.hpp"

#include <algorithm>

namespace brisklane::ui {

void WidgetOps::focus(std::string id) {
  focus_ = std::move(id);
  // Drops a pending move, which begin_frame would otherwise resolve over this request.
  move_ = 0;
}

void WidgetOps::unfocus_all() {
  unfocus_ = true;
  focus_.reset();
  move_ = 0;
  focused_.reset();
}

void WidgetOps::select_all(std::string id) {
  select_ = std::move(id);
}

void WidgetOps::snap_to(std::string id, float x, float y, std::string keep) {
  // The last scroll request per id wins, whether snap or reveal. Erase first: the push moves `id`
  // away.
  std::erase_if(snaps_, [&](const Snap& s) { return s.id == id; });
  snaps_.push_back({std::move(id), std::make_pair(x, y), std::move(keep)});
}

void WidgetOps::reveal(std::string id, std::string keep) {
  std::erase_if(snaps_, [&](const Snap& s) { return s.id == id; });
  snaps_.push_back({std::move(id), std::nullopt, std::move(keep)});
}

namespace {
thread_local WidgetOps* current_ops = nullptr;
}

WidgetOps* WidgetOps::current() {
  return current_ops;
}

void WidgetOps::begin_frame() {
  current_ops = this;
  // A frame that drew no focusable widget leaves the previous order in place.
  if (!order_.empty()) last_order_ = std::move(order_);
  order_.clear();
  focus_taken_ = false;
  if (move_ != 0 && !last_order_.empty()) {
    const auto n = static_cast<long>(last_order_.size());
    long at = -1;
    if (focused_) {
      const auto it = std::find(last_order_.begin(), last_order_.end(), *focused_);
      if (it != last_order_.end()) at = it - last_order_.begin();
    }
    long next;
    // With no known position, next starts at the first widget and previous at the last. Adding n
    // keeps the remainder from going negative: at 0, move -1 and n 3 give 2.
    if (at < 0)
      next = move_ > 0 ? 0 : n - 1;
    else
      next = ((at + move_) % n + n) % n;
    focus_ = last_order_[static_cast<std::size_t>(next)];
  }
  move_ = 0;
}

WidgetOps::Pending WidgetOps::visit(std::string_view id, bool focusable, bool has_focus) {
  Pending p;
  if (focusable) {
    order_.emplace_back(id);
    // A widget told to take the focus this frame wins over the old holder,
    // which still reports the focus until the toolkit moves it.
    if (has_focus && !focus_taken_)
      focused_ = std::string(id);
    else if (!has_focus && !focus_taken_ && focused_ && *focused_ == id)
      focused_.reset();
  }
  // Runs after the report above, so this request overrides a holder recorded earlier in the frame.
  if (focus_ && *focus_ == id) {
    p.take_focus = true;
    focus_taken_ = true;
    focused_ = std::string(id);
    focus_.reset();
  }
  if (select_ && *select_ == id) {
    p.select_all = true;
    select_.reset();
  }
  const auto it =
      std::find_if(snaps_.begin(), snaps_.end(), [&](const Snap& s) { return s.id == id; });
  if (it != snaps_.end()) {
    p.snap = it->to;
    p.keep = std::move(it->keep);
    snaps_.erase(it);
  }
  return p;
}

bool WidgetOps::take_unfocus_all() {
  const bool u = unfocus_;
  unfocus_ = false;
  return u;
}

}  // namespace brisklane::ui
