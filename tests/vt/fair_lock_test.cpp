#include "vt/fair_lock.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace brisklane::vt {
namespace {

// A reader that parses in slices under the lease, as the reader thread does,
// and a main thread taking short locks. The reader notes when it sees the
// main thread queued at the end of a slice; from then on it must not start
// another slice before the main thread got in.
TEST(FairMutex, QueuedMainThreadGetsInAfterTheCurrentSlice) {
  struct Terminal {
    std::uint64_t parsed = 0;
    std::uint64_t main_visits = 0;
  };
  FairMutex<Terminal> term;
  std::atomic<bool> stop{false};
  std::atomic<int> slices_started_while_queued{0};
  std::atomic<std::uint64_t> slices{0};

  std::thread reader([&] {
    bool main_was_queued = false;
    std::uint64_t visits_when_queued = 0;
    while (!stop.load()) {
      auto lease = term.lease();
      auto guard = term.lock_unfair();
      if (main_was_queued && guard->main_visits == visits_when_queued)
        slices_started_while_queued.fetch_add(1);
      for (int i = 0; i < 2000; ++i) guard->parsed = guard->parsed + 1;  // a slice of parsing
      slices.fetch_add(1);
      main_was_queued = term.lease_waiters() > 0;
      visits_when_queued = guard->main_visits;
    }
  });

  constexpr int kVisits = 300;
  for (int i = 0; i < kVisits; ++i) {
    // Queue up while the reader is busy with its slices.
    const std::uint64_t seen = slices.load();
    while (slices.load() < seen + 2) std::this_thread::yield();
    auto guard = term.lock();
    guard->main_visits += 1;
  }
  stop = true;
  reader.join();

  EXPECT_EQ(slices_started_while_queued.load(), 0);
  auto guard = term.lock();
  EXPECT_EQ(guard->main_visits, std::uint64_t(kVisits));
  EXPECT_EQ(guard->parsed, slices.load() * 2000);
}

// The reader, holding the lease, keeps reading while the main thread holds
// the data: the unfair try fails instead of waiting, and succeeds afterwards.
TEST(FairMutex, TryLockUnfairFailsOnlyWhileTheDataIsHeld) {
  FairMutex<int> term(7);
  {
    auto main_guard = term.lock();
    auto lease = term.lease();  // the lease is free again once lock() returned
    EXPECT_FALSE(term.try_lock_unfair().has_value());
  }
  auto lease = term.lease();
  auto guard = term.try_lock_unfair();
  ASSERT_TRUE(guard.has_value());
  EXPECT_EQ(**guard, 7);
}

// Several threads queueing for the lease are served in arrival order.
TEST(FairMutex, LeaseIsServedInArrivalOrder) {
  FairMutex<std::vector<int>> m;
  auto first = m.lease();
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&m, i] {
      auto guard = m.lock();
      guard->push_back(i);
    });
    while (m.lease_waiters() < std::uint64_t(i + 1)) std::this_thread::yield();
  }
  first.release();
  for (auto& t : threads) t.join();
  EXPECT_EQ(*m.lock(), (std::vector<int>{0, 1, 2, 3}));
}

}  // namespace
}  // namespace brisklane::vt
