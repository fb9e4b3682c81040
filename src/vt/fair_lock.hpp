#pragma once
// A terminal shared between a reader thread that parses output in long
// slices and a main thread that needs short, prompt access (snapshot, input).
//
// Two locks: the lease, a first-come-first-served ticket lock, and the data
// lock over the value. The reader holds the lease for a whole slice and takes
// the data lock "unfairly" (without queueing for the lease) inside it. The
// main thread's `lock()` queues for the lease, takes the data lock and lets
// the lease go at once. A main thread that is queued when a slice ends is
// therefore served before the reader's next lease: it waits at most for the
// slice in progress.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>

namespace brisklane::vt {

template <class T>
class FairMutex {
 public:
  // Exclusive access to the value; releases the data lock when destroyed.
  class Guard {
   public:
    Guard(Guard&&) noexcept = default;
    Guard& operator=(Guard&&) noexcept = default;
    T& operator*() const { return *value_; }
    T* operator->() const { return value_; }
    T& get() const { return *value_; }

   private:
    friend class FairMutex;
    Guard(std::unique_lock<std::mutex> lock, T* value) : lock_(std::move(lock)), value_(value) {}
    std::unique_lock<std::mutex> lock_;
    T* value_;
  };

  // The reader's claim on the next slice; released when destroyed.
  class Lease {
   public:
    Lease() noexcept = default;  // holds nothing
    Lease(Lease&& other) noexcept : owner_(std::exchange(other.owner_, nullptr)) {}
    Lease& operator=(Lease&& other) noexcept {
      if (this != &other) {
        release();
        owner_ = std::exchange(other.owner_, nullptr);
      }
      return *this;
    }
    ~Lease() { release(); }
    void release() {
      if (owner_) std::exchange(owner_, nullptr)->release_lease();
    }
    bool held() const { return owner_ != nullptr; }

   private:
    friend class FairMutex;
    explicit Lease(FairMutex* owner) : owner_(owner) {}
    FairMutex* owner_ = nullptr;
  };

  template <class... A>
  explicit FairMutex(A&&... args) : value_(std::forward<A>(args)...) {}
  FairMutex(const FairMutex&) = delete;
  FairMutex& operator=(const FairMutex&) = delete;

  // Fair access: waits its turn for the lease, then for the data.
  Guard lock() {
    Lease turn = lease();
    std::unique_lock data(data_);
    return Guard(std::move(data), &value_);
  }

  // Waits its turn for the lease and keeps it until released.
  Lease lease() {
    std::unique_lock l(ticket_mutex_);
    const std::uint64_t mine = next_ticket_++;
    ticket_cv_.wait(l, [&] { return now_serving_ == mine; });
    return Lease(this);
  }

  // The data lock alone, for the holder of the lease.
  std::optional<Guard> try_lock_unfair() {
    std::unique_lock data(data_, std::try_to_lock);
    if (!data.owns_lock()) return std::nullopt;
    return Guard(std::move(data), &value_);
  }
  Guard lock_unfair() { return Guard(std::unique_lock(data_), &value_); }

  // Threads queued for the lease behind its holder.
  std::uint64_t lease_waiters() const {
    std::lock_guard l(ticket_mutex_);
    const std::uint64_t queued = next_ticket_ - now_serving_;
    return queued > 0 ? queued - 1 : 0;
  }

 private:
  void release_lease() {
    bool waiters;
    {
      std::lock_guard l(ticket_mutex_);
      ++now_serving_;
      waiters = next_ticket_ != now_serving_;
    }
    if (waiters) ticket_cv_.notify_all();
  }

  mutable std::mutex ticket_mutex_;
  std::condition_variable ticket_cv_;
  std::uint64_t next_ticket_ = 0;
  std::uint64_t now_serving_ = 0;
  std::mutex data_;
  T value_;
};

}  // namespace brisklane::vt
