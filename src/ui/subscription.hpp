#pragma once
// Periodic timers that the application asks for on every update. A timer's
// identity is its period together with the kind of message it yields; the
// runtime keeps a timer running while the same identity is returned again,
// starts it when first returned (first tick one period later) and stops it
// when it is no longer returned. Ticks that fall due while the loop is busy
// are skipped, never delivered in a burst.

#include <chrono>
#include <cstddef>
#include <vector>

namespace brisklane::ui {

template <class M>
struct Timer {
  std::chrono::milliseconds period;
  M message;  // a payload-less message; its variant index is its identity

  std::size_t kind() const { return message.index(); }
  friend bool same_identity(const Timer& a, const Timer& b) {
    return a.period == b.period && a.kind() == b.kind();
  }
};

template <class M>
using Subscriptions = std::vector<Timer<M>>;

}  // namespace brisklane::ui
